#pragma once

#include "tavrin/build/list-editors/CreaEdit.h"

namespace tavrin {

struct TListEditSetup {
    std::string Caption;
    std::string LabelText;
    /// The items are folders, and those that do not exist are greyed.
    bool ValidatePaths = false;
    bool Browse = false;
    /// With a filter the user browses for a file, not for a folder.
    std::string Filter;
    /// What relative items are relative to.
    std::string BaseDir;
    /// Browses in the dialog's place, and puts what it finds into the edit.
    std::function<void(QLineEdit& elementEdit)> BrowseHandler;
};

/// Edits a list of paths or other texts, which holds none twice.
class TOrderedListEditDlg : public TCreationOrderDlg {
public:
    /// `below` goes between the list's controls and the dialog's buttons.
    TOrderedListEditDlg(const TStrings& items, TListEditSetup setup, QWidget* below = nullptr);

    TStrings Values() const;

protected:
    void UpdateControls() override;

private:
    void AddItem(const std::string& text);
    void SetItemText(QListWidgetItem& item, const std::string& text);
    void DeleteItems(const std::function<bool(QListWidgetItem&)>& matches);
    void BrowseClick();
    /// The existing folder that the item stands for.
    std::optional<std::string> ResolvePath(const std::string& path) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TListEditSetup FSetup;
    QLineEdit* FElementEdit;
    QPushButton* FReplaceButton;
    QPushButton* FAddButton;
    QPushButton* FDeleteButton;
};

/// For a list with ";" between its items. Answers it unchanged when the user cancels.
std::string DirListDialog(std::string_view value, TListEditSetup setup);

}  // namespace tavrin
