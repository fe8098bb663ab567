#include "quenmar/ActiveScriptCat.h"

#include <algorithm>
#include <memory>

#include "quenmar/DbgSiteAS.h"

namespace quenmar {
namespace {

std::unique_ptr<TStrings> Languages;

}  // namespace

bool PassesLanguageFilter(std::string_view programId) {
    constexpr std::string_view encode = ".Encode";
    if (programId.size() >= 8 && programId.ends_with(encode))
        return false;
    if (programId.size() >= 3 && SameText(programId.substr(0, 3), "XML"))
        return false;
    return !ContainsText(programId, "SIGNED");
}

const TStrings& ScriptLanguages() {
    if (!Languages) {
        Languages = std::make_unique<TStrings>();
        for (const auto& language : InstalledScriptEngines())
            if (PassesLanguageFilter(language))
                Languages->push_back(language);
        std::ranges::sort(*Languages, [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    }
    return *Languages;
}

void DoneScriptLanguages() { Languages.reset(); }

}  // namespace quenmar
