#!/bin/bash
# Runs each test program once whole, in one process, as a developer runs it; ctest runs every test in a process of
# its own. A fixture that leaves a registration behind, or a test that leans on what an earlier one left, fails here.
#
#   cmake/run-whole.sh [release|debug|asan]     (release when left out; after a build of the tests)
#
# The programs named in tests/whole-run-pending.txt still fail whole and are left out until their fixtures are mended.
set -euo pipefail
root=$(dirname "$(realpath "$0")")/..
tests=$root/build/${1:-release}/tests
pending=$(sed 's/#.*//' "$root/tests/whole-run-pending.txt" | xargs)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {
    local program=$1 logs=$2
    if timeout 600 "$program" >"$logs/$(basename "$program").log" 2>&1; then
        echo "whole: $(basename "$program") passed"
    else
        echo "whole: $(basename "$program") FAILED" && cat "$logs/$(basename "$program").log" && return 1
    fi
}
export -f run_one

programs=()
for program in "$tests"/test-*; do
    [[ -x $program && -f $program ]] || continue
    [[ " $pending " == *" $(basename "$program") "* ]] && continue
    programs+=("$program")
done
((${#programs[@]} > 0)) || { echo "No test programs in $tests" >&2 && exit 1; }
printf '%s\0' "${programs[@]}" | xargs -0 -P "${JOBS:-$(nproc)}" -I{} bash -c 'run_one "$1" "$2"' - {} "$logs"
