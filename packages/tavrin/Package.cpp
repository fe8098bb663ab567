#include "base/Packages.h"

namespace tavrin {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    // services
    {"AppStrs"},

    // workbench

    // projects

    // project-manager

    // build

    // debugger

    // editor-core

    // editor

    // insight

    // repository

    // The start-up registration comes last: it loads the other packages.
};

}  // namespace
}  // namespace tavrin

LINTERA_PACKAGE(tavrin::Units, "Description=Lintera core\n")
