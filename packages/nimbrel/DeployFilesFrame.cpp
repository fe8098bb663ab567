#include "nimbrel/DeployFilesFrame.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "nimbrel/DeployAddFileForm.h"
#include "nimbrel/DeployResStrs.h"
#include "ui/Dialogs.h"

namespace nimbrel {

TfmDeployFiles::TfmDeployFiles(TStorageOptions& settings, QWidget* parent)
    : TfmWizardContent(parent), FSettings(settings) {
    lvFilesToDeploy = Named<QTreeWidget>("lvFilesToDeploy");
    lvFilesToDeploy->setColumnCount(2);
    lvFilesToDeploy->setHeaderLabels({"Filename", "Destination"});
    lvFilesToDeploy->setRootIsDecorated(false);
    lvFilesToDeploy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFilesToDeploy->header()->setSectionsClickable(false);
    lvFilesToDeploy->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    AddFileActn = Button("AddFileActn", "&Add...", [this] { AddFileClick(); });
    EditFileActn = Button("EditFileActn", "&Edit...", [this] { EditFileClick(); });
    RemoveFileActn = Button("RemoveFileActn", "&Remove", [this] { RemoveFileClick(); });
    Connect(lvFilesToDeploy, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    UpdateActions();
    SetBody(Column{Stretch(lvFilesToDeploy), Row{Stretch(), AddFileActn, EditFileActn, RemoveFileActn}});
}

std::string TfmDeployFiles::MainInstruction() {
    return sFilesInstruction;
}

std::string TfmDeployFiles::Content() {
    return sFilesContent;
}

QWidget* TfmDeployFiles::FocusControl() {
    return lvFilesToDeploy;
}

int TfmDeployFiles::RowCount() const {
    return lvFilesToDeploy->topLevelItemCount();
}

void TfmDeployFiles::UpdateActions() {
    const bool selected = lvFilesToDeploy->currentItem() && !lvFilesToDeploy->selectedItems().isEmpty();
    EditFileActn->setEnabled(selected);
    RemoveFileActn->setEnabled(selected);
}

void TfmDeployFiles::AddRow(std::string_view filename, std::string_view destination) {
    new QTreeWidgetItem(lvFilesToDeploy, {ToQt(filename), ToQt(destination)});
}

void TfmDeployFiles::AddFile(std::string_view filename, std::string_view destination) {
    AddRow(filename, destination);
}

void TfmDeployFiles::FirstActivation() {
    const QSignalBlocker updating(lvFilesToDeploy);
    // A file that is gone stays in the settings, and is saved again, but is not offered.
    for (const auto& file : FSettings.Files())
        if (FileExists(file.Filename))
            AddRow(file.Filename, IncludeTrailingPathDelimiter(file.Destination));
}

void TfmDeployFiles::AddFileClick() {
    std::string source, destination;
    if (!TfrmDeployAddFile::Execute(window(), source, destination))
        return;
    destination = IncludeTrailingPathDelimiter(destination);
    const TStrings sources = source.find(',') != std::string::npos
                                 ? ParseDelimitedText(source, TDelimitedFormat{.Strict = true})
                                 : TStrings{source};
    for (const auto& each : sources) {
        const std::string name = Trim(each);
        if (name.empty())
            continue;
        AddRow(name, destination);
        FSettings.AddFile({name, destination});
    }
}

void TfmDeployFiles::EditFileClick() {
    QTreeWidgetItem* row = lvFilesToDeploy->currentItem();
    if (!row)
        return;
    const std::string oldSource = FromQt(row->text(0));
    std::string source = oldSource, destination = FromQt(row->text(1));
    if (!TfrmDeployAddFile::Execute(window(), source, destination))
        return;
    row->setText(0, ToQt(source));
    row->setText(1, ToQt(destination));
    FSettings.ReplaceFile(oldSource, source, destination);
}

void TfmDeployFiles::RemoveFileClick() {
    QTreeWidgetItem* row = lvFilesToDeploy->currentItem();
    if (!row)
        return;
    FSettings.RemoveFile(FromQt(row->text(0)));
    delete row;
    UpdateActions();
}

bool TfmDeployFiles::ValidatePage() {
    if (RowCount() > 0)
        return true;
    TMessageBox{.Text = sNoFiles, .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
    return false;
}

const std::vector<TFileDeployItem>& TfmDeployFiles::GetFilesToDeploy() {
    FFilesToDeploy.clear();
    for (int index = 0; index < RowCount(); ++index) {
        const QTreeWidgetItem* row = lvFilesToDeploy->topLevelItem(index);
        FFilesToDeploy.push_back({FromQt(row->text(0)), IncludeTrailingPathDelimiter(FromQt(row->text(1)))});
    }
    return FFilesToDeploy;
}

}  // namespace nimbrel
