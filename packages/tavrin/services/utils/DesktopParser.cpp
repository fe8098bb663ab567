#include "tavrin/services/utils/DesktopParser.h"

#include "base/Errors.h"
#include "base/Text.h"

namespace tavrin {

std::string_view TDesktopParser::SkipWhite() {
    FPosition = std::min(FText.find_first_not_of(" ,", FPosition), FText.size());
    return std::string_view(FText).substr(FPosition);
}

std::string TDesktopParser::GetString() {
    std::string_view rest = SkipWhite();
    if (!rest.starts_with('\''))
        throw EConvertError("A quoted text is missing in a desktop value");
    std::string text = ExtractQuotedStr(rest);
    FPosition = FText.size() - rest.size();
    return text;
}

int TDesktopParser::GetInteger() {
    const std::string_view rest = SkipWhite();
    const std::string_view field = rest.substr(0, rest.find(','));
    FPosition += field.size();
    return StrToIntDef(field, 0);
}

}  // namespace tavrin
