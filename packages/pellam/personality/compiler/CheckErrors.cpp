/*
 * Turns two kinds of build error into an offer to repair the project: an undeclared identifier
 * that is the name of a form in the project, and a required package that has a successor.
 * CheckErrors copies the errors on the main thread, cuts the quoted name out of their texts and
 * hands it to CheckUsesList or CheckPackage, which change the project only after a Yes. The texts
 * are matched literally, so the prefixes used here must stay as the compiler words its messages.
 */
#include "pellam/personality/compiler/CheckErrors.h"

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/source-model/PasMgr.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

// The arguments in order: the form of the module with the error, the form that it refers to, and
// that form's unit.
constexpr char sAddUnit[] =
    "Form '%s' references form '%s' declared in unit '%s' which is not in your USES list. Do you wish to add it?";
constexpr char sConvertPackages[] =
    "The runtime packages referenced by this project appear to include old packages. Would you like to convert the "
    "runtime packages list to reference new packages?";

struct TError {
    std::string Text, FileName;
};

/// A copy, since the lines may change while a question is shown.
std::vector<TError> BuildErrors() {
    std::vector<TError> errors;
    for (const auto& line : LineBufferList().BuildGroup().GetLines())
        if (const auto* message = dynamic_cast<const TCompilerMsgLine*>(&*line);
            message && message->Kind() == TMsgKind::Error)
            errors.push_back({message->Message(), message->GetFileName()});
    return errors;
}

/// What stands between the prefix and the next quote, or nothing.
std::string QuotedAfter(const std::string& text, std::string_view prefix) {
    // With "Undeclared identifier: 'Form2'" the prefix is 24 characters long, so start is 24, end
    // is 29 and the result is "Form2". Where the prefix is missing, start has wrapped round and
    // means nothing, which is why end is then npos without a search.
    const size_t found = text.find(prefix);
    const size_t start = found + prefix.size();
    const size_t end = found == text.npos ? text.npos : text.find('\'', start);
    return end == text.npos ? std::string() : text.substr(start, end - start);
}

// No, Cancel and closing the question come to the same: this one repair is left out, and
// CheckErrors goes on to the next.
bool Ask(std::string_view question) {
    return MessageDlg(question, TMsgDlgType::Information, Yes | No | Cancel) == Yes;
}

void CheckUsesList(IProject& project, const std::string& formName, const std::string& fileName) {
    TDocModule* module = FindDocModule(fileName);
    // Any undeclared identifier arrives here. Only one that the project lists as a form yields an
    // entry, so ordinary misspellings end without a question.
    const TUsesEntry* entry = project.FindUsesEntry(formName, TUsesNameType::Form);
    if (!module || !entry || !Supports<IFormModule>(module->GetModuleIntf()))
        return;
    const std::string unitName = entry->ModuleName();
    const auto updater = Supports<IModuleUpdater>(module->GetModuleIntf());
    // The question stands last in the condition, so nobody is asked about a unit that is the file
    // itself or is imported already.
    if (updater && !SameText(unitName, ExtractModuleName(fileName)) && !updater->Imports(unitName) &&
        Ask(Format(sAddUnit, module->GetFormName(), formName, unitName)))
        updater->ImportUnit(unitName, false);
}

// Empty both for a package without a successor and where there is no upgrade table; callers take
// either as nothing to replace.
std::string SuccessorOf(std::string_view package) {
    return PackageUpgrade ? PackageUpgrade->ReadString("Packages", package, "") : std::string();
}

void CheckPackage(ICustomProject& project, const std::string& package) {
    // The package in the error only decides whether to ask. After a Yes the whole runtime package
    // list is upgraded, not just that one entry.
    if (package.empty() || SameText(project.GetPersonality(), sDotNetPersonality) || SuccessorOf(package).empty() ||
        !Ask(sConvertPackages))
        return;
    const std::string packages = UpgradedPackageList(project.GetOptions()->GetOption("Packages").AsString());
    if (packages.empty())
        return;
    if (const auto compiler = Compiler(project.GetPersonality(), project.GetCurrentPlatform()))
        compiler->ClearPackageCache();
    project.GetOptions()->SetOption("Packages", packages);
    project.Modified();
}

}  // namespace

std::string UpgradedPackageList(std::string_view packages) {
    TStrings names = SplitList(packages);
    // The lookup goes by the bare module name, and an entry without a successor stays as it was
    // written. If only A has a successor, C, then "A;B" becomes "C;B".
    for (auto& name : names)
        if (const std::string successor = SuccessorOf(ExtractModuleName(name)); !successor.empty())
            name = successor;
    return Join(names, ";");
}

void CheckErrors(const Ref<ICustomProject>& project) {
    Synchronize([&] {
        const auto source = Supports<IProject>(project);
        const std::vector<TError> errors = BuildErrors();
        if (!source || errors.empty())
            return;
        // Each use of a form is an error of its own, and one question is enough.
        TTextSet asked;
        for (const auto& [text, fileName] : errors)
            if (const std::string name = QuotedAfter(text, "Undeclared identifier: '");
                !name.empty() && asked.insert(JoinPath(fileName, name)).second)
                CheckUsesList(*source, name, fileName);
        // Only the first error is looked at for a package. The return above makes front() valid,
        // and a text without the prefix gives an empty name, which CheckPackage ignores.
        CheckPackage(*project, QuotedAfter(errors.front().Text, "Required package '"));
    });
}

}  // namespace pellam
