// Run entry of the translator. Replaced by the run-step chain; until then it says so and fails.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int libstepmap_main(int, char**) {
    std::fprintf(stderr, "\n\nstep203zq: the run driver is not built yet\n\n");
    return 1;
}
