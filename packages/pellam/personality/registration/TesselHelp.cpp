/*
 * Turns classes and properties into help keywords and looks for the first one that the help
 * service understands. Both lookups walk the chain from the nearest class upwards and share
 * KeywordsFor for the spelling and Show for the display. Only the class lookup shows something
 * when no keyword is understood.
 */
#include "pellam/personality/registration/TesselHelp.h"

#include "plugin-api/HelpServices.h"
#include "ui/Application.h"

namespace pellam {
namespace {

/// Most qualified first.
TStrings KeywordsFor(const THelpClass& help, std::string_view member) {
    const std::string name = member.empty() ? help.Name : Concat({help.Name, ".", member});
    if (help.UnitName.empty())
        return {name};
    return {Concat({help.UnitName, ".", name}), name};
}

}  // namespace

// Relies on the caller having tested FHelp. Its true means that the keyword was handed over, not
// that a page exists.
bool TTesselHelpTraits::Show(const std::string& keyword) {
    FHelp->ShowKeywordHelp(keyword);
    return true;
}

bool TTesselHelpTraits::ShowClassHelp(const THelpClassChain& classes) {
    if (!FHelp || classes.empty())
        return false;
    const TWaitCursor wait;
    std::string tried;
    for (const auto& help : classes)
        for (const std::string& keyword : KeywordsFor(help, {})) {
            if (FHelp->UnderstandsKeyword(keyword))
                return Show(keyword);
            tried = keyword;
        }
    return Show(tried);
}

bool TTesselHelpTraits::ShowPropertyHelp(const THelpClassChain& classes, TPropHelpType, std::string_view property) {
    if (!FHelp)
        return false;
    const TWaitCursor wait;
    for (const auto& help : classes)
        for (const std::string& keyword : KeywordsFor(help, property))
            if (FHelp->UnderstandsKeyword(keyword))
                return Show(keyword);
    const std::string bare(property);
    return FHelp->UnderstandsKeyword(bare) && Show(bare);
}

}  // namespace pellam
