#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/Text.h"
#include "ui/Forms.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace tavrin {

/// Name -> file path.
using TViewListFiles = std::map<std::string, std::string>;
/// Fills in what to list: the active project's files, or the whole group's.
using TGetFiles = std::function<void(TViewListFiles& files, bool allFiles)>;

/// A plain list of modules for a personality's own view commands: typing the start of a name picks it.
class TViewDialog : public TDialog {
public:
    /// Without a callback there is no "All files" box and no status bar; the caller fills the list.
    explicit TViewDialog(QWidget* owner, TGetFiles getFiles = {});
    ~TViewDialog() override;

    bool Execute();
    /// The paths of the picked entries, in list order.
    TStrings SelectedFiles() const;

    QListWidget& ListBox() const { return *FListBox; }

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GetFiles();
    void EditChange();
    void ListClick();
    void UpdateStatusBar();

    TGetFiles FGetFiles;
    QLineEdit* FEdit;
    QListWidget* FListBox;
    QCheckBox* FProjectGroup;
    QStatusBar* FStatusBar;
    QPushButton* FOKButton = nullptr;
};

}  // namespace tavrin
