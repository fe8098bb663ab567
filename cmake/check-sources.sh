#!/bin/bash
# Rules of the code that the compiler does not check. Prints each break of one and fails if there is any.
#
#   cmake/check-sources.sh [FOLDER...]     (the product's folders when left out)
#
# - Every Qt signal reaches our code through Connect (ui/Connect.h), which shows what a handler throws instead of
#   letting it cross Qt: no QObject::connect and no bare connect.
# - The main thread never waits for work: no message pump (ProcessMessages, processEvents), no nested event loop
#   (QEventLoop, TEventWait, sendPostedEvents), no sleep (Qt's and a worker's Sleep too), no serving of the debug
#   kernel's notices alone until an answer comes (ServeUntil), no gdb command that waits for its answer (a link's
#   Command), and none of the calls that block until work is done
#   (RunProcess and QProcess::execute, a shell run by system or popen, waits on signals, threads, joins, std::jthread,
#   futures and std::async, a call queued to another thread and waited for, conditions, semaphores, latches and timed
#   locks, in the C library's spellings too, Qt's waitFor calls, a thread pool waited for and Qt's blocking concurrent
#   calls, a child's end waited for by its id or by wait, pause, descriptors polled, a file lock taken without LOCK_NB,
#   syncs to the disk, a file saved by WriteFile, which syncs it, a settings file written by UpdateFile, a library
#   mapped by the system's loader, whose lock a thread that maps another library holds) outside the
#   places listed in cmake/main-thread-waits.txt. Each entry there names a file and a text of the line, and says why it
#   may stay: the call runs on a worker, it is the primitive itself, or it is a wait that remains to be removed. A modal
#   dialog that the user answers is no wait for work, and Tessel's own library (platform/tessel-qt), which designed
#   programs run on, is not the IDE's code.
# - Nor does it poll: a timer that repeats (StartRepeating, a QTimer given an interval, by setInterval or as it
#   starts, and not made single-shot) is listed in the same file with what it paints or watches. One that asks
#   whether work has ended, to close a dialog or go on, is a wait in disguise: the work's end is posted instead.
# - A folder includes only what its README says it may: the host, each package and each platform folder, and the
#   areas of Tavrin whose README narrows their order; the platform includes no package.
# - An area of Tavrin includes only the areas before it in its order (packages/tavrin/README.md), but for the
#   includes listed in cmake/tavrin-order-remaining.txt, which remain to be turned round; a listed one that is gone
#   fails as well, so that the list only shrinks.
# - No two units include each other, but for the pairs listed in cmake/file-circles-remaining.txt, which only
#   shrinks, nor three or more round a circle, but for those in cmake/file-circles-longer-remaining.txt; and a part
#   of a unit (a source without a header beside it) is not named after another folder's header.
# - The process's own environment is read and changed only by the table of the IDE's variables
#   (base/EnvironmentVariables.h), which reads it once: Qt, fontconfig and the C library read it on their threads
#   without a lock, so a change after start can free what they read. No setenv, putenv, unsetenv or clearenv (Qt's
#   qputenv and qunsetenv too), no getenv or environ of our own, and no change made through the table to the process
#   (SetProcessEnvironmentVariable, ApplyEnvironmentVariablesToProcess), outside the places listed in
#   cmake/process-environment.txt with why they may: the table itself, or a change made before any thread starts.
# - No library asks the processor's features through the compiler's own check (__builtin_cpu_supports, a function
#   built for several processors): it links in a constructor that asks the processor for every feature it knows as
#   the library loads, before main, and on a virtual machine each question leaves the guest.
# - A parse that another thread runs gives way to the main thread when that asks for the code's lock, which it can
#   only where nothing holds the lock around the parse: no hold taken by Lock() or TryLock() (TCodeManager's)
#   encloses a parse (CheckParsed, TryParse, SourceIsValid, ParsedUnit, Validate, GetRegions, GetErrors) in its
#   block.
# - A node class of the explorers that is an IPositioning overrides OwnPositioning, which a sort asks of every node.
set -euo pipefail
cd "$(dirname "$0")/.."
(($# > 0)) || set -- packages platform host
folders=("$@")
# A grep that finds nothing, in a folder without that kind of line, is no break: each pipeline below ends in
# `|| true`, so that only a break found fails the check.
broken=0
# The lines (file:line:text) of the IDE's own sources that match the expression, but for comments; Tessel's own library
# is left out.
CodeLines() {
    grep -rnP --include='*.cpp' --include='*.h' "$1" "${folders[@]}" | grep -v '^platform/tessel-qt/' |
        grep -vP '^[^:]+:\d+:\s*//' || true
}
# Prints the breaks of a rule that were found, if any, with the lines that say what to do instead on the standard
# error, and fails the check.
Report() {
    local found=$1
    shift
    [[ -z $found ]] && return
    echo "$found"
    printf '%s\n' "$@" >&2
    broken=1
}
connects=$(grep -rnP --include='*.cpp' --include='*.h' '(?<![A-Za-z_])connect\s*\(' "$@" |
    grep -v '^platform/ui/Connect\.h:' || true)
Report "$connects" "Connect a signal through Connect (ui/Connect.h), not connect: it guards the handler."

waits='\bProcessMessages\s*\(|\bprocessEvents\s*\(|\bQEventLoop\b|\bTEventWait\b|\bsleep_for\s*\(|\bsleep_until\s*\(|'
waits+='\busleep\s*\(|\b(clock_)?nanosleep\s*\(|(?<![\w.>:])(::)?sleep\s*\(|\bRunProcess\s*\(|'
waits+='\.(wait|wait_for|wait_until)\s*\(|\bWaitFor\s*\(|\.Wait\s*\(|\btry_lock_for\s*\(|std::(future|shared_future)\b|'
waits+='\b(fsync|fdatasync|syncfs)\s*\(|'
# Qt's own sleeps, pumps and blocking waits; joins, asynchronous calls whose future is waited for, semaphores,
# latches and barriers; a pointer's wait (->Wait, ->wait); a child's end waited for by its id; a shell run to its
# end; a file lock taken without LOCK_NB; and a settings file written on the caller's thread (UpdateFile).
waits+='\bQThread::(m|u)?sleep\b|\bmsleep\s*\(|\bwaitFor(Finished|ReadyRead|Started|BytesWritten|Done)\s*\(|'
waits+='\b(sendPostedEvents|qWait)\s*\(|(\.|->)join\s*\(\s*\)|\bstd::async\b|->(wait|wait_for|wait_until|Wait)\s*\(|'
waits+='\b(std::latch|std::barrier|counting_semaphore|binary_semaphore|QSemaphore|QWaitCondition|QFuture)\b|'
waits+='(\.|->)(acquire|arrive_and_wait)\s*\(|\b(waitpid|waitid|wait4)\s*\(|'
waits+='(?:\bstd::|(?<![\w.>:])(::)?)(system|popen)\s*\(|'
# The C library's own spellings of the same: a thread joined, a condition or a semaphore waited on, signals awaited, a
# process's end or any signal awaited (wait, pause), descriptors polled with a time-out; and Qt's blocking runs: a
# program run to its end, a pool waited for, the blocking forms of its concurrent calls, and a thread that joins as it
# goes out of scope (std::jthread).
waits+='\bpthread_(join|timedjoin_np|tryjoin_np|cond_wait|cond_timedwait|cond_clockwait)\s*\(|'
waits+='\bsem_(wait|timedwait|clockwait)\s*\(|\bsig(wait|waitinfo|timedwait|suspend)\s*\(|'
waits+='(?<![\w.>:])(::)?wait\s*\(\s*(nullptr|NULL|0|&)|(?<![\w.>:])(::)?pause\s*\(\s*\)|'
waits+='(?<![\w.>:])(::)?p?poll\s*\([^,()]*,[^,]*,|\bepoll_p?wait\s*\(|'
waits+='\bQProcess::execute\s*\(|\bwaitForDone\s*\(|\bQtConcurrent::blocking\w*|\bstd::jthread\b|'
# A call made on another thread that its caller waits for (Qt::BlockingQueuedConnection).
waits+='\bBlockingQueuedConnection\b|'
waits+='\bflock\s*\((?![^)]*LOCK_NB)|\bUpdateFile\s*\(\s*\)|'
# A library mapped by the system's loader, which holds the loader's lock that a thread mapping another library holds
# as long as its mapping takes: dlopen, dlmopen, Qt's QLibrary and QPluginLoader.
waits+='\bdlm?open\s*\(|\bQLibrary\b|\bQPluginLoader\b|'
# A worker's own pause (TWorkerThread::Sleep, also as its own members call it, without a qualifier), and the debug
# kernel's serving of its notices alone until an answer comes (ServeUntil), which holds whatever thread calls it.
waits+='\bSleep\s*\(|\bServeUntil\s*\(|'
# A gdb command that waits for its answer (TGdbLink::Command): the link's Post goes on from a continuation.
waits+='(\.|->)Command\s*\(|'
# The clipboard's contents read from their owner, which waits for its answer (ClipboardText): the IDE reads them aside
# (ReadClipboard) and goes on when they come.
waits+='\bClipboardText\s*\(|'
# A file saved by WriteFile has its bytes synced to the disk on the caller's thread; WriteFileAside leaves that to the
# thread that writes aside.
waits+='(?<![\w.>:])WriteFile\s*\((?!\s*\))'
allowed=cmake/main-thread-waits.txt
# The lines of `grep -n` (file:line:text) that no entry of the allowed list (the waits', unless another is named)
# names. An entry with a text stands for one line of its file, or for as many as its reason begins with ("2 lines:
# ..."), so that a second wait like a listed one is caught; one without a text stands for the whole file. A line that
# several entries name takes the one with the longest text that still has lines left.
Unlisted() {
    local list=${1:-$allowed} entry path text reason hit file line best i
    local -a paths=() texts=() left=()
    while IFS= read -r entry; do
        [[ -z $entry || $entry == \#* ]] && continue
        path=${entry%%|*} text=${entry#*|} text=${text%|*} reason=${entry##*|}
        paths+=("$path") texts+=("$text")
        if [[ -z $text ]]; then
            left+=(-1)
        elif [[ $reason =~ ^([0-9]+)\ lines: ]]; then
            left+=("${BASH_REMATCH[1]}")
        else
            left+=(1)
        fi
    done <"$list"
    while IFS= read -r hit; do
        file=${hit%%:*} line=${hit#*:*:}
        best=-1
        for i in "${!paths[@]}"; do
            [[ $file == "${paths[i]}" && ${left[i]} != 0 && $line == *"${texts[i]}"* ]] || continue
            ((best < 0 || ${#texts[i]} > ${#texts[best]})) && best=$i
        done
        if ((best < 0)); then
            echo "$hit"
        elif ((left[best] > 0)); then
            left[best]=$((left[best] - 1))
        fi
    done
}
unlisted=$(CodeLines "$waits" | Unlisted || true)
Report "$unlisted" \
    "The main thread never waits: go on from a callback (Post, an event, a posted result) instead of pumping," \
    "sleeping or blocking; a wait on a worker thread goes into $allowed with its reason."
# A QTimer repeats unless its unit makes that timer single-shot.
# A QTimer given its interval as it starts (start(interval)) repeats as well.
timers=$(CodeLines '\bStartRepeating\s*\(|\bsetInterval\s*\(|(\.|->)start\s*\(\s*[^)\s]' | while IFS= read -r hit; do
        file=${hit%%:*} line=${hit#*:*:}
        timer=$(grep -oP '[\w>.-]+?(?=(\.|->)(setInterval|start)\s*\()' <<<"$line" | head -n 1 || true)
        # The unit's header and source together.
        [[ -n $timer ]] && cat "${file%.*}".{h,cpp} 2>/dev/null |
            grep -qP "\\b${timer//./\\.}(\\.|->)setSingleShot\\(true\\)" && continue
        echo "$hit"
    done | Unlisted || true)
Report "$timers" \
    "A timer that repeats on the main thread paints or watches the user; one that asks whether work has ended" \
    "is a wait: post the work's end instead. A timer that animates goes into $allowed with what it shows."
environment='(?:\bstd::|(?<![\w.>:]))(setenv|putenv|unsetenv|clearenv|getenv|secure_getenv)\s*\(|'
environment+='(?<![\w.>:])environ\b|\b(qputenv|qunsetenv|qgetenv|qEnvironmentVariable\w*)\s*\(|'
environment+='\b(SetProcessEnvironmentVariable|ApplyEnvironmentVariablesToProcess)\s*\('
changes=$(CodeLines "$environment" | Unlisted cmake/process-environment.txt || true)
Report "$changes" \
    "Read and set the IDE's variables through base/EnvironmentVariables.h: its table is what children get, and" \
    "the process's own environment stays as it started for the readers beneath us. One that must change the" \
    "process's own before any thread starts goes into cmake/process-environment.txt with its reason."
features='\b__builtin_cpu_(supports|is|init)\s*\(|\btarget_clones\b'
asked=$(CodeLines "$features")
Report "$asked" \
    "Ask the processor for a feature with cpuid.h where it is first needed. The compiler's own check links in a" \
    "constructor that asks it for all it knows as the library loads, a trip out of a virtual machine each."
# Each folder includes only what its README says it may: the host, each package and each platform folder, and the
# areas of Tavrin whose README allows fewer than the areas before them. A word is a platform folder, a package, an
# area of Tavrin (tavrin/services) or the whole platform; a folder always includes itself, and the platform
# includes no package. What a README says and this table go together: a change of one changes the other.
declare -A mayInclude=(
    [host]='platform tavrin'
    [packages/caddow]='platform'
    [packages/drossel]='platform tavrin'
    [packages/fennick]='plugin-api form-designer ui base'
    [packages/jostrin]='platform tavrin drossel'
    [packages/nimbrel]='platform'
    [packages/pellam]='platform tavrin'
    [packages/pellory]='platform tavrin'
    [packages/quenmar]='platform'
    [packages/sarvik]='platform tavrin pellam drossel'
    [packages/tamsel]='plugin-api form-designer design-runtime ui base'
    [packages/tavrin]='platform'
    [packages/tavrin/projects]='platform tavrin/services tavrin/editor-core'
    [packages/tavrin/insight]='platform tavrin/services tavrin/projects tavrin/build tavrin/workbench tavrin/editor-core
        tavrin/editor'
    [packages/tavrin/structure]='platform tavrin/services tavrin/projects tavrin/editor'
    [platform/base]=''
    [platform/compiler]='base'
    [platform/controls]='base ui'
    [platform/debug-interface]='base'
    [platform/debug-kernel]='base compiler debug-interface'
    [platform/design-runtime]='base'
    [platform/edit-engine]='base'
    [platform/form-designer]='plugin-api controls ui design-runtime base'
    [platform/msbuild]='base'
    [platform/pagewell]='script-engine base'
    [platform/plugin-api]='platform'
    [platform/script-engine]='base'
    [platform/tessel-qt]='ui base'
    [platform/ui]='base'
)
# file|header of each include of a folder of ours (the first part of its path).
sideways=$(grep -rnoP --include='*.cpp' --include='*.h' '^\s*#\s*include\s*"\K[\w-]+/[^"]+' "$@" |
    while IFS=: read -r file _ header; do
        first=${header%%/*}
        if [[ -d platform/$first ]]; then
            target=platform/$first words=" platform $first "
        elif [[ $first != tavrin && -d packages/$first ]]; then
            target=packages/$first words=" $first "
        elif [[ $first == tavrin ]]; then
            area=${header#tavrin/} area=${area%%/*}
            target=packages/tavrin/$area words=" tavrin tavrin/$area "
        else
            continue
        fi
        # The folder whose rule holds: a Tavrin area with a rule of its own, else the package or platform folder.
        top=${file%%/*} rest=${file#*/}
        folder=$top
        [[ $top == host ]] || folder=$top/${rest%%/*}
        if [[ $file == packages/tavrin/*/* ]]; then
            area=${file#packages/tavrin/} area=packages/tavrin/${area%%/*}
            [[ -n ${mayInclude[$area]+set} ]] && folder=$area
        fi
        [[ $target == "$folder" || $target == "$folder"/* ]] && continue
        [[ $top == platform && $target == packages/* ]] && { echo "$file|$header"; continue; }
        [[ -n ${mayInclude[$folder]+set} ]] || continue
        allowed=0
        for word in ${mayInclude[$folder]}; do
            [[ $words == *" $word "* ]] && { allowed=1; break; }
        done
        ((allowed)) || echo "$file|$header"
    done || true)
Report "$sideways" \
    "A folder includes only what its README allows (the table in cmake/check-sources.sh): let the one that" \
    "may be included offer an interface, an event or a callback that the other fills in, or move the unit."
# Tavrin's areas include only those before them in its order (packages/tavrin/README.md); the includes that still
# run against it are listed in cmake/tavrin-order-remaining.txt, which only shrinks.
order=(services editor-core projects build editor project-manager debugger designer repository workbench insight
    structure)
declare -A rank
for index in "${!order[@]}"; do rank[${order[$index]}]=$index; done
remaining=cmake/tavrin-order-remaining.txt
upward=$(grep -rnoP --include='*.cpp' --include='*.h' '^#include "tavrin/\K[^"]+' packages/tavrin |
    while IFS=: read -r file _ header; do
        area=${file#packages/tavrin/} area=${area%%/*} other=${header%%/*}
        [[ -n ${rank[$area]:-} && -n ${rank[$other]:-} ]] || continue
        ((rank[$other] > rank[$area])) && echo "$file|tavrin/$header"
    done | sort -u || true)
listed=$(grep -vP '^(#|$)' "$remaining" || true)
against=$(grep -vxFf <(echo "$listed") <<<"$upward" || true)
Report "$against" \
    "An area of Tavrin includes only the areas before it: $(IFS=' '; echo "${order[*]}")." \
    "Turn the dependency round with an interface, an event or a callback in the lower area."
# A line whose include is gone leaves the list, so that the list tells what remains.
gone=$(grep -vxFf <(echo "$upward") <<<"$listed" || true)
Report "$gone" \
    "These includes no longer run against the order: take them out of $remaining."
# Two units do not include each other: a unit (a header and the sources of its name beside it) that includes
# another whose files include it back is one piece in two files, or a dependency to turn round the same way as an
# area's. The pairs that remain are listed in cmake/file-circles-remaining.txt, which only shrinks.
circles=cmake/file-circles-remaining.txt
edges=$(grep -rnoP --include='*.cpp' --include='*.h' '^#include "\K[^"]+\.h' "$@" | grep -v '^platform/tessel-qt/' |
    while IFS=: read -r file _ header; do
        for root in packages/ platform/ ''; do
            if [[ -f $root$header ]]; then
                unit=${file%.*} other=$root${header%.h}
                [[ $unit != "$other" ]] && echo "$unit|$other"
                break
            fi
        done
    done | sort -u || true)
pairs=$(awk -F'|' '{ seen[$1 "|" $2] = 1 } END { for (edge in seen) { split(edge, unit, "|");
    if (unit[1] < unit[2] && (unit[2] "|" unit[1]) in seen) print edge } }' <<<"$edges" | sort || true)
listedPairs=$(grep -vP '^(#|$)' "$circles" || true)
newPairs=$(grep -vxFf <(echo "$listedPairs") <<<"$pairs" || true)
Report "$newPairs" \
    "These units include each other: merge them, or let the lower one offer an interface, an event or a" \
    "callback that the other fills in."
gonePairs=$(grep -vxFf <(echo "$pairs") <<<"$listedPairs" || true)
Report "$gonePairs" \
    "These units no longer include each other: take them out of $circles."
# Nor do three units or more include each other round a circle (A includes B, B includes C, C includes A): the
# units that reach each other through includes, a strongly connected part of the include graph, are a piece to
# cut the same way. Those that remain are listed in cmake/file-circles-longer-remaining.txt, a line of sorted units
# for each, including those that only close through a listed pair; a part that grows, shrinks or goes changes its
# line, so that the list tells what remains.
longer=cmake/file-circles-longer-remaining.txt
rounds=$(python3 cmake/unit-circles.py <<<"$edges")
listedRounds=$(grep -vP '^(#|$)' "$longer" || true)
newRounds=$(grep -vxFf <(echo "$listedRounds") <<<"$rounds" || true)
Report "$newRounds" \
    "These units include each other round a circle: cut it where a lower unit reaches up (a forward" \
    "declaration, a function moved to where it belongs, an interface or callbacks the upper one fills in)," \
    "or merge units that are one; a circle that only changed replaces its line in $longer."
goneRounds=$(grep -vxFf <(echo "$rounds") <<<"$listedRounds" || true)
Report "$goneRounds" \
    "These circles of units are gone or changed: take them out of $longer."
# A source without a header of its own beside it is a part of a unit of its folder (modules/SwapViews.cpp): named
# after a header of another folder, it reads as that header's unit and seems to close a circle with what includes it.
headers=$(find "$@" -name '*.h' -printf '%f\n' | sort -u)
misnamed=$(find "$@" -name '*.cpp' -not -path 'platform/tessel-qt/*' | while read -r source; do
        [[ -f ${source%.cpp}.h ]] && continue
        name=${source##*/}
        grep -qxF "${name%.cpp}.h" <<<"$headers" && echo "$source"
    done || true)
Report "$misnamed" \
    "Name a part of a unit for its topic, not after a header in another folder: it reads as that header's unit."
# A hold of a lock (`auto lock = manager->Lock();`) runs to the end of the block it stands in: a line less indented.
held=$(grep -rlP --include='*.cpp' --include='*.h' '\b(Try)?Lock\(\);' "$@" | while IFS= read -r file; do
    awk -v file="$file" '
        function indent(line) { match(line, /^ */); return RLENGTH }
        {
            if (held && $0 !~ /^[[:space:]]*$/ && indent($0) < depth) held = 0
            if (held && $0 !~ /^[[:space:]]*\/\// &&
                $0 ~ /(^|[^A-Za-z_])(CheckParsed|TryParse|SourceIsValid|ParsedUnit|Validate|GetRegions|GetErrors)[[:space:]]*\(/)
                print file ":" FNR ":" $0
            if ($0 ~ /(auto|TCodeLock)[[:space:]&]+[A-Za-z_]+ = ([A-Za-z_]+(->|\.|\(\)\.))?(Try)?Lock\(\);/) {
                held = 1
                depth = indent($0)
            }
        }' "$file"
done || true)
Report "$held" \
    "Parse before the code's lock is taken, not inside a hold of it: a parse held inside cannot give way when" \
    "the main thread asks for the lock, and the main thread waits for it to end."
# A node class that is an IPositioning answers itself through OwnPositioning, which a sort asks of every node: one
# that leaves it out has no place in the source, and sorts wrong where no assert tells.
positioning='^[[:space:]]*(class|struct)[[:space:]]+[A-Za-z_]+[^;]*:[^;{]*Node[[:space:]]*,[^;{]*IPositioning'
unanswered=$(grep -rlP --include='*.cpp' --include='*.h' '\bIPositioning\b' "$@" | while IFS= read -r file; do
    awk -v file="$file" -v declared="$positioning" '
        $0 ~ declared { at = FNR; text = $0; own = 0; match($0, /^ */); depth = RLENGTH; next }
        at && /OwnPositioning\(\)/ { own = 1 }
        at && match($0, /^ *};/) && RLENGTH - 2 == depth {
            if (!own) print file ":" at ":" text
            at = 0
        }' "$file"
done || true)
Report "$unanswered" \
    "Override OwnPositioning in this node class to answer itself: without it the node has no place for a sort."
if ((broken)); then
    exit 1
fi
echo "No rule broken in $*."
