#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"
#include "debug-interface/Kernel.h"

namespace drossel {

/// What starts a program: the values of a project's run parameters, of the load dialog or of a command line.
struct TRunStart {
    std::string ExeName, Params, Launcher, Dir, SourcePath;
    vorn::VornEnvBlock Env;
    vorn::THostId Host = vorn::LocalHost;
    std::string SymbolSearchPath;
    bool LoadAllSymbols = true, LoadUnspecifiedSymbols = false;
    TStrings SymbolTables;
};

/// A program name as the user typed it: quotes go, and a relative name is taken from the base directory.
std::string ResolveProgram(std::string_view name, std::string_view baseDir = {});

}  // namespace drossel
