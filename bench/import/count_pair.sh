#!/bin/bash
# The processor work of the import benchmark's two child programs, counted in instructions under
# callgrind, which do not move with the machine's load as seconds do: for each file, the work
# inside the clock of the translator's whole import (libstepmap_main) and of the reference
# reader's read and transfer (run_reference), and their ratio.
#   bench/import/count_pair.sh [BUILD_DIR] [FILE...]
# BUILD_DIR defaults to build; the files to the corpus. The files run in parallel, half the
# processors at once.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
bin=$(cd "$build/bin" 2>/dev/null && pwd) || { echo "count_pair: no $build/bin" >&2; exit 2; }
command -v valgrind > /dev/null || { echo "count_pair: valgrind is not installed" >&2; exit 2; }
for p in import_bench_ours import_bench_reference; do
    [ -x "$bin/$p" ] || { echo "count_pair: $bin/$p is not built" >&2; exit 2; }
done
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    files=("$here"/../../../shared/corpus/*.st*)
    [ -e "${files[0]}" ] || { echo "count_pair: no STEP files given and no corpus" >&2; exit 2; }
fi
# Only files that can be read are counted: a failed import on both sides makes no ratio.
readable=()
for f in "${files[@]}"; do
    if [ -f "$f" ] && [ -r "$f" ]; then readable+=("$f"); else echo "$f is not a readable file"; fi
done
[ ${#readable[@]} -gt 0 ] || exit 2
files=("${readable[@]}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
jobs_at_once=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))

# Runs one child program on one file under callgrind, in a folder of its own.
count_one() {
    local who=$1 file=$2 tag=$3
    mkdir -p "$out/$tag.$who"
    (cd "$out/$tag.$who" && valgrind --tool=callgrind --callgrind-out-file=cg.out \
        "$bin/import_bench_$who" "$file" 1 > run.log 2>&1)
}

i=0
for f in "${files[@]}"; do
    f=$(realpath "$f")
    for who in ours reference; do
        count_one "$who" "$f" "$i" &
        while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n; done
    done
    i=$((i + 1))
done
wait

# The inclusive count of the first function whose name is given.
inclusive() {
    callgrind_annotate --inclusive=yes "$1" 2> /dev/null | grep -m1 -E "$2" | awk '{print $1}' |
        tr -dc 0-9
}

i=0
for f in "${files[@]}"; do
    o=$(inclusive "$out/$i.ours/cg.out" ':libstepmap_main ')
    r=$(inclusive "$out/$i.reference/cg.out" 'run_reference')
    echo "$(basename "$f") ${o:-0} ${r:-0}"
    i=$((i + 1))
done | python3 -c '
import sys
ratios = []
print("%-28s %10s %10s %6s" % ("file", "ours G", "ref G", "ratio"))
for line in sys.stdin:
    name, o, r = line.split()
    o, r = int(o), int(r)
    if o == 0 or r == 0:
        print("%-28s not counted (the run failed)" % name)
        continue
    ratios.append(o / r)
    print("%-28s %10.3f %10.3f %6.2f" % (name, o / 1e9, r / 1e9, o / r))
if ratios:
    s = sorted(ratios)
    n = len(s)
    median = s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2
    print("instruction ratio ours / reference: median %.2f worst %.2f" % (median, s[-1]))
'
