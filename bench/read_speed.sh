#!/usr/bin/env bash
# Speed and memory of one long reply. The reply to the menu question is a line of N MiB of
# blanks, then "3" and a line feed (no job), then an empty line for the end-of-run pause,
# so the reader has to scan the whole line before it finds the value.
#   - from a regular file (block reads): MB/s of the whole run, peak memory / line size;
#   - from a pipe (one-byte requests): the time at 16, 32 and 64 MiB, to show it is linear.
# Usage: bench/read_speed.sh [path-to-microstrip]
set -euo pipefail
. "$(dirname "$0")/program.sh"

make_input() { # size in MiB, file
  { head -c $(($1 * 1024 * 1024)) /dev/zero | tr '\0' ' '; printf '3\n\n'; } >"$2"
}

now_ns() { date +%s%N; }

# Runs the program on a file or through a pipe; prints "seconds peak_kib".
run() { # mode file
  local start end status
  start=$(now_ns)
  if [ "$1" = file ]; then
    env -i PATH="$PATH" /usr/bin/time -v -o "$work/time.txt" "$bin" <"$2" >/dev/null 2>&1 ||
      status=$?
  else
    cat "$2" | env -i PATH="$PATH" /usr/bin/time -v -o "$work/time.txt" "$bin" >/dev/null 2>&1 ||
      status=$?
  fi
  end=$(now_ns)
  if [ "${status:-0}" -ne 0 ]; then
    echo "microstrip ended with status $status" >&2
    exit 1
  fi
  local kib
  kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  awk -v s="$start" -v e="$end" -v k="$kib" 'BEGIN { printf "%.3f %d\n", (e - s) / 1e9, k }'
}

make_input 64 "$work/in64"
bytes=$(stat -c %s "$work/in64")
read -r secs kib < <(run file "$work/in64")
run file "$work/in64" >/dev/null # warm run first, then the measured one
read -r secs kib < <(run file "$work/in64")
awk -v b="$bytes" -v s="$secs" -v k="$kib" 'BEGIN {
  printf "file, 64 MiB line: %.3f s, %.0f MB/s, peak RSS %.1f MiB = %.2f x the line\n",
         s, b / s / 1e6, k / 1024, k * 1024 / b }'

for mib in 16 32 64; do
  make_input "$mib" "$work/in$mib"
  read -r secs kib < <(run pipe "$work/in$mib")
  awk -v m="$mib" -v s="$secs" -v k="$kib" 'BEGIN {
    printf "pipe, %2d MiB line: %7.3f s, %.2f s/MiB, peak RSS %.1f MiB = %.2f x the line\n",
           m, s, s / m, k / 1024, k / 1024 / m }'
done
