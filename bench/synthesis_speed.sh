#!/usr/bin/env bash
# Field-solver syntheses, whole process, one program against another: the time, the peak
# memory and the exit status of each, under an address-space limit (4 GiB) so that a search
# that walks into huge meshes ends with an error instead of the machine's memory.
# A status "1:row" is a run whose row failed (its error written in the row).
# Usage: bench/synthesis_speed.sh OLD-MLINE NEW-MLINE
set -uo pipefail
old=$1
new=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cases=(
  "stripline 50 ohm|--line stripline --er 4.4 --h 1.2mm --t 0.5oz --z0 50"
  "offset stripline|--line stripline --er 4.4 --h 0.3mm --h-above 0.6mm --t 17.5um --z0 40"
  "coupled stripline 100 ohm|--line coupled-stripline --er 4.4 --h 0.3mm --t 17.5um --s 0.2mm --zdiff 100"
  "masked pair 100 ohm|--line coupled-microstrip --er 4.4 --h 0.2mm --t 35um --s 0.2mm --mask-t 20um --mask-er 3.5 --zdiff 100"
  "pair 65/40 ohm|--line coupled-microstrip --er 4.4 --h 0.2mm --t 35um --z-even 65 --z-odd 40"
  "cpw 75 ohm|--line cpw --er 4.4 --h 0.2mm --t 35um --g 0.2mm --z0 75"
  "masked gcpw 50 ohm|--line gcpw --er 4.4 --h 0.2mm --t 35um --g 0.2mm --mask-t 20um --mask-er 3.5 --z0 50"
  "masked gcpw, 4 gaps|--line gcpw --er 4.4 --h 0.2mm --t 35um --g 0.1mm,0.15mm,0.2mm,0.25mm --mask-t 20um --mask-er 3.5 --z0 50"
  "microstrip --w-top|--line microstrip --er 4.4 --h 0.2mm --t 35um --w-top 0.3mm --z0 50"
)

run() { # program, arguments: prints "seconds peak_kib status"
  local program=$1
  shift
  (
    ulimit -v 4194304
    /usr/bin/time -f "%e %M" -o "$work/time.txt" timeout 300 "$program" synthesize "$@" \
      --solver field --format csv >/dev/null 2>"$work/err.txt"
  )
  local status=$?
  if grep -q "has no values" "$work/err.txt"; then status="$status:row"; fi
  echo "$(tail -1 "$work/time.txt") $status"
}

printf "%-28s %22s %22s\n" "case" "old: s, MiB, status" "new: s, MiB, status"
for c in "${cases[@]}"; do
  name=${c%%|*}
  read -r -a args <<<"${c#*|}"
  read -r ot om os < <(run "$old" "${args[@]}")
  read -r nt nm ns < <(run "$new" "${args[@]}")
  printf "%-28s %8s %6d %6s %8s %6d %6s\n" "$name" "$ot" $((om / 1024)) "$os" "$nt" $((nm / 1024)) "$ns"
done
