#pragma once

#include <map>
#include <set>
#include <string>

#include "compiler/CompResult.h"

/// Programs and libraries, as the linker leaves them.
namespace ormic {

/// Makes the debug information name the real directories for those of any stage. No byte moves.
void NameRealDirectories(std::string& image);

/// Fills in the sizes of code and data.
void ReadSizes(const std::string& fileName, TCompResult& result);

/// The lines that have code, by source file. Empty without debug information.
using TLineTable = std::map<std::string, std::set<int>>;
TLineTable ReadLineTable(const std::string& fileName);

}  // namespace ormic
