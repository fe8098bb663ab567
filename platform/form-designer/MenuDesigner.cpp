#include "form-designer/MenuDesigner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <set>

#include "base/Format.h"
#include "base/Text.h"
#include "plugin-api/EditHandler.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace designer {
namespace {

constexpr char MenuDesignerVerb[] = "Menu Designer...";
constexpr char MenuItemClass[] = "TMenuItem";
/// How far an item of a submenu is indented under its parent.
constexpr int IndentPerLevel = 4;

/// The stem of a name made from an item's caption: its letters, digits and underscores, "&" and blanks left out, and
/// no digit first; a caption without any, such as a separator's "-", gives the stem of a new item's own name.
std::string NameStemOf(std::string_view caption) {
    std::string stem;
    for (const char c : caption)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9' && !stem.empty()))
            stem += c;
    return stem.empty() ? std::string("MenuItem") : stem;
}

bool IsParentOf(const Ref<IDesignComponent>& parent, const Ref<IDesignComponent>& component) {
    const auto above = component->GetParentComponent();
    return above && SameText(above->GetName(), parent->GetName());
}

/// The items of one menu, in order, each under the item whose submenu it is. Every change goes to the designer at
/// once.
class TMenuDesignerDialog : public TDialog {
public:
    TMenuDesignerDialog(Ref<IDesigner> designer, Ref<IDesignComponent> menu)
        : TDialog("Menu Designer"), FDesigner(std::move(designer)), FMenu(std::move(menu)) {
        SetCaption(Format("%s.%s", FDesigner->GetRootComponent()->GetName(), FMenu->GetName()));
        FList = ListBox("ItemList");
        FCaption = Edit("CaptionEdit");
        auto* label = Label("CaptionLabel", "&Caption:");
        label->setBuddy(FCaption);
        auto* add = Button("AddButton", "&Add Item", [this] { Add(false); });
        auto* submenu = Button("SubmenuButton", "Add &Submenu Item", [this] { Add(true); });
        auto* remove = Button("DeleteButton", "&Delete", [this] { Delete(); });
        Connect(FList, &QListWidget::currentRowChanged, this, [this](int row) { ShowItem(row); });
        Connect(FCaption, &QLineEdit::editingFinished, this, [this] { StoreCaption(); });
        SetBody(Row{Column{FList, Row{label, FCaption}}, Column{add, submenu, remove, Stretch(), Buttons(Ok)}});
        Fill(0);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter in the caption stores it, as it does in the Object Inspector: the window stays for the next item.
        if (FCaption->hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            StoreCaption();
            event->accept();
            return;
        }
        if (FList->hasFocus() && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            Delete();
            event->accept();
            return;
        }
        // The caption's own undo has taken its keys while it has the focus; elsewhere they take back the form's last
        // change, which the list then shows, as they do once the window is closed.
        if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
            const bool undo = event->matches(QKeySequence::Undo);
            if (FDesigner->EditAction(undo ? TEditAction::Undo : TEditAction::Redo))
                Fill(std::max(FList->currentRow(), 0));
            event->accept();
            return;
        }
        TDialog::keyPressEvent(event);
    }

private:
    struct TEntry {
        Ref<IDesignComponent> Item;
        int Depth = 0;
    };

    void Collect(const Ref<IDesignComponent>& parent, int depth) {
        for (const auto& component : FDesigner->GetComponents())
            if (!component->IsRoot() && IsParentOf(parent, component)) {
                FEntries.push_back({component, depth});
                Collect(component, depth + 1);
            }
    }

    /// Shows the items anew, with the one of that name current.
    void Fill(std::string_view current) {
        FEntries.clear();
        Collect(FMenu, 0);
        Fill(RowOf(current));
    }

