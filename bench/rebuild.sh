#!/bin/bash
# rebuild.sh AREA [SOURCE]: how long a change to one source of an area takes to rebuild and test, in debug.
#
#   bench/rebuild.sh tavrin-services packages/tavrin/services/IDEServices.cpp
#
# AREA names a folder of tests/ as ./dev test does ("base", "tavrin-services"). SOURCE is the .cpp file to change;
# when left out, the first of the folder of platform/ or packages/ that the area tests. The source is touched and the
# compiler cache is left out, so that it is really compiled. The first run builds what is missing and is not counted.
set -euo pipefail
root=$(dirname "$(realpath "$0")")/..
area=${1:?Name the area, such as tavrin-services}
source=${2:-}
if [[ -z $source ]]; then
    # tests/tavrin/editor-core tests packages/tavrin/editor-core, and tests/base tests platform/base.
    folder=$(cd "$root" && find platform packages -type d | while read -r path; do
        name=${path#*/} && if [[ ${name//\//-} == "$area" ]]; then echo "$path"; fi; done | head -1)
    [[ -n $folder ]] || { echo "No folder of platform/ or packages/ belongs to $area: name a source" >&2; exit 1; }
    source=$(cd "$root" && git ls-files "$folder/*.cpp" | head -1)
fi
[[ -f $root/$source ]] || { echo "There is no source $source" >&2; exit 1; }

"$root/dev" debug test "$area" >/dev/null
touch "$root/$source"
start=$EPOCHREALTIME
CCACHE_DISABLE=1 "$root/dev" debug test "$area" >/dev/null
awk -v from="$start" -v to="$EPOCHREALTIME" -v what="$area: $source" 'BEGIN { printf "%s rebuilt and tested in %.1f s\n", what, to - from }'
