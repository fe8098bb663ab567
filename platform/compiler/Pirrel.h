#pragma once

#include "compiler/Callbacks.h"

/// The resource compiler. A script has "name type "file"" for icons, cursors, bitmaps, fonts and any other type, data
/// between BEGIN and END in place of the file, STRINGTABLE and LANGUAGE; and #include, #define of a name, #undef,
/// #ifdef, #ifndef, #else and #endif.
namespace ormic {

/// The callbacks must outlive all compiles.
void RcInitialize(const TCallbacks& callbacks);

/// Makes a ".res" file of a script. The options are "-i<directory>", "-d<name>[=<value>]" and "-c<code page>". An error
/// is a message to the host, and leaves the output as it was.
bool CompileResourceFile(const std::string& script, const std::string& output, std::string_view options = {});

}  // namespace ormic
