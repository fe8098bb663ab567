#!/bin/sh
# Builds Installed.cpp as the plug-in interfaces' README tells an author to: the headers installed from the build tree
# given, its libraries, and nothing of the sources. Arguments: the C++ compiler and the build tree.
set -eu
compiler=$1 build=$2
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component plugin-sdk >/dev/null
"$compiler" -std=c++20 -shared -fPIC $(pkg-config --cflags Qt6Widgets) -I"$prefix/include/orvo" \
    "$here/Installed.cpp" -o "$prefix/Installed.so" \
    -L"$build/bin" -lorvo-plugin-api -lorvo-controls -lorvo-ui -lorvo-base $(pkg-config --libs Qt6Widgets) -Wl,-z,defs
nm -D --defined-only "$prefix/Installed.so" | grep -qw INITWIZARD0001
