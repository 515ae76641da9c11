# Sourced by the measuring scripts: sets bin to the program to measure (the first argument,
# or the program built in build/ for the occasion) and work to a scratch folder removed on
# exit.
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin=${1:-}
if [ -z "$bin" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --target microstrip >/dev/null
  bin="$root/build/app/microstrip"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
