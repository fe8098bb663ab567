#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tavrin::tools {

struct TCompiledCommandMap {
    std::string Image;
    std::set<std::string> Names;
};

/// The source has a section for each TIDECmdProc, and in it "command=argument".
TCompiledCommandMap CompileCommandMap(std::string_view source);

}  // namespace tavrin::tools
