#pragma once

#include <string>
#include <string_view>

#include "edit-engine/Types.h"

namespace qvreditu {

struct TTranslation {
    std::string Pattern;
    TSearchResult Error = SearchOk;
};

/// Turns an expression in the editor's dialect, which TSearchPattern describes, into one for TRegex.
TTranslation TranslateExpression(std::string_view expression);

/// Takes what follows a "\" off the text, which is not empty, and answers the character that it stands for.
char32_t TakeEscapedChar(std::string_view& text);

}  // namespace qvreditu
