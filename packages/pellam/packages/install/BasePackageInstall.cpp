/*
 * Hosts the package pages in dialogs and puts the chosen units into the chosen package. The base
 * dialog makes its pages from class names and forwards questions about files, paths and packages
 * to the active one; derived dialogs override PageChanged to carry entries from one page to the
 * other. AddUnitToPackage drives the whole run: stop a background compile, show the dialog, store
 * the search path, then add the units. InitBasePackageInstall has to run before a dialog is made,
 * since it registers the page classes.
 */
#include "pellam/packages/install/BasePackageInstall.h"

#include <QCheckBox>
#include <QPushButton>
#include <ranges>

#include "base/Paths.h"
#include "base/Scope.h"
#include "controls/PropertySheets.h"
#include "pellam/packages/install/CompInstallTools.h"
#include "pellam/packages/install/PackageInstallPages.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Personalities.h"
#include "tavrin/project-manager/browsing/PakUtil.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/Layout.h"

namespace pellam {
namespace {

using tavrin::ICustomProject;
using tavrin::TDocModule;

// The personalities whose library path SetSearchPath writes.
constexpr const char* SearchPathPersonalities[] = {sSarvikPersonality, sDotNetPersonality};

}  // namespace

TBasePackageInstallDlg::TBasePackageInstallDlg(std::string_view caption, std::initializer_list<const char*> pages)
    : TDialog(caption), PropSheets(new TPropertySheetControl),
      NewProjectGroup(CheckBox("NewProjectGroup", "&Create new Project Group")) {
    PropSheets->setObjectName("PropSheets");
    for (const char* page : pages)
        PropSheets->Add(page);
    NewProjectGroup->hide();
    SetBody(Column{Stretch(PropSheets), NewProjectGroup, Buttons(Ok | Cancel | Help)});
    if (!tavrin::MainProjectGroup().HasProjectGroup()) {
        NewProjectGroup->setChecked(true);
        NewProjectGroup->setEnabled(false);
    }
    const auto followHelp = [this] {
        if (TPackageAddBasePage* page = ActivePage())
            SetHelpContext(this, page->HelpContext);
    };
    // OnChange reports later page changes only, so the help context of the first page is set by
    // hand. The handler below keeps its own copy of followHelp, which is local to this
    // constructor.
    followHelp();
    PropSheets->OnChange.Add(this, [this, followHelp] {
        followHelp();
        PageChanged();
    });
    // Lets the active page object to OK. The page receives the message through Dispatch and can
    // clear Valid, and EAbort then breaks off the acceptance. Without an active page the message
    // keeps its initial value.
    OnAccept([this] {
        TPackageAddBasePage* page = ActivePage();
        TAcceptMessage accept;
        if (page)
            page->Dispatch(accept);
        if (!accept.Valid)
            throw EAbort();
    });
}

TPackageAddBasePage* TBasePackageInstallDlg::ActivePage() const {
    return dynamic_cast<TPackageAddBasePage*>(PropSheets->ActivePage());
}

Ref<ICustomProject> TBasePackageInstallDlg::GetProject(bool& created) {
    // Only pages derived from TBaseNewPackagePage supply a project. For other pages the result is
    // null and created is left untouched.
    auto* page = dynamic_cast<TBaseNewPackagePage*>(PropSheets->ActivePage());
    return page ? page->GetProject(created) : nullptr;
}

TStrings TBasePackageInstallDlg::GetResultFiles() {
    TPackageAddBasePage* page = ActivePage();
    return page ? page->GetResultFiles() : TStrings{};
}

std::string TBasePackageInstallDlg::GetResultFileName() {
    TPackageAddBasePage* page = ActivePage();
    return page ? page->GetResultFileName() : std::string();
}

std::string TBasePackageInstallDlg::GetResultSearchPath() {
    TPackageAddBasePage* page = ActivePage();
    return page ? page->GetResultSearchPath() : std::string();
}

std::string TBasePackageInstallDlg::GetPackageName() {
    auto* page = dynamic_cast<TBaseNewPackagePage*>(PropSheets->ActivePage());
    return page ? page->GetPackageName() : std::string();
}

void TBasePackageInstallDlg::SetResultFileName(std::string_view name) {
    // Every package page gets the name, not just the active one, so it is there whichever page the
    // user turns to.
    for (TPropertySheet* sheet : PropSheets->Sheets())
        if (auto* page = dynamic_cast<TPackageAddBasePage*>(sheet))
            page->SetResultFileName(name);
}

void TBasePackageInstallDlg::SetValidatePathEvent(tavrin::TValidatePathEvent event) {
    PropSheets->Broadcast(TSetValidatePathMessage(std::move(event)));
}

std::string TBasePackageInstallDlg::Validate() {
    TComponentValidationMessage message;
    // The message is handed over as a named object because the pages write their finding into it;
    // Result is read once the broadcast is over.
    PropSheets->Broadcast(message);
    return message.Result;
}

std::string TBasePackageInstallDlg::GetSearchPath() {
    return PascalLibraryPath();
}

void TBasePackageInstallDlg::SetSearchPath(std::string_view path) {
    // An unchanged path ends here, so the options are not written needlessly.
    if (SameFileName(path, GetSearchPath()))
        return;
    for (const char* personality : SearchPathPersonalities)
        if (const auto options = tavrin::GetCompilerEnvOptions(personality))
            options->SetValue(tavrin::TCompilerEnvOption::LibraryPath, {}, path);
}

void TBasePackageInstallDlg::AddUnitAndEditPackage(const std::string& fileName, const TFileCallback& callback,
                                                   TAddContainsMode mode) {
    AddUnitsAndEditPackage({fileName}, callback, mode);
}

// Gets the project from the active page, shows it, drops files it already holds, passes the rest
// to callback and adds them to the package's contains list. Without a project nothing happens.
// Interfaces the project does not support come back null, and the steps that need them are
// skipped.
void TBasePackageInstallDlg::AddUnitsAndEditPackage(TStrings files, const TFileCallback& callback,
                                                    TAddContainsMode mode) {
    bool created = false;
    const auto project = GetProject(created);
    if (!project)
        return;
    try {
        const auto package = Supports<IPackageProject>(project);
        const auto state = package ? package->GetPackageState() : nullptr;
        const auto listed = Supports<tavrin::ICustomProjectGroupProject>(project);
        // A lambda rather than a value, because the count is needed again after the units have
        // been added. A project that lists no modules counts as 0 both times.
        const auto moduleCount = [&] { return listed ? listed->GetModuleCount() : 0; };
        const int countBefore = moduleCount();
        if (tavrin::HasAppIniFile())
            tavrin::AppIniFile().WriteString("Add to Package", "AddToPackageName", project->GetFileName());
        if (const auto module = Supports<::IOTAModule>(project))
            module->Show();
        Guarded([&] {
            TStrings held;
            for (int index = 0; index < moduleCount(); ++index)
                held.push_back(listed->GetFileName(index));
            // Filtering comes before the loop, so a unit the package already holds is neither
            // passed to callback nor added a second time.
            files = WithoutHeldUnits(std::move(files), held);
            for (const std::string& file : files)
                if (callback)
                    callback(file);
            if (state)
                state->AddContainsList(files, mode);
        });
        // The offer depends on a real change: a package of 3 modules given one unit it already
        // holds still counts 3, and nothing is asked. With one new unit it counts 4 and the user
        // is prompted.
        if (package && moduleCount() != countBefore)
            package->PromptCompleteComponentInstall();
    } catch (...) {
        // A project made during this run is closed again when a step fails, while one that existed
        // before stays open. The original exception then goes on to the caller.
        if (created)
            if (const auto module = Supports<::IOTAModule>(project))
                Guarded([&] { module->CloseModule(true); });
        throw;
    }
}

// Install Component

TInstallComponentDlg::TInstallComponentDlg()
    : TBasePackageInstallDlg("Install Component", {"TAddUnitToExistingPackagePage", "TAddUnitToNewPackagePage"}) {
    // Proposes a unit to install: the first open .pas or .scu module that is not a project and not
    // listed in the active project. The pages exist by now, made by the base constructor, so
    // SetResultFileName reaches both. If no module qualifies, the pages keep their own file names.
    const TStrings extensions = {".pas", ".scu"};
    const TDocModule* activeProject = tavrin::ActiveProjectModule();
    for (TDocModule* module : tavrin::ModuleList()) {
        if (module->GetIsProject())
            continue;
        const std::string name = module->GetFileName();
        if (std::ranges::none_of(extensions, [&](const auto& ext) { return SameFileName(ExtractFileExt(name), ext); }))
            continue;
        // With no active project, or one that lists no modules, project is null and the first
        // matching unit is taken.
        const auto project = activeProject ? Supports<tavrin::ICustomProjectGroupProject>(const_cast<TDocModule*>(activeProject)) : nullptr;
        const bool inProject = project && std::ranges::any_of(std::views::iota(0, project->GetModuleCount()), [&](int i) {
                                   return project->GetFileName(i) == name;
                               });
        if (!inProject) {
            SetResultFileName(name);
            break;
        }
    }
}

// Carries the entries from the page being left to the page now shown, so a unit and search path
// typed on one are not lost on the other. The package name goes only from the existing-package
// page to the new one, as its default. If either page is missing or of another type, nothing is
// copied.
void TInstallComponentDlg::PageChanged() {
    const auto sheets = PropSheets->Sheets();
    auto* existing = sheets.size() > 0 ? dynamic_cast<TAddUnitToExistingPackagePage*>(sheets[0]) : nullptr;
    auto* fresh = sheets.size() > 1 ? dynamic_cast<TAddUnitToNewPackagePage*>(sheets[1]) : nullptr;
    if (!existing || !fresh)
        return;
    if (PropSheets->ActivePage() == existing) {
        existing->SetResultSearchPath(fresh->GetResultSearchPath());
        existing->SetResultFileName(fresh->GetResultFileName());
    } else if (PropSheets->ActivePage() == fresh) {
        fresh->SetDefaultPackageName(existing->GetPackageName());
        fresh->SetResultSearchPath(existing->GetResultSearchPath());
        fresh->SetResultFileName(existing->GetResultFileName());
    }
}

// Add to package

TAddToPackageDlg::TAddToPackageDlg() : TBasePackageInstallDlg("Install", {"TExistingPackagePage", "TNewPackagePage"}) {}

// Copies in one direction only: turning to the new-package page offers the name from the
// existing-package page as its default.
void TAddToPackageDlg::PageChanged() {
    const auto sheets = PropSheets->Sheets();
    if (sheets.size() > 1 && PropSheets->ActivePage() == sheets[1])
        if (auto* fresh = dynamic_cast<TNewPackagePage*>(sheets[1]))
            if (auto* existing = dynamic_cast<TExistingPackagePage*>(sheets[0]))
                fresh->SetDefaultPackageName(existing->GetPackageName());
}

TNewPackageDialog::TNewPackageDialog() : TBasePackageInstallDlg("New Package", {"TCreateNewPackagePage"}) {}

void AddUnitToPackage() {
    // The units go into a package that is opened or made, which no build may run beside: one in the background is
    // stopped first, if the user agrees, and the dialog shows once its thread has ended, while the window goes on.
    if (tavrin::GetBackgroundCompileActive()) {
        // Only the address of this static is passed on; it is the same at every call.
        // AddUnitToPackage names itself as the continuation, so the work starts again from the top
        // and nothing done here needs to be kept.
        static const bool waiter = false;
        return tavrin::CancelBackgroundCompileThen(AddUnitToPackage, &waiter, true);
    }
    TInstallComponentDlg dialog;
    const auto services = PersonalityServices();
    const std::string personality = services ? services->GetCurrentPersonality() : std::string();
    if (services)
        services->SetCurrentPersonality(sSarvikPersonality);
    // Puts the former personality back on every way out: cancel, success or exception. Being
    // declared after dialog, it runs before the dialog is destroyed.
    TFinally restore([&] {
        if (services && !personality.empty())
            Guarded([&] { services->SetCurrentPersonality(personality); });
    });
    if (!dialog.Execute())
        return;
    TBasePackageInstallDlg::SetSearchPath(dialog.GetResultSearchPath());
    dialog.AddUnitsAndEditPackage(
        dialog.GetResultFiles(), [](const std::string& file) { tavrin::CallDefaultOpenProc(file, true); },
        TAddContainsMode::AddUnitsAndUsedPackages);
}

void InitBasePackageInstall() {
    RegisterPackageInstallPages();
    // A default package that is already set is kept.
    if (tavrin::DefaultUserPackage.empty())
        tavrin::DefaultUserPackage = DefaultUserPackageFile();
}

void DoneBasePackageInstall() {
    UnregisterPackageInstallPages();
}

}  // namespace pellam
