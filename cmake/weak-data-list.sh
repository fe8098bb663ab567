#!/bin/bash
# Writes the linker's dynamic list of a library: the weak data that its objects define.
#
#   cmake/weak-data-list.sh LIST OBJECT...
#
# Our libraries bind their own symbols within themselves, which spares the loader a lookup for each reference from a
# vtable or a typeinfo to its own library. Weak data is the exception: an inline variable, a static of an inline
# function or template and its guard are defined in every library that uses them, and must stay one object in the
# process, so the loader still binds them to their first definition. The typeinfo and vtables of templates and of
# classes without an out-of-line virtual function are weak data too, but need not be one object: a vtable is only
# read, and two typeinfo objects of one type compare equal by their names, in casts and in catching exceptions alike.
# Bound within, they spare the loader a lookup each: 2,650 of the 5,500 that Tavrin needed at each start.
set -euo pipefail
list=$1 && shift
{
    echo "{"
    nm --defined-only --format=posix "$@" | awk '($2 == "V" || $2 == "u") && $1 !~ /^_ZT[ISVCT]/ { print "  " $1 ";" }' | sort -u
    echo "};"
} >"$list.new"
mv "$list.new" "$list"
