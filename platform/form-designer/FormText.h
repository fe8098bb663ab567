#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

/// Components as form text, the way the clipboard holds them: the blocks "object Name: TClass ... end" of a form's
/// text, taken out of it and put into another.
namespace designer {

/// The clipboard's format for components; the same text also goes as plain text.
inline constexpr std::string_view FormComponentsFormat = "application/x-lintera-form-components";

/// A form stream as the design library reads it: binary, whether the file holds text or binary. Throws EFormError
/// for what is no form stream.
std::string BinaryStream(std::string_view stream);

/// A form's binary stream made before its designer opens it, on the thread that read its file.
struct TPreparedForm {
    std::string Binary;
    /// Whether the file holds the form as text, which is how it is saved again.
    bool IsText = true;
};

/// Keeps the form of that file for the designer that loads it next; called on the main thread by who opens it.
void PrepareForm(std::string fileName, TPreparedForm form);
/// What was kept for the file, handed out once.
std::optional<TPreparedForm> TakePreparedForm(std::string_view fileName);

/// Whether the text starts with an object block.
bool IsFormText(std::string_view text);

/// The blocks of the named objects in a form's text, each with what it holds, at the left margin; a named object
/// inside another named one goes with its container.
std::string ExtractObjects(std::string_view formText, const TStrings& names);

/// The properties written in the block of the named object itself (not of what it holds), as the lines name them
/// ("Caption", "Font.Size"); the root's block when name is the root's. Empty when the text has no such object.
TStrings WrittenProperties(std::string_view formText, std::string_view name);

struct TPastedObjects {
    std::string Text;
    /// Every object of the text after renames, containers before what they hold; the outermost in TopNames.
    TStrings Names, TopNames;
};

/// Makes blocks of the clipboard fit a form: objects are made "object" (no longer inherited), names taken in the
/// form get the next free number, events whose handler does not exist in the form's unit are dropped, and the
/// outermost objects lose their TabOrder, so that they go last in their container's tab order. Throws
/// EConvertError when the text holds no object blocks.
TPastedObjects PrepareObjects(std::string_view text, const TStrings& takenNames,
                              const std::function<bool(std::string_view method)>& methodExists);

/// The form's text with the blocks added as the last children of the object named container, or of the root when
/// it is empty. Throws EConvertError when the form has no such object.
std::string InsertObjects(std::string_view formText, std::string_view container, std::string_view blocks);

}  // namespace designer
