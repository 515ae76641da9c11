#!/usr/bin/env bash
# The start-up cost of `mline --version`, whole process, against the smallest C++ program
# that prints a line (mline_startup_baseline.cpp, built here with the same compiler) and,
# when a second mline is given, against it:
#   - wall time of ROUNDS rounds of RUNS starts each, the programs in turn, so that a drift
#     of the machine's speed reaches both; the ratio is the median of the rounds' ratios;
#   - instructions counted by callgrind (the dynamic loader and the libraries' start-up
#     included, the kernel's work of mapping them not).
# Usage: bench/mline_startup.sh [path-to-mline [path-to-another-mline]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin=${1:-}
other=${2:-}
if [ -z "$bin" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --target mline >/dev/null
  bin="$root/build/tools/mline/mline"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${CXX:-c++}" -O2 -o "$work/minimal" "$here/mline_startup_baseline.cpp"
rounds=${ROUNDS:-15}
runs=${RUNS:-100}

now_ns() { date +%s%N; }

# Seconds for RUNS starts of the command, its output thrown away.
batch() {
  local start end i
  start=$(now_ns)
  for ((i = 0; i < runs; ++i)); do "$@" >/dev/null; done
  end=$(now_ns)
  echo $((end - start))
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints "ratio a_ms b_ms": the median ratio of the rounds and each command's median
# milliseconds a start.
compare() { # command-a -- command-b
  local -a a=() b=()
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  batch "${a[@]}" >/dev/null
  batch "${b[@]}" >/dev/null # warm-up of both
  : >"$work/rounds"
  for ((r = 0; r < rounds; ++r)); do
    ta=$(batch "${a[@]}")
    tb=$(batch "${b[@]}")
    echo "$ta $tb" >>"$work/rounds"
  done
  ratio=$(awk '{ print $1 / $2 }' "$work/rounds" | median)
  ams=$(awk -v n="$runs" '{ print $1 / n / 1e6 }' "$work/rounds" | median)
  bms=$(awk -v n="$runs" '{ print $2 / n / 1e6 }' "$work/rounds" | median)
  echo "$ratio $ams $bms"
}

instructions() {
  env -i PATH="$PATH" valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" \
    >/dev/null 2>"$work/vg.err"
  grep -E '^(summary|totals):' "$work/cg.out" | head -n1 | awk '{print $2}'
}

echo "mline: $bin ($(ldd "$bin" 2>/dev/null | grep -c '=>') shared libraries)"
read -r ratio ams bms < <(compare "$bin" --version -- "$work/minimal")
printf 'wall, a start: mline --version %.3f ms, minimal C++ %.3f ms; ratio %.2f\n' \
  "$ams" "$bms" "$ratio"
if [ -n "$other" ]; then
  echo "other mline: $other ($(ldd "$other" 2>/dev/null | grep -c '=>') shared libraries)"
  read -r ratio ams bms < <(compare "$bin" --version -- "$other" --version)
  printf 'wall, a start: mline --version %.3f ms, other mline %.3f ms; ratio %.2f\n' \
    "$ams" "$bms" "$ratio"
  read -r ratio ams bms < <(compare "$other" --version -- "$work/minimal")
  printf 'wall, a start: other mline --version %.3f ms, minimal C++ %.3f ms; ratio %.2f\n' \
    "$ams" "$bms" "$ratio"
fi
if command -v valgrind >/dev/null; then
  base=$(instructions "$work/minimal")
  prog=$(instructions "$bin" --version)
  awk -v p="$prog" -v b="$base" 'BEGIN {
    printf "instructions: mline --version %d, minimal C++ %d; ratio %.2f\n", p, b, p / b }'
  if [ -n "$other" ]; then
    oth=$(instructions "$other" --version)
    awk -v p="$oth" -v b="$base" 'BEGIN {
      printf "instructions: other mline --version %d; ratio to the minimal C++ %.2f\n", p, p / b }'
  fi
fi
