#!/bin/sh
# mline links none of the dialog's run-time, console or questions: no symbol that those
# libraries define is defined in the program, and no vex_ name appears in it at all.
# Usage: mline_symbols.sh NM MLINE LIBRARY.a...
set -eu
nm=$1
program=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/mline_symbols.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$nm" --defined-only "$program" | awk 'NF == 3 { print $3 }' | sort -u >"$work/program"
for library in "$@"; do
  # Strong definitions only: a template instance or an inline function of the standard
  # library is weak (W, V) or unique (u) and belongs to whoever uses it.
  "$nm" --defined-only -g "$library" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBRG]$/ { print $3 }'
done | sort -u >"$work/dialog"
[ -s "$work/program" ] || { echo "no symbols read from $program"; exit 1; }
[ -s "$work/dialog" ] || { echo "no symbols read from $*"; exit 1; }
status=0
comm -12 "$work/program" "$work/dialog" >"$work/shared"
if [ -s "$work/shared" ]; then
  echo "mline defines symbols of the dialog's libraries:"
  c++filt <"$work/shared"
  status=1
fi
if grep vex_ "$work/program" >"$work/vex"; then
  echo "mline holds vex_ names:"
  c++filt <"$work/vex"
  status=1
fi
exit $status
