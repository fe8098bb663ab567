#pragma once

#include <vector>

#include "nimbrel/DeployTypes.h"
#include "nimbrel/WizardContentFrame.h"

class QPushButton;
class QTreeWidget;

/// The second page of the deploy wizard: the files, each with the folder it goes to.
namespace nimbrel {

class TfmDeployFiles : public TfmWizardContent {
public:
    /// Offers the files of the settings and keeps them as the user changes the list. The settings outlive the page.
    explicit TfmDeployFiles(TStorageOptions& settings, QWidget* parent = nullptr);

    /// A row, as the project's own files come in.
    void AddFile(std::string_view filename, std::string_view destination);
    /// The rows, each destination ending in a separator.
    const std::vector<TFileDeployItem>& GetFilesToDeploy();
    int RowCount() const;

    void AddFileClick();
    void EditFileClick();
    void RemoveFileClick();

    std::string MainInstruction() override;
    std::string Content() override;
    bool ValidatePage() override;
    QWidget* FocusControl() override;

protected:
    void FirstActivation() override;

private:
    void AddRow(std::string_view filename, std::string_view destination);
    void UpdateActions();

    QTreeWidget* lvFilesToDeploy;
    QPushButton* AddFileActn;
    QPushButton* EditFileActn;
    QPushButton* RemoveFileActn;
    std::vector<TFileDeployItem> FFilesToDeploy;
    TStorageOptions& FSettings;
};

}  // namespace nimbrel
