#!/usr/bin/env bash
# The field solver's speed against another build, case by case: the whole process of three
# analyses (a masked differential pair with copper losses, a grounded cpw, an offset
# stripline) and of two sweeps of the masked pair (100 loss tangents; 100 frequencies from
# 1 to 80 MHz, below five skin depths), each run alternately with the two programs, the median wall time of each
# and their ratio (how many times faster this build is).
# Usage: bench/field_speed.sh BASELINE_MLINE [MLINE [RUNS]]
set -euo pipefail
. "$(dirname "$0")/mline_timing.sh"
base=${1:?usage: bench/field_speed.sh BASELINE_MLINE [MLINE [RUNS]]}
runs=${3:-11}
mline_program "${2:-}"

cases=(
  "masked pair|--line coupled-microstrip --substrate FR-4 --h 0.2mm --w 0.15mm --s 0.2mm --t 1oz --f 5GHz --metal copper --mask-t 20um --mask-er 3.5 --solver field"
  "grounded cpw|--line gcpw --er 4.4 --h 0.2mm --w 0.3mm --g 0.2mm --t 35um --solver field"
  "offset stripline|--line stripline --er 4 --h 0.2mm --h-above 0.4mm --w 0.15mm --t 35um --solver field"
  "100 f 1-80 MHz|--line coupled-microstrip --substrate FR-4 --h 0.2mm --w 0.15mm --s 0.2mm --t 1oz --metal copper --mask-t 20um --mask-er 3.5 --solver field --f 1MHz:80MHz:100 --format csv"
  "100 tand, pair|--line coupled-microstrip --er 4.4 --h 0.2mm --w 0.15mm --s 0.2mm --t 1oz --f 5GHz --metal copper --mask-t 20um --mask-er 3.5 --solver field --tand 0.001:0.05:100 --format csv"
)

printf '%-18s %12s %12s %8s\n' case "baseline ms" "this ms" speed-up
for c in "${cases[@]}"; do
  name=${c%%|*}
  read -r -a args <<<"${c#*|}"
  a=() b=()
  run_us "$bin" analyze "${args[@]}" >/dev/null
  for ((i = 0; i < runs; i++)); do
    b+=("$(run_us "$base" analyze "${args[@]}")")
    a+=("$(run_us "$bin" analyze "${args[@]}")")
  done
  mb=$(printf '%s\n' "${b[@]}" | median)
  ma=$(printf '%s\n' "${a[@]}" | median)
  awk -v n="$name" -v b="$mb" -v a="$ma" \
    'BEGIN { printf "%-18s %12.1f %12.1f %7.2fx\n", n, b / 1000, a / 1000, b / a }'
done
