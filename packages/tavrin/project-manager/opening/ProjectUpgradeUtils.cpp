#include "tavrin/project-manager/opening/ProjectUpgradeUtils.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Messages.h"
#include "plugin-api/Services.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {

namespace {

void AddUpgradeMessage(const std::string& text, bool isTitle = false) {
    auto messages = Service<IOTAMessageServices>();
    if (isTitle)
        messages->AddTitleMessage(text);
    else
        messages->AddToolMessage({.MessageStr = text, .LineNumber = -1, .ColumnNumber = -1});
    messages->ShowMessageView();
}

}  // namespace

void AddUpgradeMessageProjectTitle(std::string_view projectName) {
    AddUpgradeMessage(Format("Upgrading project %0:s", projectName), true);
}

void AddUpgradedMessageReplaceAssemblyReference(std::string_view oldReference, std::string_view newReference) {
    AddUpgradeMessage(Format(R"(Replaced assembly reference "%0:s" with "%1:s")", oldReference, newReference));
}

void AddUpgradedMessagePersonalityVersionNumber(std::string_view oldNumber, std::string_view newNumber) {
    AddUpgradeMessage(Format(R"(Updated personality version number "%0:s" to "%1:s")", oldNumber, newNumber));
}

void AddUpgradeMessageRemoveSearchPath(std::string_view directory) {
    AddUpgradeMessage(Format(R"(Removed directory "%s" from project search path)", directory));
}

bool RemoveDirectoryFromPathsString(std::string_view directory, std::string& paths) {
    auto plain = [](std::string_view path) { return IncludeTrailingPathDelimiter(NativePath(path)); };
    TStrings entries = Split(paths, ";");
    const size_t removed = std::erase_if(entries, [&](const std::string& entry) {
        return SameFileName(plain(ExpandRootMacro(TrimView(entry))), plain(directory));
    });
    paths = Join(entries, ";");
    return removed > 0;
}

}  // namespace tavrin
