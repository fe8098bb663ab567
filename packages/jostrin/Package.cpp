#include "base/Packages.h"
#include "jostrin/DbgInsp.h"
#include "jostrin/VornDebugProCmd.h"

namespace jostrin {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {"DbgInsp", nullptr, DoneDbgInsp},
    {"VornDebugProCmd", nullptr, DoneDebugProCmd, IDERegisterDebugProCmd},
};

}  // namespace
}  // namespace jostrin

LINTERA_PACKAGE(jostrin::Units, "Description=Lintera debug inspector\nRequires=Drossel\n")
