/*
 * Checks text typed by the user and either answers the value or refuses it. The integer checks
 * parse the text, test it with Passes and word the error with FormatVerifyMsg, both chosen by the
 * same TVerifyMsg. Refusals go through Refuse, which moves the focus and shows the message.
 */
#include "tavrin/services/ui/Verify.h"

#include <bit>

#include "base/Format.h"
#include "tavrin/services/utils/StringUtils.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using enum TVerifyMsg;

// Both bounds are included in the range kinds. IntGTZero ignores both bounds, IntLTMax ignores
// `min`, and the remaining kinds accept any int. A new kind needs a case here and in
// FormatVerifyMsg, or it falls to the defaults.
bool Passes(int value, int min, int max, TVerifyMsg kind) {
    const bool inRange = min <= value && value <= max;
    switch (kind) {
        case IntRange:
        case HexIntRange: return inRange;
        // Zero has no bit set and is refused even when the range includes it; 64 passes, 96 does
        // not.
        case HexIntRangePow2: return inRange && std::has_single_bit(static_cast<uint32_t>(value));
        case IntGTZero: return value > 0;
        case IntLTMax: return value < max;
        default: return true;
    }
}

std::string FormatVerifyMsg(int min, int max, std::string_view label, TVerifyMsg kind) {
    const std::string name = LabelDisplayName(label);
    switch (kind) {
        case IntRange: return Format("%s must be an integer between %d and %d", name, min, max);
        case HexIntRange:
            // The indexed arguments count from 0: %1:s repeats the prefix and %3:x takes `max`.
            // For "Size" with 16 and 256 the text ends in "between $10 and $100".
            return Format("%s must be an integer between %s%x and %1:s%3:x", name, HexDisplayPrefix, min, max);
        case HexIntRangePow2: return FormatVerifyMsg(min, max, label, HexIntRange) + " and a power of 2";
        case IntGTZero: return Format("%s must be an integer greater than 0", name);
        case IntLTMax: return Format("%s must be an integer less than %d", name, max);
        case LongWord: return Format("%s must be an unsigned integer", name);
        default: return Format("%s must be an integer", name);
    }
}

// Returning nullopt lets a caller with any optional result refuse in one statement; the callers
// that answer bool drop it.
std::nullopt_t Refuse(QWidget* control, std::string_view message) {
    FocusControl(control);
    ShowError(message);
    return std::nullopt;
}

}  // namespace

std::optional<int> VerifyIntInEdit(QWidget* control, int min, int max, std::string_view label, TVerifyMsg kind) {
    return VerifyIntText(Text(control), control, min, max, label, kind);
}

std::optional<int> VerifyIntText(std::string_view text, QWidget* control, int min, int max, std::string_view label,
                                 TVerifyMsg kind) {
    // Text that is no integer and a value outside the limits get the same message. The control is
    // used only for the refusal.
    if (auto value = TryStrToInt(text); value && Passes(*value, min, max, kind))
        return value;
    return Refuse(control, FormatVerifyMsg(min, max, label, kind));
}

std::optional<uint32_t> VerifyLongWordInEdit(QWidget* control, std::string_view label) {
    if (auto value = TryStrToInt64(Text(control)))
        return static_cast<uint32_t>(*value);
    // The message for LongWord uses no bounds, so the zeros are only placeholders.
    return Refuse(control, FormatVerifyMsg(0, 0, label, LongWord));
}

std::optional<std::string> VerifyNonBlankEdit(QWidget* control, std::string_view label) {
    if (std::string text = Trim(Text(control)); !text.empty())
        return text;
    return Refuse(control, Format("%s cannot be blank", LabelDisplayName(label)));
}

bool VerifyAppPart(QWidget* control) {
    // An empty text passes, so a name that is required needs VerifyNonBlankEdit as well.
    if (Text(control).find_first_of(R"(<>:"|?*\/)") == std::string::npos)
        return true;
    Refuse(control, Format("Name cannot contain any of the following characters:\r\n%s", R"(< > : " | ? * \ /)"));
    return false;
}

bool VerifyANSI(QWidget* control) {
    if (!ContainsNonANSIChars(Text(control)))
        return true;
    Refuse(control, "Name must only contain ANSI characters");
    return false;
}

}  // namespace tavrin
