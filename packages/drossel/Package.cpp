#include "base/Packages.h"
#include "drossel/cpu/AdrBP.h"
#include "drossel/cpu/DataBP.h"
#include "drossel/cpu/VornDebugCmds.h"
#include "drossel/engine/ConsoleView.h"
#include "drossel/engine/DebugFindFile.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/options/DebuggerLanguageExceptOptions.h"
#include "drossel/options/VornDebuggerOptions.h"

namespace drossel {
namespace {

void InitVorn() {
    // Whoever wants the kernel loaded before the first debugger asks for it with FORCE_VORN_LOAD.
    vorn::TDebugKernel::PreloadIfForced();
}

void DoneVorn() {
    vorn::TDebugKernel::DropPreloaded();
}

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {"Vorn", InitVorn, DoneVorn},
    {"DebugFindFile", InitDebugFindFile, DoneDebugFindFile},
    {"ConsoleView", InitConsoleView, DoneConsoleView},
    {"AdrBP", InitAdrBP, DoneAdrBP},
    {"DataBP", InitDataBP, DoneDataBP},
    {"VornDebuggerOptions", InitVornDebuggerOptions, DoneVornDebuggerOptions},
    {"DebuggerLanguageExceptOptions", InitDebuggerLanguageExceptOptions, DoneDebuggerLanguageExceptOptions},
    {"VornDebugCmds", InitVornDebugCmds, DoneVornDebugCmds},
};

}  // namespace
}  // namespace drossel

LINTERA_PACKAGE(drossel::Units, "Description=Lintera debugger engine\nRequires=Tavrin\n")
