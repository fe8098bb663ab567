/*
 * Narrows the installed script engines to those offered for pages, reading the installed list at
 * each call.
 */
#include "quenmar/ActiveScriptCat.h"

#include <algorithm>

#include "quenmar/DbgSiteAS.h"

namespace quenmar {

bool PassesLanguageFilter(std::string_view programId) {
    constexpr std::string_view encode = ".Encode";
    // The suffix has seven characters, so the test for eight demands a name before it: "A.Encode"
    // is refused, a bare ".Encode" is not.
    if (programId.size() >= 8 && programId.ends_with(encode))
        return false;
    if (programId.size() >= 3 && SameText(programId.substr(0, 3), "XML"))
        return false;
    return !ContainsText(programId, "SIGNED");
}

TStrings ScriptLanguages() {
    TStrings languages;
    for (const auto& language : InstalledScriptEngines())
        if (PassesLanguageFilter(language))
            languages.push_back(language);
    std::ranges::sort(languages, [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return languages;
}

}  // namespace quenmar
