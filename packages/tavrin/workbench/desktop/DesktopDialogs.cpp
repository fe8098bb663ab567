/*
 * Builds the dialogs that save the current layout under a name, pick the layout for debugging and
 * delete saved ones, all working on the shared TDesktopStates. Each constructor lays out its
 * controls and leaves the real work to OnAccept. The names shown are read once, at construction,
 * and are looked up again through Find on acceptance.
 */
#include "tavrin/workbench/desktop/DesktopDialogs.h"

#include "base/Format.h"
#include "tavrin/workbench/desktop/DesktopStates.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

constexpr int NameLength = 32;

class TSaveDesktopForm : public TDialog {
public:
    explicit TSaveDesktopForm(TDesktopStates& states) : TDialog("Save Desktop", 6019) {
        const TDesktopState* selected = states.Selected();
        auto* name = EditableComboBox("cbDesktopName", states.Names(), selected ? selected->DisplayName() : "");
        name->setMinimumContentsLength(NameLength);
        SetBody(Column{"&Save current desktop as:", name, Stretch(), Buttons(Ok | Cancel | Help)});

        // Trimming means that a name of nothing but spaces leaves OK disabled. The direct call
        // below sets the button for the text the box opens with.
        auto enableOk = [=, this] { StandardButton(Ok)->setEnabled(!Trim(Text(name)).empty()); };
        OnChange({name}, enableOk);
        enableOk();
        OnAccept([&states, name] {
            const std::string typed = Trim(Text(name));
            // Find ignores case: with a layout "Wide" saved, typing "wide" asks about "Wide", and
            // SaveAs then overwrites that one and keeps its spelling. Declining throws before
            // anything is written.
            const TDesktopState* old = states.Find(typed);
            if (old && !Confirm(Format("\"%s\" already exists. Replace it?", old->DisplayName())))
                throw EAbort();
            states.SaveAs(typed);
        });
    }
};

class TDesktopRuntimeForm : public TDialog {
public:
    explicit TDesktopRuntimeForm(TDesktopStates& states) : TDialog("Select debug desktop", 6021) {
        TStrings names = states.Names();
        names.insert(names.begin(), NoLayoutName);
        auto* name = ComboBox("cbDesktopName", names);
        name->setMinimumContentsLength(NameLength);
        if (const TDesktopState* runtime = states.RuntimeDesktop())
            SetText(name, runtime->DisplayName());
        SetBody(Column{"&Debug desktop:", name, Stretch(), Buttons(Ok | Cancel | Help)});
        // The first entry is no layout's name, so Find gives null for it, and SetRuntimeDesktop
        // then stores an empty name, which turns the switch at debugging off.
        OnAccept([&states, name] { states.SetRuntimeDesktop(states.Find(Text(name))); });
    }
};

class TDesktopDeleteForm : public TDialog {
public:
    explicit TDesktopDeleteForm(TDesktopStates& states) : TDialog("Delete Saved Desktop", 6020) {
        auto* list = ListBox("ListBox1", states.Names());
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // NoUpdate makes the first row current for the keyboard without selecting it, so nothing
        // is marked for deletion until the user selects it.
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        SetBody(Column{Stretch(list), Buttons(Ok | Cancel | Help)});

        QPushButton* remove = StandardButton(Ok);
        SetComponentName(remove, "btnDelete");
        SetText(remove, "&Delete");
        remove->setEnabled(false);
        Connect(list, &QListWidget::itemSelectionChanged, this,
                [=] { remove->setEnabled(!list->selectedItems().empty()); });
        OnAccept([&states, list] {
            TStrings names;
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->isSelected())
                    names.push_back(FromQt(list->item(row)->text()));
            // A layout is the user's own arrangement and its file goes for good: ask before it does.
            const std::string question = names.size() == 1 ? Format("Delete saved desktop \"%s\"?", names.front())
                                                           : std::string("Delete selected desktops?");
            if (!Confirm(question))
                throw EAbort();
            // Delete destroys the state, so names are kept here and not pointers. It throws when a
            // file cannot be deleted, which ends the loop: if the second of three fails, the first
            // is gone and the third stays.
            for (const std::string& name : names)
                if (TDesktopState* state = states.Find(name))
                    states.Delete(*state);
        });
    }
};

}  // namespace

bool SaveDesktopDialog() {
    return TSaveDesktopForm(DesktopStates()).Execute();
}
bool RuntimeDesktopDialog() {
    return TDesktopRuntimeForm(DesktopStates()).Execute();
}
bool DeleteDesktopDialog() {
    return TDesktopDeleteForm(DesktopStates()).Execute();
}

}  // namespace tavrin
