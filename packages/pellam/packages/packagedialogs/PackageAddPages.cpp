/*
 * Implements the two pages that ask for units and for required packages, each with a name field, a
 * search path field and a Browse button. The shared base parses the typed names and leaves
 * browsing and validation to FDirector. The unit page gets its director in SetPaths, from
 * FProject, so SetProject has to come first; the requires page creates one in its constructor.
 * Typing decides the default button again: Enter browses while the name is empty and accepts once
 * there is one.
 */
#include "pellam/packages/packagedialogs/PackageAddPages.h"

#include <QLineEdit>
#include <QPushButton>

#include "tavrin/project-manager/browsing/PakUtil.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Components.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int AddUnitHelp = 1407;
constexpr int AddRequiresHelp = 1408;
constexpr char UnitPageClass[] = "TPackageAddUnitFilePage";
constexpr char RequiresPageClass[] = "TPackageAddRequiresPage";

}  // namespace

void SetHostDefaultButton(QWidget& page, bool ok, QPushButton& browse) {
    // The button is found by name in the top-level window, so nothing happens while the page is
    // not inside a window that has one.
    auto* host = FindComponent<QPushButton>(page.window(), "OKButton");
    if (!host)
        return;
    // Qt can make an auto-default button the default when it gets the focus, so both flags have to
    // be switched on both buttons.
    host->setDefault(ok);
    host->setAutoDefault(ok);
    browse.setDefault(!ok);
    browse.setAutoDefault(!ok);
}

// Both

TPackageAddFilePage::TPackageAddFilePage(std::string_view caption, int helpContext, std::string_view nameLabel)
    : TPackageAddBasePage(caption, helpContext),
      FEditFileName(Edit("EditFileName")),
      FEditSearchPath(Edit("EditSearchPath")),
      FBrowseButton(Button("BrowseButton", "&Browse...", [this] {
          // This runs on a click, after construction, so the virtual call reaches the derived
          // page. The unit page has no director before SetPaths.
          if (FDirector && FDirector->OpenButtonClick())
              SetDefaultButton();
      })) {
    SetBody(Column{
        Form{{std::string(nameLabel), Row{Stretch(FEditFileName), FBrowseButton}}, {"&Search path:", FEditSearchPath}},
        Stretch()});
}

// The header only forward-declares TBrowseFileDirector, and unique_ptr needs the complete type to
// delete it.
TPackageAddFilePage::~TPackageAddFilePage() = default;

// The names are parsed anew on each call, and the next call overwrites the list that the returned
// reference points to.
const TStrings& TPackageAddFilePage::GetResultFiles() {
    FResultFiles = tavrin::ListFilesString(Text(FEditFileName));
    return FResultFiles;
}

std::string TPackageAddFilePage::GetResultSearchPath() const {
    return Text(FEditSearchPath);
}

void TPackageAddFilePage::SetPaths(std::string_view fileName, std::string_view searchPath) {
    // FDirector must exist by now, since it is used unchecked.
    FDirector->Initialize(*FEditFileName, *FEditSearchPath, std::string(searchPath));
    FDirector->SetFilePath(std::string(fileName));
}

void TPackageAddFilePage::Validate() {
    // A missing director is treated like a declined question, so the dialog stays open.
    if (!FDirector || !FDirector->Validate())
        throw EAbort();
}

// Units

TPackageAddUnitFilePage::TPackageAddUnitFilePage() : TPackageAddFilePage("Add Unit", AddUnitHelp, "&Unit file name:") {
    OnChange({FEditFileName, FEditSearchPath}, [this] {
        if (FDirector)
            FDirector->EditChange();
        SetDefaultButton();
    });
    OnShow.Add(this, [this] {
        SetDefaultButton();
        FEditFileName->setFocus();
    });
}

std::string TPackageAddUnitFilePage::GetResultFileName() const {
    const TStrings files = tavrin::ListFilesString(Text(FEditFileName));
    return files.empty() ? std::string() : files.front();
}

void TPackageAddUnitFilePage::SetPaths(std::string_view fileName, std::string_view searchPath) {
    // Each call replaces the director with one made for the current FProject; the base then
    // connects it to the two fields.
    FDirector = tavrin::GetBrowseUnitFileDirector()(FProject);
    TPackageAddFilePage::SetPaths(fileName, searchPath);
}

void TPackageAddUnitFilePage::SetDefaultButton() {
    const bool named = !Text(FEditFileName).empty();
    DoEnableButtons(named);
    SetHostDefaultButton(*this, named, *FBrowseButton);
}

// Packages

TPackageAddRequiresPage::TPackageAddRequiresPage()
    : TPackageAddFilePage("Requires", AddRequiresHelp, "&Package name:") {
    // AddToPackage tests this value to choose the requires list over the contains list.
    FAddType = TAddType::atRequiredPackage;
    // The director is created here without a project, which is why the handlers below use it
    // without a null check.
    FDirector = tavrin::GetBrowsePackageFileDirector()(nullptr);
    FDirector->Initialize(*FEditFileName, *FEditSearchPath, {});
    // The search path may change without changing what OK does.
    OnChange({FEditFileName}, [this] {
        FDirector->EditChange();
        SetDefaultButton();
    });
    OnShow.Add(this, [this] {
        DoEnableButtons(true);
        SetDefaultButton();
        FEditFileName->setFocus();
    });
}

std::string TPackageAddRequiresPage::GetResultFileName() const {
    return Text(FEditFileName);
}

void TPackageAddRequiresPage::SetDefaultButton() {
    SetHostDefaultButton(*this, !Text(FEditFileName).empty(), *FBrowseButton);
}

// This has to run before a dialog is built, because the dialog's constructor looks its pages up by
// these names.
void InitPackageAddPages() {
    RegisterPropertySheetClass<TPackageAddUnitFilePage>(UnitPageClass);
    RegisterPropertySheetClass<TPackageAddRequiresPage>(RequiresPageClass);
}

void DonePackageAddPages() {
    UnregisterPropertySheetClass(RequiresPageClass);
    UnregisterPropertySheetClass(UnitPageClass);
}

}  // namespace pellam
