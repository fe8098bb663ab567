#!/bin/bash
# Writes cmake/startup-functions.txt: the functions of the IDE's own libraries that a start runs, by their symbols.
#
#   cmake/startup-functions.sh [BUILD]        (build/release when left out)
#
# Starts the IDE of that build three times on a generated unit, on a private X server, with a home of its own (the
# second and third starts are the ones recorded, with its settings and caches warm), types a letter, saves, types a few
# more letters as a user does right after a start, counts what it runs with callgrind until it has gone quiet for five
# seconds, and lists every function of a package or liborvo library that ran in either recorded start: what a start runs
# depends a little on when its threads finish, and two starts catch most of it. The libraries are linked with these side
# by side (cmake/Targets.cmake), so that a start reads a few pages of each library's code instead of all of them; a
# function missing from the list, or a name that is gone, costs the block of pages around it, never a failure. Run it
# again when start-up has changed much. Needs valgrind, xvfb, openbox and xdotool, which ./dev installs.
set -euo pipefail
root=$(dirname "$(realpath "$0")")/..
build=${1:-$root/build/release}
home=$(mktemp -d -t startup-functions.XXXXXX)
trap 'rm -rf "$home"' EXIT
{
    printf 'unit Sample;\ninterface\nimplementation\nuses SysUtils;\n'
    for ((i = 0; i < 500; ++i)); do
        printf 'function F%d(A: Integer): string;\nbegin\n  // step %d\n' $i $i
        printf "  Result := 'value ' + IntToStr(A * %d);\nend;\n\n" $i
    done
    printf 'end.\n'
} >"$home/Sample.pas"

# The process's CPU time once it has stayed the same for five seconds.
wait_until_quiet() {
    local last=-1 now quiet=0
    while ((quiet < 5)); do
        sleep 1
        now=$(awk '{print $14 + $15}' "/proc/$1/stat")
        if [[ $now == "$last" ]]; then ((++quiet)); else quiet=0; fi
        last=$now
    done
}

# A screen of its own, with a window manager that gives the IDE's window the focus.
Xvfb -displayfd 3 -screen 0 1280x900x24 3>"$home/display" >/dev/null 2>&1 &
screen=$!
until [[ -s $home/display ]]; do sleep 0.1; done
export DISPLAY=:$(<"$home/display")
openbox >/dev/null 2>&1 &
manager=$!
trap 'kill $manager $screen; rm -rf "$home"' EXIT

# As a user does once the file is open: a letter and Ctrl+S until the file is saved (keys sent before the window has
# the focus are lost), then a few more letters.
type_as_a_user() {
    local size tries=0
    size=$(stat -c %s "$home/Sample.pas")
    until xdotool search --name Sample >/dev/null 2>&1; do sleep 0.5; done
    until (($(stat -c %s "$home/Sample.pas") > size)); do
        ((++tries <= 30)) || { echo "The IDE did not save the file." >&2 && exit 1; }
        xdotool key z ctrl+s
        sleep 2
    done
    for ((i = 0; i < 5; ++i)); do
        xdotool key z
        sleep 0.5
    done
}

cp "$home/Sample.pas" "$home/Sample.original"
for run in warm recorded again; do
    rm -rf "$home/.local/share/Olvanta/recovery"
    cp "$home/Sample.original" "$home/Sample.pas"
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$home" \
        valgrind --tool=callgrind --demangle=no --callgrind-out-file="$home/$run.out" "$build/bin/orvo" -NS "$home/Sample.pas" >"$home/$run.log" 2>&1 &
    ide=$!
    type_as_a_user
    wait_until_quiet $ide
    [[ $run != warm ]] && callgrind_control -d $ide >/dev/null 2>&1
    kill $ide
    wait $ide || true
done

# "ob=(n) file" names the library of the "fn=(n) name" lines that follow. A number is given its name where it first
# appears, which may be as a callee (cob=, cfn=); later lines give the number alone.
cat "$home"/recorded.out* "$home"/again.out* | awk '
    match($0, /^c?(ob|fn)=\([0-9]+\)/) {
        callee = substr($0, 1, 1) == "c"; kind = substr($0, 1 + callee, 2)
        id = substr($0, 4 + callee, RLENGTH - 3 - callee); rest = substr($0, RLENGTH + 2)
        if (rest != "") { if (kind == "ob") objects[id] = rest; else names[id] = rest }
        if (callee) next
        if (kind == "ob") object = objects[id]
        else if (object ~ /\/(liborvo-[^\/]*\.so|[^\/]*\.qpl)$/) print names[id]
    }' | grep -E '^[A-Za-z_][A-Za-z0-9_.$]*$' | sort -u >"$root/cmake/startup-functions.txt"
echo "$(wc -l <"$root/cmake/startup-functions.txt") functions in cmake/startup-functions.txt"
