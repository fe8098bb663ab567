#!/bin/bash
# Writes the linker's dynamic list of a library: the weak data that its objects define.
#
#   cmake/weak-data-list.sh LIST OBJECT...
#
# Our libraries bind their own symbols within themselves, which spares the loader a lookup for each reference from a
# vtable or a typeinfo to its own library. Weak data is the exception: an inline variable, a static of an inline
# function or template and its guard are defined in every library that uses them, and must stay one object in the
# process, so the loader still binds them to their first definition.
set -euo pipefail
list=$1 && shift
{
    echo "{"
    nm --defined-only --format=posix "$@" | awk '$2 == "V" || $2 == "u" { print "  " $1 ";" }' | sort -u
    echo "};"
} >"$list.new"
mv "$list.new" "$list"
