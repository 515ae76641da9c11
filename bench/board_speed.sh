#!/usr/bin/env bash
# mline board against single field solves: the whole process of `mline board` on the
# six-layer KiCad board of tests/board (every copper layer a signal layer, three targets on
# each: --z0 50 and --zdiff 90,100, and the net classes of its project) on the default
# threads and on one, each run alternately with one field solve of the board's largest line
# (its masked outer pair, analysed at the width found), the median wall time of each and
# their ratio: the board's cost in single solves.
# Usage: bench/board_speed.sh [MLINE [RUNS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin=${1:-}
runs=${2:-11}
if [ -z "$bin" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --target mline >/dev/null
  bin="$root/build/tools/mline/mline"
fi

board=("board" "$root/tests/board/six_layer.kicad_pcb" "--zdiff" "90,100")
solve=(analyze --line coupled-microstrip --solver field --h 0.1mm --er 4.2 --tand 0.02 --t 35um
  --mask-t 20um --mask-er 3.7 --mask-tand 0.025 --w 0.14mm --s 0.15mm)

# The wall time of one run in microseconds.
run_us() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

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
