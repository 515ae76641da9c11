#!/usr/bin/env bash
# The cost of a Monte Carlo run in single solves: 1000 samples of a masked differential pair
# by the field solver (w, s, h and er toleranced) on 8 threads, against one analysis of the
# same pair, each the whole process, run in turn; the median wall time of each and their
# ratio, which the tolerance run's bound holds at 200 or less.
# Usage: bench/monte_carlo_speed.sh [MLINE [RUNS [SAMPLES]]]
set -euo pipefail
. "$(dirname "$0")/mline_timing.sh"
runs=${2:-5}
samples=${3:-1000}
mline_program "${1:-}"

pair=(analyze --line coupled-microstrip --er 4.2 --h 0.1mm --w 0.12mm --s 0.16mm --t 35um
  --f 1GHz --tand 0.02 --metal copper --solver field --mask-t 20um --mask-t-trace 12um
  --mask-er 3.5 --mask-tand 0.025)
draw=(--tolerance "w=+-10%,s=+-10%,h=+-10%,er=+-0.2" --monte-carlo "$samples" --threads 8
  --format csv)

one=() many=()
run_us "$bin" "${pair[@]}" >/dev/null
for ((i = 0; i < runs; i++)); do
  one+=("$(run_us "$bin" "${pair[@]}")")
  many+=("$(run_us "$bin" "${pair[@]}" "${draw[@]}")")
done
m1=$(printf '%s\n' "${one[@]}" | median)
mn=$(printf '%s\n' "${many[@]}" | median)
awk -v s="$samples" -v a="$m1" -v b="$mn" 'BEGIN {
  printf "one solve %.1f ms, %d samples on 8 threads %.1f ms: %.0f single solves\n",
    a / 1000, s, b / 1000, b / a }'
