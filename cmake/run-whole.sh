#!/bin/bash
# Runs each test program once whole, in one process, as a developer runs it; ctest runs every test in a process of
# its own. A fixture that leaves a registration behind, or a test that leans on what an earlier one left, fails here.
#
#   cmake/run-whole.sh [release|debug|asan]     (release when left out; after a build of the tests)
set -euo pipefail

# One program, with its output shown only when it fails. (Not an exported function: its variable holds a line break,
# which the debugger cannot pass on, so each program that a journey runs under it would start without that variable
# and the event log would say so.)
if [[ ${1:-} == --one ]]; then
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    if timeout 3000 "$2" >"$log" 2>&1; then
        echo "whole: $(basename "$2") passed"
    else
        echo "whole: $(basename "$2") FAILED" && cat "$log" && exit 1
    fi
    exit 0
fi

root=$(dirname "$(realpath "$0")")/..
tests=$root/build/${1:-release}/tests
# What ./dev gives the tests of an asan build.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/cmake/leak-suppressions.txt:print_suppressions=0}

programs=()
for program in "$tests"/test-*; do
    [[ -x $program && -f $program ]] || continue
    programs+=("$program")
done
((${#programs[@]} > 0)) || { echo "No test programs in $tests" >&2 && exit 1; }
printf '%s\0' "${programs[@]}" | xargs -0 -P "${JOBS:-$(nproc)}" -n1 "$0" --one
