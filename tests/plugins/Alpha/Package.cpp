/*
 * Declares a package of two units whose callbacks leave trace lines; Second has only its last
 * callback.
 */
#include "base/Packages.h"
#include "tests/plugins/Trace.h"

constexpr TUnit Units[] = {
    {"First", [] { Trace("+Alpha"); }, [] { Trace("-Alpha"); }, [] { Trace("First"); }},
    {"Second", nullptr, nullptr, [] { Trace("Second"); }},
};

LINTERA_PACKAGE(Units, "Description=The first\nSymbols=AlphaSyms\nContains=Linked,16\nContains=Weak,20\n")
