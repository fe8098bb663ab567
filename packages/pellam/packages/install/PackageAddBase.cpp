#include "pellam/packages/install/PackageAddBase.h"

#include <QPushButton>

#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

TPackageAddBasePage::TPackageAddBasePage(std::string_view caption, int helpContext)
    : TPropertySheet(caption, {}, helpContext) {
    On<TSetPathsMessage>([this](TSetPathsMessage& message) { SetPaths(message.FileName, message.SearchPath); });
    On<TSetProjectMessage>([this](TSetProjectMessage& message) { SetProject(message.Project); });
    On<TResultFilesMessage>([this](TResultFilesMessage& message) { message.Files = &GetResultFiles(); });
    On<TResultSearchPathMessage>([this](TResultSearchPathMessage& message) {
        message.SearchPath = GetResultSearchPath();
    });
    On<TAddTypeMessage>([this](TAddTypeMessage& message) { message.AddType = FAddType; });
    On<TAcceptMessage>([this](TAcceptMessage& message) {
        Validate();
        message.Valid = true;
    });
}

const TStrings& TPackageAddBasePage::GetResultFiles() {
    FResultFiles.clear();
    if (std::string name = GetResultFileName(); !name.empty())
        FResultFiles.push_back(std::move(name));
    return FResultFiles;
}

void TPackageAddBasePage::DoEnableButtons(bool enabled) {
    QWidget* form = window();
    for (const char* name : {"InstallButton", "OKButton", "AddToButton"})
        if (auto* button = form->findChild<QPushButton*>(name))
            button->setEnabled(enabled);
}

}  // namespace pellam
