#!/bin/bash
# smoke.sh PROGRAM: on a private X server the main window must appear, and File > Exit must end the program well.
set -euo pipefail
display=$(mktemp -u) && mkfifo "$display"
trap 'kill $(jobs -p) 2>/dev/null; rm -f "$display"' EXIT
Xvfb -displayfd 3 -noreset -screen 0 1280x900x24 3>"$display" 2>/dev/null &
read -r number <"$display"
export DISPLAY=:$number QT_QPA_PLATFORM=xcb

"$1" -NS &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid $program | head -1)
xdotool windowfocus --sync "$window"
# Keys that come before the program has seen the focus are lost, so they are sent until it ends.
while kill -0 $program 2>/dev/null && ((SECONDS < 120)); do
    xdotool key Escape alt+f x
    sleep 0.2
done
! kill -0 $program 2>/dev/null && wait $program
