// The test hook that makes a chosen routine of the layer fail (cadapi/test_hooks.h).
#include <string>

#include "cadapi/test_hooks.h"
#include "model.h"

namespace {

// Holds the single failure armed by QF_TEST_fail_call, which injected_failure consumes when asked
// with the same routine name.
struct Hook {
    std::string routine;
    int after = 0;
    int times = 0;
    int code = 0;
};

Hook hook;

} // namespace

extern "C" void QF_TEST_fail_call(const char *routine, int after, int times, int code)
{
    hook = Hook{};
    if (!routine) return;
    hook.routine = routine;
    hook.after = after;
    hook.times = times;
    hook.code = code;
}

int cad::injected_failure(const char *routine)
{
    if (hook.routine.empty() || hook.routine != routine) return 0;
    if (hook.after > 0) {
        --hook.after;
        return 0;
    }
    if (hook.times == 0) return 0;
    // With after 2 and times 1 only the third call fails; a negative times is not counted down and
    // fails every later call.
    if (hook.times > 0) --hook.times;
    return raise_into_frame(hook.code);
}
