#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/ModalResult.h"

namespace drossel {

/// Asks the user where a source file lies that the debugger cannot find. On OK, path holds the file (an existing
/// one) and addToPath whether its directory goes on the debug source path; otherwise both stay as they were.
TModalResult GetSourceFileLocation(std::string_view fileName, std::string& path, bool& addToPath);

/// The filters of the dialog's Browse button: the source-file filter of the file's personality (or else the current
/// one) first, then those of the other personalities once each, then every file.
std::string SourceFileFilters(std::string_view fileName);

/// Makes the debugger ask through that dialog.
void InitDebugFindFile();
void DoneDebugFindFile();

}  // namespace drossel
