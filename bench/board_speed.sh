#!/usr/bin/env bash
# mline board against single field solves: the whole process of `mline board` on the
# six-layer KiCad board of tests/board (every copper layer a signal layer, three targets on
# each: --z0 50 and --zdiff 90,100, and the net classes of its project) on the default
# threads and on one, each run alternately with one field solve of the board's largest line
# (its masked outer pair, analysed at the width found), the median wall time of each and
# their ratio: the board's cost in single solves.
# Usage: bench/board_speed.sh [MLINE [RUNS]]
set -euo pipefail
. "$(dirname "$0")/mline_timing.sh"
runs=${2:-11}
mline_program "${1:-}"

board=("board" "$root/tests/board/six_layer.kicad_pcb" "--zdiff" "90,100")
solve=(analyze --line coupled-microstrip --solver field --h 0.1mm --er 4.2 --tand 0.02 --t 35um
  --mask-t 20um --mask-er 3.7 --mask-tand 0.025 --w 0.14mm --s 0.15mm)

printf '%-24s %12s %12s %14s\n' case "board ms" "solve ms" "single solves"
for threads in default 1; do
  extra=()
  [ "$threads" = 1 ] && extra=(--threads 1)
  a=() b=()
  for ((k = 0; k < runs; k++)); do
    a+=("$(run_us "$bin" "${board[@]}" "${extra[@]}")")
    b+=("$(run_us "$bin" "${solve[@]}")")
  done
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  awk -v n="threads $threads" -v a="$ma" -v b="$mb" \
    'BEGIN { printf "%-24s %12.1f %12.1f %14.1f\n", n, a / 1000, b / 1000, a / b }'
done
