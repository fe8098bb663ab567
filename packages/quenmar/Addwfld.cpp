/*
 * Lets the user choose from a list of names and answers with the caller's own items. Both pickers
 * show the same modal list, read the rows left selected and map them back by index. Confirm passes
 * its question to a message box. One object serves all three and sits in the service registry
 * between install and removal.
 */
#include "quenmar/Addwfld.h"

#include <QListWidget>

#include "plugin-api/ServiceRegistry.h"
#include "quenmar/SiteEdit.h"
#include "quenmar/Wbmdcnst.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace quenmar {
namespace {

/// A list of names, all of them chosen to start with.
class TAddWebFieldControlDlg : public TDialog {
public:
    TAddWebFieldControlDlg(std::string_view caption, const TStrings& names) : TDialog(caption) {
        setObjectName("AddWebFieldControlDlg");
        FList = ListBox("FieldList", names);
        FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        FList->selectAll();
        // NoUpdate makes the first row current without touching the selection, so every name stays
        // chosen; an empty list has no row for it.
        if (FList->count() > 0)
            FList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        SetBody(Column{Stretch(FList), Buttons(Ok | Cancel)});
    }
    std::vector<int> Chosen() const {
        std::vector<int> rows;
        for (int row = 0; row < FList->count(); ++row)
            if (FList->item(row)->isSelected())
                rows.push_back(row);
        return rows;
    }

private:
    QListWidget* FList;
};

/// The IDE's own dialogs.
class TWebEditorDialogs : public IWebEditorDialogs {
public:
    // Cancel answers nullopt, while OK with nothing selected answers an empty list.
    std::optional<std::vector<TPickItem>> PickFields(std::string_view caption,
                                                     const std::vector<TPickItem>& items) override {
        TStrings names;
        for (const auto& item : items)
            names.push_back(item.Text);
        TAddWebFieldControlDlg dialog(caption, names);
        if (!dialog.Execute())
            return std::nullopt;
        std::vector<TPickItem> chosen;
        // Rows index items because names was filled in the same order: rows 0 and 2 give items[0]
        // and items[2], even when texts repeat.
        for (const int row : dialog.Chosen())
            chosen.push_back(items[row]);
        return chosen;
    }
    std::optional<TStrings> PickComponents(const TStrings& classes) override {
        TAddWebFieldControlDlg dialog(sAddWebComponentDlgCaption, classes);
        // Replaces the name that the constructor set for the fields dialog.
        dialog.setObjectName("AddWebComponentDlg");
        if (!dialog.Execute())
            return std::nullopt;
        TStrings chosen;
        for (const int row : dialog.Chosen())
            chosen.push_back(classes[row]);
        return chosen;
    }
    TModalResult Confirm(std::string_view question) override {
        return MessageDlg(question, TMsgDlgType::Confirmation, Yes | No | Cancel);
    }
};

TServiceRegistrySlot Dialogs;

}  // namespace

void InstallWebEditorDialogs() {
    Dialogs.Add(New<TWebEditorDialogs>());
}

void RemoveWebEditorDialogs() {
    Dialogs.Remove();
}

}  // namespace quenmar
