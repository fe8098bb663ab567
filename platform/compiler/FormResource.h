#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

/// Form files as resources: what the resource tool does for fpc when a unit says {$R *.sfm}.
namespace ormic {

/// Whether the bytes are a form, binary or text, rather than a resource script.
bool IsFormFile(std::string_view bytes);
/// Whether the file's extension is a form file's, so that it must hold a form whatever its bytes are.
bool HasFormExtension(std::string_view fileName);

/// A form file as a ".res" file with one RCDATA resource: the binary form, named after its class in upper case.
/// Throws EFormError for a damaged form, and for bytes that are no form at all.
std::string FormResFile(std::string_view formFile);

/// What the resource tool was asked for, in the arguments that fpc gives a resource compiler:
/// "--include DIR -O res -D FPC -o OUTPUT INPUT".
struct TResourceRequest {
    TStrings Inputs, IncludeDirs, Defines;
    std::string Output;
};

/// Throws EConvertError for an argument that it does not know or that lacks its value.
TResourceRequest ParseResourceArguments(const TStrings& arguments);

/// The command that compiles the resource scripts of the request with fpc's own tool.
TStrings ScriptCompilerCommand(const TResourceRequest& request);

}  // namespace ormic
