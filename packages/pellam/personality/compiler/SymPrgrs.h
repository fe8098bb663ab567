#pragma once

#include <string_view>

#include "base/Streams.h"

/// Streams on the compiler's symbol files (".ssm"). While one lives, a modal window shows how far it is; after Cancel,
/// reading and writing throw EAbort. Any other file gives nothing. Main thread only.
namespace pellam {

Ref<TStream> OpenCompilerSymbols(std::string_view fileName);
Ref<TStream> CreateCompilerSymbols(std::string_view fileName);

}  // namespace pellam
