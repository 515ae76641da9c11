#!/usr/bin/env bash
# Counts the instructions of one whole analysis run (start, four questions, result, pause,
# exit; input from a file) with callgrind, for the calculator and for a minimal static C
# program that makes the same read and write calls, and prints their ratio.
# Usage: bench/startup_cost.sh [path-to-microstrip]
set -euo pipefail
. "$(dirname "$0")/program.sh"
cc -O2 -static -o "$work/baseline" "$here/startup_baseline.c"
printf '1\n4.4\n1.6\n3.0\n\n' >"$work/input"

# Both run with the same small environment, so that neither pays for a long one.
count() {
  env -i PATH="$PATH" valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" \
    <"$work/input" >/dev/null 2>"$work/vg.err"
  grep -E '^(summary|totals):' "$work/cg.out" | head -n1 | awk '{print $2}'
}
base=$(count "$work/baseline")
prog=$(count "$bin")
echo "baseline instructions:   $base"
echo "microstrip instructions: $prog"
awk -v p="$prog" -v b="$base" 'BEGIN { printf "ratio: %.2f\n", p / b }'
