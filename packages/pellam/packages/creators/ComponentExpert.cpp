#include "pellam/packages/creators/ComponentExpert.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "controls/PropertySheets.h"
#include "pellam/packages/creators/ComponentExpertPage.h"
#include "tavrin/services/BackgroundCompile.h"
#include "ui/Components.h"

namespace pellam {
namespace {

constexpr int HelpContext = 3175;

}  // namespace

TComponentExpertDlg::TComponentExpertDlg() : TBasePackageInstallDlg("New Component", {"TCompExpertPage"}) {
    SetHelpContext(this, HelpContext);
    auto* install = Button("AddToButton", "&Install...", [this] { Install(); });
    install->setEnabled(false);
    // With the dialog's own buttons, at the other end of their row.
    if (QPushButton* ok = StandardButton(TModalResult::Ok))
        for (auto* row : findChildren<QBoxLayout*>())
            if (row->indexOf(ok) >= 0) {
                row->insertWidget(0, install);
                break;
            }
    if (!dynamic_cast<TCompExpertPage*>(PropSheets->ActivePage()))
        throw Exception("The New Component page is not registered.");
}

TComponentExpertDlg::~TComponentExpertDlg() = default;

TCompExpertPage& TComponentExpertDlg::Page() const {
    return dynamic_cast<TCompExpertPage&>(*PropSheets->ActivePage());
}

std::string TComponentExpertDlg::GetResultFileName() const {
    return Page().GetResultFileName();
}

std::string TComponentExpertDlg::GetResultSearchPath() const {
    return Page().GetResultSearchPath();
}

void TComponentExpertDlg::SetSearchPath(std::string_view path) {
    Page().SetResultSearchPath(path);
}

std::string TComponentExpertDlg::GetInheritedClass() const {
    return Page().GetInheritedClass();
}

tavrin::TDocModule* TComponentExpertDlg::Module() const {
    return Page().Module();
}

bool TComponentExpertDlg::GetPackage() {
    if (!FAddToPackageDlg) {
        FAddToPackageDlg = std::make_unique<TAddToPackageDlg>();
        // A package folder that the user settles on there is where the unit's search path starts.
        FAddToPackageDlg->SetValidatePathEvent(
            [page = QPointer<TCompExpertPage>(&Page())](const std::string& path) {
                if (page)
                    page->ValidatePackagePath(path);
            });
    }
    return FAddToPackageDlg->Execute();
}

void TComponentExpertDlg::Install() {
    // A package is made or opened beside no build: one in the background is stopped first, if the user agrees, and
    // the install goes on once its thread has ended, while the window goes on.
    if (tavrin::GetBackgroundCompileActive())
        return tavrin::CancelBackgroundCompileThen(
            [dialog = TWeak<TComponentExpertDlg>(this)] {
                if (dialog && dialog->isVisible())
                    dialog->Install();
            },
            this, true);
    FFileName = Validate();
    if (FFileName.empty() || !GetPackage())
        return;
    Page().CreateComponent(FFileName);
    FAddToPackageDlg->AddUnitAndEditPackage(FFileName, {}, TAddContainsMode::AddUnitsAndUsedPackages);
    EndModal(TModalResult::Yes);
}

}  // namespace pellam
