#!/bin/sh
# Rewrites the expected .out, .err and .status files of the golden sessions from what the
# built program does now. Run it on purpose, after a change of the program's output that is
# meant, then read the difference (git diff tests/e2e/sessions) before committing it. A case
# whose standard error is an .err.pattern keeps its pattern, which is still checked.
#
#   tests/e2e/regenerate_sessions.sh [BUILD_DIR [CASE]]
#
# BUILD_DIR defaults to build/ at the top of the repository; CASE is a case name or a
# GoogleTest wildcard over case names (default: every case).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
case=${2:-*}
cmake --build "$build" --target e2e_tests microstrip
MICROSTRIP_REGENERATE_SESSIONS=1 "$build/tests/e2e_tests" --gtest_brief=1 \
    --gtest_filter="Golden/Session.MatchesGoldenFiles/$case"
git -C "$root" status --short -- tests/e2e/sessions
