// One read and transfer of a STEP file by the reference reader (with its shape healing), in a
// process of its own that loads only the reference's libraries, for the import benchmark:
//
//   import_bench_reference FILE FD
//
// The figures go to descriptor FD as "key value" lines.
#include <stdio.h>
#include <unistd.h>

#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include "child_report.h"

namespace {

// The file read, its roots transferred to one shape, its solids and free shells counted.
int run_reference(const char *file, FILE *out)
{
    // It reports on standard output: those lines go nowhere.
    fflush(stdout);
    if (!freopen("/dev/null", "w", stdout)) return 2;
    dup2(fileno(stdout), 2);
    double start = bench_now(), cpu_start = bench_cpu_seconds();
    STEPControl_Reader reader;
    IFSelect_ReturnStatus read = reader.ReadFile(file);
    double after_read = bench_now();
    int roots = 0, solids = 0, shells = 0;
    if (read == IFSelect_RetDone) {
        roots = reader.TransferRoots();
        TopoDS_Shape shape = reader.OneShape();
        for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) solids++;
        for (TopExp_Explorer x(shape, TopAbs_SHELL, TopAbs_SOLID); x.More(); x.Next()) shells++;
    }
    double end = bench_now(), cpu = bench_cpu_seconds() - cpu_start;
    bench_put(out, "status", read == IFSelect_RetDone ? 0 : 1);
    bench_put(out, "total", end - start);
    bench_put(out, "cpu", cpu);
    bench_put(out, "read", after_read - start);
    bench_put(out, "transfer", end - after_read);
    bench_put(out, "peak_mb", bench_peak_mb());
    bench_put(out, "roots", roots);
    bench_put(out, "solids", solids);
    bench_put(out, "shells", shells);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FILE *out = argc >= 3 ? bench_report_pipe(argv[2]) : nullptr;
    if (!out) {
        fprintf(stderr, "usage: import_bench_reference FILE FD (started by import_bench)\n");
        return 2;
    }
    int rc = run_reference(argv[1], out);
    fclose(out);
    fflush(nullptr);
    _exit(rc);
}
