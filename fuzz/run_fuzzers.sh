#!/bin/sh
# Builds the fuzz tree with clang and runs every fuzz/*_fuzz target for the given number
# of seconds each (default 60). Exits non-zero when any target reports a finding.
# Corpora and crash artifacts stay in the build tree: BUILD_DIR/corpus/<target>/ and
# BUILD_DIR/artifacts/<target>/; seed inputs, where a target has them, are read from
# fuzz/corpus/<target>/.
set -eu

seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build_dir=${BUILD_DIR:-$source_dir/build-fuzz}

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DMICROSTRIP_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir"

# The targets run side by side, each on one core, and their logs are shown one after
# another when all have ended.
pids=""
for src in "$here"/*_fuzz.cpp; do
    [ -e "$src" ] || continue
    name=$(basename "$src" .cpp)
    target="$build_dir/fuzz/$name"
    corpus="$build_dir/corpus/$name"
    artifacts="$build_dir/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    seeds="$here/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    "$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" $seeds >"$build_dir/$name.log" 2>&1 &
    pids="$pids $!:$name"
done

status=0
for entry in $pids; do
    pid=${entry%%:*}
    name=${entry#*:}
    echo "== $name: ${seconds}s"
    if wait "$pid"; then
        cat "$build_dir/$name.log"
    else
        cat "$build_dir/$name.log"
        echo "== $name: finding, see $build_dir/artifacts/$name" >&2
        status=1
    fi
done
exit $status