    void Fill(int row) {
        FEntries.clear();
        Collect(FMenu, 0);
        const QSignalBlocker quiet(FList);
        FList->clear();
        for (const TEntry& entry : FEntries) {
            const std::string caption = entry.Item->GetPropValue("Caption");
            FList->addItem(ToQt(std::string(size_t(entry.Depth * IndentPerLevel), ' ') +
                                (caption.empty() ? Concat({"(", entry.Item->GetName(), ")"}) : caption)));
        }
        FList->setCurrentRow(std::min(row, FList->count() - 1));
        ShowItem(FList->currentRow());
    }

    const TEntry* Current() const {
        const int row = FList->currentRow();
        return row >= 0 && row < static_cast<int>(FEntries.size()) ? &FEntries[size_t(row)] : nullptr;
    }

    void ShowItem(int) {
        const TEntry* entry = Current();
        FCaption->setText(entry ? ToQt(entry->Item->GetPropValue("Caption")) : QString());
        FCaption->setEnabled(entry);
        if (entry)
            FDesigner->SelectComponent(entry->Item);
    }

    /// A new item after the last of the current item's level, or at the end of its submenu.
    void Add(bool submenu) {
        const TEntry* entry = Current();
        Ref<IDesignComponent> parent = FMenu;
        if (entry)
            parent = submenu ? entry->Item : entry->Item->GetParentComponent();
        const auto made = FDesigner->CreateComponent(MenuItemClass, parent, std::nullopt);
        if (!made)
            return;
        made->SetPropValue("Caption", made->GetName());
        FDesigner->Modified();
        FNamedHere.insert(LowerCase(made->GetName()));
        Fill(made->GetName());
        FCaption->setFocus();
        FCaption->selectAll();
    }

    void Delete() {
        const TEntry* entry = Current();
        if (!entry)
            return;
        const int row = FList->currentRow();
        FDesigner->SelectComponent(entry->Item);
        FDesigner->EditAction(TEditAction::Delete);
        Fill(row);
    }

    void StoreCaption() {
        const TEntry* entry = Current();
        if (!entry || !FCaption->isModified())
            return;
        FCaption->setModified(false);
        const std::string caption = FromQt(FCaption->text());
        NameAfter(*entry->Item, caption);
        entry->Item->SetPropValue("Caption", caption);
        FDesigner->Modified();
        Fill(FList->currentRow());
    }

    /// An item made here takes its name from its caption, "&Save As..." naming it SaveAs1, for as long as the user
    /// has not named it: the number keeps the name apart from the form's other components and from the language's
    /// own words, as "File" would not be.
    void NameAfter(IDesignComponent& item, std::string_view caption) {
        const auto given = FNamedHere.find(LowerCase(item.GetName()));
        if (given == FNamedHere.end())
            return;
        const std::string stem = NameStemOf(caption);
        std::string name;
        for (int number = 1;; ++number) {
            name = stem + std::to_string(number);
            const auto holder = FDesigner->FindComponent(name);
            if (!holder || SameText(holder->GetName(), item.GetName()))
                break;
        }
        item.SetPropValue("Name", name);
        FNamedHere.erase(given);
        FNamedHere.insert(LowerCase(name));
    }

    int RowOf(std::string_view name) const {
        for (size_t index = 0; index < FEntries.size(); ++index)
            if (SameText(FEntries[index].Item->GetName(), name))
                return static_cast<int>(index);
        return 0;
    }

    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FMenu;
    std::vector<TEntry> FEntries;
    /// The names, lower case, that this window gave to the items it made and that the user has not changed since.
    std::set<std::string> FNamedHere;
    QListWidget* FList;
    QLineEdit* FCaption;
};

}  // namespace

std::string TMenuEditor::GetVerb(int index) {
    return index == 0 ? std::string(MenuDesignerVerb) : TComponentEditor::GetVerb(index);
}

void TMenuEditor::ExecuteVerb(int index) {
    if (index != 0)
        return TComponentEditor::ExecuteVerb(index);
    TMenuDesignerDialog(GetDesigner(), GetComponent()).Execute();
}

void RegisterMenuEditor() {
    static bool registered = false;
    if (std::exchange(registered, true))
        return;
    RegisterComponentEditor<TMenuEditor>("TMenu");
}

}  // namespace designer
