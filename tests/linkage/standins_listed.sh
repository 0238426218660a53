#!/usr/bin/env bash
# standins_listed.sh BUILD LIST: every function that a built program defines in place of one of our
# shared libraries' own (a test's stand-in, the import benchmark's stage clock) must be named in
# LIST, the libraries' list of interposable routines. The libraries bind calls to their other
# functions when they are linked, so an unlisted stand-in would be reached from other libraries
# but not from inside its own, and a test would silently run the library's routine instead.
set -euo pipefail
build=$1
list=$2

# The functions that an ELF file's dynamic symbol table defines.
defined_functions() {
  readelf --dyn-syms -W "$1" 2>/dev/null |
    awk '$4 == "FUNC" && ($5 == "GLOBAL" || $5 == "WEAK") && $7 != "UND" { sub(/@.*/, "", $8); print $8 }' |
    sort -u
}

# Those of a program that can stand in for a library's: the global ones, and the weak ones with C
# names (a definition takes the weakness of a weak declaration before it). Weak C++ definitions
# are the copies of inline and template code that every object holds, the same everywhere.
standin_functions() {
  readelf --dyn-syms -W "$1" 2>/dev/null |
    awk '$4 == "FUNC" && $7 != "UND" && ($5 == "GLOBAL" || ($5 == "WEAK" && $8 !~ /^_Z/)) {
           sub(/@.*/, "", $8); print $8 }' | sort -u
}

listed=$(sed -e 's|/\*.*\*/||g' -e '/\/\*/,/\*\//d' "$list" | tr -d ' \t{};' | grep -v '^$' | sort -u)
if [ -z "$listed" ]; then
  echo "no routine is named in $list"
  exit 1
fi

libraries=$(for l in "$build"/lib/*.so; do defined_functions "$l"; done | sort -u)
if [ -z "$libraries" ]; then
  echo "no shared library with functions in $build/lib"
  exit 1
fi

status=0
programs=0
for p in "$build"/bin/*; do
  [ -f "$p" ] && [ -x "$p" ] || continue
  readelf -h "$p" >/dev/null 2>&1 || continue
  programs=$((programs + 1))
  for f in $(standin_functions "$p" | comm -12 - <(echo "$libraries")); do
    if ! grep -qx "$f" <<<"$listed"; then
      echo "$(basename "$p") defines $f in place of a library's own, but $list does not name it"
      status=1
    fi
  done
done
if [ "$programs" = 0 ]; then
  echo "no program in $build/bin"
  exit 1
fi
exit $status
