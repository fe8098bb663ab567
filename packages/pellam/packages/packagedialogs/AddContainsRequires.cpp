/*
 * Builds the modal dialog whose tabs each add something to a package, and applies the outcome to
 * that package. The constructor turns class names into pages, SetPackagePaths feeds those pages,
 * and the getters forward to whichever page is active. AddToPackage runs the whole sequence: paths
 * go in, the dialog is shown, and on OK the search path and files go to the package state. The
 * results live in the pages, so they have to be read before the dialog is destroyed.
 */
#include "pellam/packages/packagedialogs/AddContainsRequires.h"

#include "controls/PropertySheets.h"
#include "pellam/packages/packagedialogs/PackageAddPages.h"
#include "base/Paths.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/PackageState.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Components.h"
#include "ui/Layout.h"

namespace pellam {
namespace {

// These strings are lookup keys. The unit and requires names must equal the ones that
// InitPackageAddPages registers, or the tab is silently missing.
constexpr char UnitPage[] = "TPackageAddUnitFilePage";
constexpr char ComponentPage[] = "TPackageCompExpertPage";
// Imports controls of another component model, which has no page here.
constexpr char ImportPage[] = "TPackageOleControlInst";
constexpr char RequiresPage[] = "TPackageAddRequiresPage";

/// The page is only ever of a class that adds something to a package.
TPackageAddBasePage* AddPageOf(TPropertySheet* sheet) {
    return dynamic_cast<TPackageAddBasePage*>(sheet);
}

/// A package is required by its symbol file, which its source does not have until it is built.
TStrings RequiredFiles(TStrings packages, const TPackageState& state) {
    // A project that does not offer ICustomProject gives an empty platform name.
    const auto project = Supports<ICustomProject>(state.Project());
    const std::string importExt =
        FileExtension(TOTAFileType::PackageImport, project ? project->GetCurrentPlatform() : "");
    // This changes the by-value copy, so the page's own list keeps the names as entered. Entries
    // that are not package sources keep their extension.
    for (std::string& package : packages)
        if (IsPackageSource(package))
            package = ChangeFileExt(package, importExt);
    return packages;
}

}  // namespace

TAddContainsRequiresBaseDlg::TAddContainsRequiresBaseDlg(const TStrings& pageClasses)
    : TDialog("Add"), FPropSheets(Named<TPropertySheetControl>("PropSheets")) {
    // A sheet of an unrelated class is deleted at once, and a null one is skipped.
    for (const std::string& name : pageClasses)
        if (TPropertySheet* sheet = FPropSheets->Add(name); sheet && !AddPageOf(sheet))
            delete sheet;
    auto* panel = Panel(Column{FPropSheets}, TMargins::Usual);
    panel->setObjectName("Panel1");
    SetBody(Column{Stretch(panel), Buttons(Ok | Cancel | Help)});
    resize(464, 386);
    FPropSheets->OnChange.Add(this, [this] { PropSheetsChange(); });
    // The pages were added before the handler was connected, so the first page's help context is
    // set by hand.
    PropSheetsChange();
    // The page throws what is wrong, or EAbort when the user declined a question; either keeps the dialog open.
    OnAccept([this] { ActivePage().Validate(); });
}

void TAddContainsRequiresBaseDlg::SetPackageState(TPackageState& state) {
    SetPackagePaths(state.FilePath(), state.SearchPath(), state.Project());
}

void TAddContainsRequiresBaseDlg::SetPackagePaths(const std::string& folder, const std::string& searchPath,
                                                  const Ref<IProject>& project) {
    // The project first: the unit page's director reads macros of the search path from it.
    for (TPropertySheet* sheet : FPropSheets->Sheets())
        if (TPackageAddBasePage* page = AddPageOf(sheet)) {
            page->SetProject(project);
            page->SetPaths(folder, searchPath);
        }
}

// Throws instead of returning null, so the getters and the OK handler can use the result
// unchecked. It happens, for example, when none of the class names was registered and the control
// is empty.
TPackageAddBasePage& TAddContainsRequiresBaseDlg::ActivePage() const {
    TPackageAddBasePage* page = AddPageOf(FPropSheets->ActivePage());
    if (!page)
        throw Exception("The dialog has no page that adds to a package.");
    return *page;
}

void TAddContainsRequiresBaseDlg::PropSheetsChange() {
    if (TPropertySheet* sheet = FPropSheets->ActivePage())
        SetHelpContext(this, sheet->HelpContext);
}

TAddType TAddContainsRequiresBaseDlg::GetAddType() const {
    return ActivePage().AddType();
}

const TStrings& TAddContainsRequiresBaseDlg::GetResultFiles() const {
    return ActivePage().GetResultFiles();
}

std::string TAddContainsRequiresBaseDlg::GetResultFileName() const {
    return ActivePage().GetResultFileName();
}

std::string TAddContainsRequiresBaseDlg::GetResultSearchPath() const {
    return ActivePage().GetResultSearchPath();
}

TAddContainsRequiresDlg::TAddContainsRequiresDlg()
    : TAddContainsRequiresBaseDlg({UnitPage, ComponentPage, ImportPage, RequiresPage}) {}

TAddContainsDlg::TAddContainsDlg() : TAddContainsRequiresBaseDlg({UnitPage, ComponentPage, ImportPage}) {}

TAddRequiresDlg::TAddRequiresDlg() : TAddContainsRequiresBaseDlg({RequiresPage}) {}

void AddToPackage(TAddContainsRequiresBaseDlg& dialog, TPackageState& state) {
    dialog.SetPackageState(state);
    if (dialog.ShowModal() != Ok)
        return;
    // Reached only after the active page's Validate let the dialog close. The search path is
    // stored whichever kind of page was accepted; the add type then picks the list.
    state.SetSearchPath(dialog.GetResultSearchPath());
    if (dialog.GetAddType() == TAddType::atRequiredPackage)
        state.AddRequiresList(RequiredFiles(dialog.GetResultFiles(), state));
    else
        state.AddContainsList(dialog.GetResultFiles(), TAddContainsMode::AddUnitsAndUsedPackages);
}

}  // namespace pellam
