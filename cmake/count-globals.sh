#!/bin/bash
# Counts how features reach each other other than through Service<I>(): global hooks and events, accessor functions
# that hand out a global hook or event, and singletons reached through a free function; and the notifiers that are
# added to another object's list by hand.
#
#   cmake/count-globals.sh [-l] [FOLDER...]     (the product's folders when left out; -l lists each one found)
#
# - A hook is a variable at namespace scope (an extern or inline one in a header) whose type is a std::function, a TEvent, a
#   function pointer, or a type that names one of them (a using or typedef of the folders searched).
# - An accessor is a free function without arguments, declared in a header, that answers a TEvent or std::function
#   by reference.
# - A singleton is a free function without arguments, declared in a header, that answers an object of a class or an
#   interface by reference (T& Name(), I& Name()), or a static Instance(). A free function starts its line, as namespaces are not indented;
#   an indented one is a class's member and reaches nothing global.
# - A notifier added by hand is a call of another object's AddNotifier outside a TNotifierSlot: its caller keeps the
#   index that RemoveNotifier needs, or never removes it. A forward, which returns the index to its own caller from an
#   AddNotifier of its own, is not counted: that caller holds it.
set -euo pipefail
cd "$(dirname "$0")/.."
list=0
[[ ${1:-} == -l ]] && { list=1; shift; }
(($# > 0)) || set -- packages platform host

# The names of types that stand for a callable or an event.
callables=$(grep -rhoP --include='*.h' \
    '^\s*(using\s+\K\w+(?=\s*=\s*(std::function\b|TEvent\b|[\w:<>*& ]+\(\s*\*))|typedef\s+[^;]*\(\s*\*\s*\K\w+(?=\s*\)))' \
    "$@" | sort -u | paste -sd'|')
hook_type="(std::function\s*<|TEvent\s*<|[\w:<>*& ]+\(\s*\*\s*\w+\s*\)|\b(${callables:-_none_})\b)"

# A hook that a header defines inline (inline std::function<void()> F;) is one as well: a variable ends at its name,
# where a function that answers a callable goes on with its parameters.
hooks=$(grep -rnP --include='*.h' "^\s*(extern|inline)\s+(const\s+)?${hook_type}" "$@" | grep -vP 'extern\s+"C"' |
    perl -ne 'my $text = $_ =~ s/^[^:]*:\d+://r; 1 while $text =~ s/<[^<>]*>//; print unless $text =~ /^\s*inline\b.*\w\s*\(/' ||
    true)
accessors=$(grep -rnP --include='*.h' '^\s*(const\s+)?(std::function|TEvent)\s*<.*>\s*&\s*\w+\s*\(\s*\)\s*;' "$@" || true)
singletons=$(grep -rnP --include='*.h' \
    '^((const\s+)?[TI]\w+(<[^;]*>)?\s*&\s*\w+\s*\(\s*\)\s*;|\s*static\s+[\w:<>]+\s*&\s*Instance\s*\(\s*\))' "$@" |
    grep -vP '\bTEvent\s*<' || true)
notifiers=$(grep -rnP --include='*.h' --include='*.cpp' -- '->AddNotifier\s*\(' "$@" | grep -v '/NotifierSlot\.h:' |
    grep -vP '^[^:]+:\d+:\s*return\b' || true)

# One hook declaration may name several variables: "extern THook OnA, OnB;". The commas that separate a type's
# template arguments or a function's parameters name none.
count_names() {
    [[ -z $1 ]] && { echo 0; return; }
    perl -lpe '1 while s/<[^<>]*>//; s/[<(].*//; s/[^,]//g' <<<"$1" | awk '{n += length($0) + 1} END {print n}'
}
show() {
    printf '%-11s %4s\n' "$1" "$2"
    ((list)) && [[ -n $3 ]] && sed 's/^/    /' <<<"$3"
    return 0
}
show hooks "$(count_names "$hooks")" "$hooks"
show accessors "$(count_names "$accessors")" "$accessors"
show singletons "$(count_names "$singletons")" "$singletons"
show notifiers "$(grep -c . <<<"$notifiers" || true)" "$notifiers"
