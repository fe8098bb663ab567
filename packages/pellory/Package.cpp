#include "base/Packages.h"
#include "pellory/PelloryFrame.h"

namespace pellory {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {"PelloryFrame", nullptr, DoneComponentToolbar, IDERegisterComponentToolbar},
};

}  // namespace
}  // namespace pellory

LINTERA_PACKAGE(pellory::Units, "Description=Lintera component toolbar\nRequires=Tavrin\n")
