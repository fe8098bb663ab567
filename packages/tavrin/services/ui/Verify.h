#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

/// Checks of what the user typed into an edit or a combo box. Each answers the value, or else shows an error, brings
/// the control forward with the focus, and answers nothing. A label may be a caption as it stands: "&Size:".
namespace tavrin {

enum class TVerifyMsg { IntRange, HexIntRange, HexIntRangePow2, IntGTZero, IntLTMax, IntGen, LongWord };

/// What stands before a hexadecimal number that the user sees.
inline constexpr std::string_view HexDisplayPrefix = "$";

std::optional<int> VerifyIntInEdit(QWidget* control, int min, int max, std::string_view label,
                                   TVerifyMsg kind = TVerifyMsg::IntRange);
/// As above, for a text that stands for the control's own, such as the value of an expression.
std::optional<int> VerifyIntText(std::string_view text, QWidget* control, int min, int max, std::string_view label,
                                 TVerifyMsg kind);

/// Takes any 64-bit integer, and answers its low 32 bits.
std::optional<uint32_t> VerifyLongWordInEdit(QWidget* control, std::string_view label);
/// Answers the text trimmed.
std::optional<std::string> VerifyNonBlankEdit(QWidget* control, std::string_view label);
/// Whether the text can be a part of a program's file name.
bool VerifyAppPart(QWidget* control);
bool VerifyANSI(QWidget* control);

}  // namespace tavrin
