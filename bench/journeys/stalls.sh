#!/bin/bash
# stalls.sh [PROGRAM...]: the stall meter's figures for the journeys of a release build.
#
#   bench/journeys/stalls.sh journeys-designer journeys-search
#
# Runs each journey program (all of build/release/tests when none is named; "journeys-designer" or
# "test-journeys-designer") with its XML report, JOBS of them at once (3 when unset), and prints for each program the
# number of journeys that measured a stall, the median and the longest of their longest stalls with the journey that
# had it, and every journey whose longest stall is above LIMIT ms (50 when unset) with the step it was in. Beside each
# longest stall stands what the main thread spent over it: its CPU time, the time it was ready to run but queued for a
# processor (a busy machine), its major and minor page faults, the times it waited (gave the processor up itself: a
# lock, a file, a worker) and the times it was preempted; for a program, those of its longest. A stall far longer than
# its CPU time was queued or waiting, not working; what is neither CPU nor queued time, it waited. Under each journey above the
# limit stands where its main thread was over the stall, sampled every few milliseconds from 30 ms on: the system call
# it was in and the kernel function it slept in, then the call stacks seen most, innermost function first (each sample
# of a waiting thread adds one to its waits). BUILD names another
# build folder. The reports and each program's output are kept in OUT (a new temporary folder when unset); with
# READ=1 the programs do not run and the figures are those of the reports that OUT holds already.
set -euo pipefail
root=$(dirname "$(realpath "$0")")/../..
build=${BUILD:-$root/build/release}
jobs=${JOBS:-3}
limit=${LIMIT:-50}
out=${OUT:-$(mktemp -d -t journey-stalls.XXXXXX)}
mkdir -p "$out"

programs=()
if (($# == 0)); then
    for program in "$build"/tests/test-journeys-*; do
        [[ -x $program && ! -d $program ]] && programs+=("$program")
    done
else
    for name in "$@"; do programs+=("$build/tests/test-${name#test-}"); done
fi
for program in "${programs[@]}"; do
    [[ -x $program ]] || { echo "There is no journey program $program: build it first" >&2; exit 1; }
done
((${#programs[@]})) || { echo "There is no journey program in $build/tests: build them first" >&2; exit 1; }

if [[ ${READ:-} != 1 ]]; then
    echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors; reports in $out"
    export LSAN_OPTIONS=suppressions=$root/cmake/leak-suppressions.txt:print_suppressions=0
    printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} sh -c \
        'name=$(basename "$1"); "$1" --gtest_output="xml:$2/$name.xml" >"$2/$name.log" 2>&1 ||
         echo "$name: some journeys failed (see $2/$name.log)"' sh {} "$out"
    echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

printf '%-28s %5s %10s %10s %10s %10s %6s %6s %6s %6s  %s\n' program count "median ms" "max ms" "cpu ms" \
    "queued ms" major minor waits preempt "longest in"
for program in "${programs[@]}"; do
    name=$(basename "$program")
    report=$out/$name.xml
    [[ -f $report ]] || { printf '%-28s no report\n' "${name#test-}"; continue; }
    # A journey's figures are properties of its testcase element: attributes of it, or <property> elements under it.
    awk -v program="${name#test-}" -v limit="$limit" '
        function attribute(line, key,    found) {
            if (match(line, " " key "=\"[^\"]*\"")) {
                found = substr(line, RSTART + length(key) + 3, RLENGTH - length(key) - 4)
                return found
            }
            return ""
        }
        function unescape(text) {
            gsub(/&quot;/, "\"", text); gsub(/&apos;/, "'\''", text); gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text)
            gsub(/&amp;/, "\\&", text)
            return text
        }
        # The parts of where the thread was, one a line.
        function along(text) {
            gsub(/ \| /, "\n             ", text)
            return text
        }
        function spent() {
            if (cpu == "") return ""
            return sprintf("  [cpu %s ms, queued %s ms, %s major, %s minor faults, %s waits, %s preempted]", cpu,
                           queued == "" ? "-" : queued, major, minor, waits, preempted)
        }
        function finish() {
            if (journey != "" && ms != "") {
                values[++count] = ms + 0
                if (ms + 0 > longest || count == 1) {
                    longest = ms + 0
                    longestSpent = sprintf("%10s %10s %6s %6s %6s %6s", cpu == "" ? "-" : cpu,
                                           queued == "" ? "-" : queued, major, minor, waits, preempted)
                    longestJourney = journey
                }
                if (ms + 0 > limit)
                    over[++overs] = sprintf("  %8.1f ms  %s, in %s%s%s", ms, journey, unescape(step), spent(),
                                            stack == "" ? "" : "\n             " along(unescape(stack)))
            }
            journey = ""; ms = ""; step = ""; cpu = ""; queued = ""; major = ""; minor = ""; waits = ""; preempted = ""
            stack = ""
        }
        /<testcase / {
            finish()
            journey = attribute($0, "classname") "." attribute($0, "name")
            ms = attribute($0, "longest_stall_ms"); step = attribute($0, "longest_stall_step")
            cpu = attribute($0, "longest_stall_cpu_ms"); queued = attribute($0, "longest_stall_queued_ms")
            major = attribute($0, "longest_stall_major_faults")
            minor = attribute($0, "longest_stall_minor_faults"); waits = attribute($0, "longest_stall_waits")
            preempted = attribute($0, "longest_stall_preemptions"); stack = attribute($0, "longest_stall_stack")
        }
        /<property / {
            key = attribute($0, "name")
            if (key == "longest_stall_ms") ms = attribute($0, "value")
            if (key == "longest_stall_step") step = attribute($0, "value")
            if (key == "longest_stall_cpu_ms") cpu = attribute($0, "value")
            if (key == "longest_stall_queued_ms") queued = attribute($0, "value")
            if (key == "longest_stall_major_faults") major = attribute($0, "value")
            if (key == "longest_stall_minor_faults") minor = attribute($0, "value")
            if (key == "longest_stall_waits") waits = attribute($0, "value")
            if (key == "longest_stall_preemptions") preempted = attribute($0, "value")
            if (key == "longest_stall_stack") stack = attribute($0, "value")
        }
        END {
            finish()
            if (!count) { printf "%-28s %5d\n", program, 0; exit }
            # Sort the figures to take their median.
            for (i = 2; i <= count; ++i)
                for (j = i; j > 1 && values[j - 1] > values[j]; --j) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
            median = count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
            printf "%-28s %5d %10.1f %10.1f %s  %s\n", program, count, median, values[count], longestSpent,
                   longestJourney
            for (i = 1; i <= overs; ++i) print over[i]
        }' "$report"
done
