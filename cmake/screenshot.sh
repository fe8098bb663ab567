#!/bin/bash
# screenshot.sh PICTURE PROGRAM [ARGS]: starts the program on a private X server and saves what it shows.
set -euo pipefail
if [[ -z ${ON_PRIVATE_DISPLAY:-} ]]; then
    ON_PRIVATE_DISPLAY=1 QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1400x900x24" "$0" "$@"
fi
trap 'kill $(jobs -p) 2>/dev/null' EXIT
openbox >/dev/null 2>&1 &
"${@:2}" &
timeout 60 xdotool search --sync --onlyvisible --pid $! >/dev/null
sleep 2 # The splash window comes first.
import -window root "$1"
