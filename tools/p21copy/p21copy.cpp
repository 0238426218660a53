// p21copy IN [OUT]: reads a STEP file through the toolkit layer and, given OUT, writes it again.
// Prints the instance count, the counts of error and warning messages, and the entity names
// the dictionary did not know. Exit status: 0 read (and written), 1 the input could not be
// read at all, 2 usage, 3 the output could not be written.
//
// p21copy --check FILE: reads the file and checks it against the schema; prints each problem
// as "#ID: TEXT" and exits 4 when there is any (0 when none, 1 when unreadable).
#include <cstdio>
#include <cstring>
#include <string>

#include "platsys/path.h"
#include "stepkit/stepkit.h"

namespace {

int check(const char *path)
{
    stepkit::ReadReport rep;
    stepkit::Design *d = stepkit::Design::read(path, &rep);
    if (!d) {
        std::fprintf(stderr, "p21copy: %s could not be read\n", path);
        return 1;
    }
    std::vector<stepkit::CheckProblem> problems = d->check();
    for (const stepkit::CheckProblem &p : problems) std::printf("#%u: %s\n", p.id, p.text.c_str());
    std::printf("%s: %zu instances, %zu read errors, %zu schema problems\n", path, rep.instances,
                rep.errors, problems.size());
    stepkit::Design::destroy(d);
    return problems.empty() && rep.errors == 0 ? 0 : 4;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check(argv[2]);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: p21copy IN [OUT]\n       p21copy --check FILE\n");
        return 2;
    }
    stepkit::ReadReport rep;
    stepkit::Design *d = stepkit::Design::read(argv[1], &rep);
    if (!d) {
        std::fprintf(stderr, "p21copy: %s could not be read\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu instances, %zu errors, %zu warnings\n", argv[1], rep.instances, rep.errors,
                rep.warnings);
    for (const std::string &n : rep.unknown_names) std::printf("unknown entity: %s\n", n.c_str());
    int status = 0;
    if (argc == 3) {
        // The output goes exactly where OUT says: its directory, base name and extension.
        std::string out = argv[2];
        std::string base = platsys::path_leaf(out);
        size_t dot = base.rfind('.');
        d->set_directory(stepkit::directory_of(out.c_str()).c_str());
        d->set_extension(dot == std::string::npos ? "" : base.substr(dot + 1).c_str());
        if (!d->save_as(dot == std::string::npos ? base.c_str() : base.substr(0, dot).c_str())) {
            std::fprintf(stderr, "p21copy: %s could not be written\n", argv[2]);
            status = 3;
        }
    }
    stepkit::Design::destroy(d);
    return status;
}
