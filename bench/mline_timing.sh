# Sourced by the scripts that time whole runs of mline: root is the source tree,
# `mline_program [PATH]` sets bin to PATH or, without one, to the mline built in build/ for
# the occasion, run_us prints one run's wall time and median the median of numbers read.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

mline_program() {
  bin=${1:-}
  if [ -z "$bin" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
    cmake --build "$root/build" --target mline >/dev/null
    bin="$root/build/tools/mline/mline"
  fi
}

# The wall time of one run in microseconds, its output thrown away.
run_us() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}

# The median of the numbers read, one a line (the upper one of an even count's middle two).
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
