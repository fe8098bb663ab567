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

void EnableHostButtons(QWidget& page, bool enabled) {
    for (const char* name : {"InstallButton", "OKButton", "AddToButton"})
        if (auto* button = FindComponent<QPushButton>(page.window(), name))
            button->setEnabled(enabled);
}

void SetHostDefaultButton(QWidget& page, bool ok, QPushButton& browse) {
    auto* host = FindComponent<QPushButton>(page.window(), "OKButton");
    if (!host)
        return;
    host->setDefault(ok);
    host->setAutoDefault(ok);
    browse.setDefault(!ok);
    browse.setAutoDefault(!ok);
}

// Units

TPackageAddUnitFilePage::TPackageAddUnitFilePage()
    : TPropertySheet("Add Unit", {}, AddUnitHelp),
      FEditFileName(Edit("EditFileName")),
      FEditSearchPath(Edit("EditSearchPath")),
      FBrowseButton(Button("BrowseButton", "&Browse...", [this] {
          if (FDirector && FDirector->OpenButtonClick())
              SetDefaultButton();
      })) {
    SetBody(Column{Form{{"&Unit file name:", Row{Stretch(FEditFileName), FBrowseButton}},
                        {"&Search path:", FEditSearchPath}},
                   Stretch()});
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

TPackageAddUnitFilePage::~TPackageAddUnitFilePage() = default;

const TStrings& TPackageAddUnitFilePage::GetResultFiles() {
    FResultFiles = tavrin::ListFilesString(Text(FEditFileName));
    return FResultFiles;
}

std::string TPackageAddUnitFilePage::GetResultFileName() {
    const TStrings& files = GetResultFiles();
    return files.empty() ? std::string() : files.front();
}

std::string TPackageAddUnitFilePage::GetResultSearchPath() {
    return Text(FEditSearchPath);
}

void TPackageAddUnitFilePage::SetPaths(const std::string& fileName, const std::string& searchPath) {
    FDirector = tavrin::GetBrowseUnitFileDirector()(FProject.Lock());
    FDirector->Initialize(*FEditFileName, *FEditSearchPath, searchPath);
    FDirector->SetFilePath(fileName);
}

void TPackageAddUnitFilePage::SetProject(const Ref<tavrin::IProject>& project) {
    FProject = project;
}

bool TPackageAddUnitFilePage::Validate() {
    return FDirector && FDirector->Validate();
}

void TPackageAddUnitFilePage::SetDefaultButton() {
    const bool named = !Text(FEditFileName).empty();
    EnableHostButtons(*this, named);
    SetHostDefaultButton(*this, named, *FBrowseButton);
}

// Packages

TPackageAddRequiresPage::TPackageAddRequiresPage()
    : TPropertySheet("Requires", {}, AddRequiresHelp),
      FEditFileName(Edit("EditFileName")),
      FEditSearchPath(Edit("EditSearchPath")),
      FBrowseButton(Button("BrowseButton", "&Browse...", [this] {
          if (FDirector->OpenButtonClick())
              SetDefaultButton();
      })),
      FDirector(tavrin::GetBrowsePackageFileDirector()(nullptr)) {
    SetBody(Column{Form{{"&Package name:", Row{Stretch(FEditFileName), FBrowseButton}},
                        {"&Search path:", FEditSearchPath}},
                   Stretch()});
    FDirector->Initialize(*FEditFileName, *FEditSearchPath, {});
    // The search path may change without changing what OK does.
    OnChange({FEditFileName}, [this] {
        FDirector->EditChange();
        SetDefaultButton();
    });
    OnShow.Add(this, [this] {
        EnableHostButtons(*this, true);
        SetDefaultButton();
        FEditFileName->setFocus();
    });
}

TPackageAddRequiresPage::~TPackageAddRequiresPage() = default;

const TStrings& TPackageAddRequiresPage::GetResultFiles() {
    FResultFiles = tavrin::ListFilesString(Text(FEditFileName));
    return FResultFiles;
}

std::string TPackageAddRequiresPage::GetResultFileName() {
    return Text(FEditFileName);
}

std::string TPackageAddRequiresPage::GetResultSearchPath() {
    return Text(FEditSearchPath);
}

void TPackageAddRequiresPage::SetPaths(const std::string& fileName, const std::string& searchPath) {
    FDirector->Initialize(*FEditFileName, *FEditSearchPath, searchPath);
    FDirector->SetFilePath(fileName);
}

void TPackageAddRequiresPage::SetProject(const Ref<tavrin::IProject>& project) {
    FProject = project;
}

bool TPackageAddRequiresPage::Validate() {
    return FDirector->Validate();
}

void TPackageAddRequiresPage::SetDefaultButton() {
    SetHostDefaultButton(*this, !Text(FEditFileName).empty(), *FBrowseButton);
}

void InitPackageAddPages() {
    RegisterPropertySheetClass<TPackageAddUnitFilePage>(UnitPageClass);
    RegisterPropertySheetClass<TPackageAddRequiresPage>(RequiresPageClass);
}

void DonePackageAddPages() {
    UnregisterPropertySheetClass(RequiresPageClass);
    UnregisterPropertySheetClass(UnitPageClass);
}

}  // namespace pellam
