/*
 * Turns the text of a collection property into separate items and back, and edits them in a
 * dialog. Each button press reads the items afresh from the property, changes that copy, stores
 * the whole text again and rebuilds the list from what was stored, so the dialog keeps no items of
 * its own. Designer notifications come in through the same redisplay. Edit opens the dialog for a
 * property row, and EditCollection makes such a row for a component and a property name.
 */
#include "form-designer/properties/PropCollection.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/forms/FormTree.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

inline namespace dravel {

// Looks at the outer brackets only; what lies between them is left to the form reader. "<>" is an
// empty collection, while a lone "<" fails the size test, as is needed where one character would
// be both front and back.
bool IsCollectionText(std::string_view text) {
    const std::string_view trimmed = TrimView(text);
    return trimmed.size() >= 2 && trimmed.front() == '<' && trimmed.back() == '>';
}

TCollectionText::TCollectionText(std::string_view text) {
    if (!IsCollectionText(text))
        throw Exception(Format("The value is no collection: %s", text));
    // Read by the one reader of form text, which says where a text that is no collection goes wrong.
    for (const auto& item : forms::ReadFormValue(text).CollectionItems) {
        // Between its "item" and its "end", as written.
        constexpr size_t itemWord = std::string_view("item").size(), endWord = std::string_view("end").size();
        // The span covers both keywords, so "item\n    Width = 50\n  end" is kept as "\n    Width
        // = 50\n  ". Text() puts the two words back around exactly this.
        const std::string_view whole = item.Span.Of(text);
        FItems.emplace_back(whole.substr(itemWord, whole.size() - itemWord - endWord));
    }
}

// The index is not checked here: it must be below the item count.
void TCollectionText::Delete(size_t index) { FItems.erase(FItems.begin() + static_cast<ptrdiff_t>(index)); }

// The target counts in the list as it is once the item has been taken out. With A, B, C, Move(0,
// 1) leaves B, C and inserts at 1, giving B, A, C. A target past the end appends.
void TCollectionText::Move(size_t from, size_t to) {
    std::string item = std::move(FItems.at(from));
    FItems.erase(FItems.begin() + static_cast<ptrdiff_t>(from));
    FItems.insert(FItems.begin() + static_cast<ptrdiff_t>(std::min(to, FItems.size())), std::move(item));
}

// Indentation and blank lines are dropped for display; SetItemProperties puts an even indentation
// back.
std::string TCollectionText::ItemProperties(size_t index) const {
    TStrings lines;
    for (const auto& line : SplitLines(FItems.at(index)))
        if (std::string property = Trim(line); !property.empty())
            lines.push_back(std::move(property));
    return Join(lines, "\n");
}

// "Width = 50" becomes "\n    Width = 50\n  ", which Text() closes with "end" on its own line.
// With no properties the result is "\n  ", the same as a newly added item.
void TCollectionText::SetItemProperties(size_t index, std::string_view properties) {
    std::string item = "\n";
    for (const auto& line : SplitLines(properties))
        if (const std::string property = Trim(line); !property.empty())
            item.append("    ").append(property).append("\n");
    FItems.at(index) = item + "  ";
}

// No separator goes in before "end", so an item's text has to finish with white space of its own.
// No items give "<>", which IsCollectionText accepts.
std::string TCollectionText::Text() const {
    std::string text = "<";
    for (const auto& item : FItems)
        text.append("\n  item").append(item).append("end");
    return text + ">";
}

std::string TCollectionText::Caption(size_t index, std::string_view itemClass) const {
    const TStrings lines = SplitLines(FItems.at(index));
    for (const auto& line : lines)
        if (std::string first = Trim(line); !first.empty())
            return Format("%d - %s", static_cast<int>(index), first);
    return Format("%d - %s", static_cast<int>(index), itemClass);
}

TPropertyAttributes TCollectionProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes() | TPropertyAttribute::Dialog | TPropertyAttribute::ReadOnly;
}

// Shows the type and not the items, whose text can run over many lines.
std::optional<std::string> TCollectionProperty::GetEditValue() { return Concat({"(", PropDescription().TypeName, ")"}); }

// The inherited test takes a class value as default when it is empty or starts with "(", so
// without this an empty collection, "<>", would count as changed.
bool TCollectionProperty::HoldsDefault() {
    return Items().Items().empty();
}

namespace {

/// Adds, deletes and moves the items of one collection; each change is stored at once. A change that the designer
/// hears of otherwise, as a value that a component made aside and has now, shows at once, but for an item's text
/// being typed.
class TCollectionEditor : public TDialog {
    // Holds a plain reference to the dialog, so it must be unregistered before the dialog is gone;
    // the dialog's destructor does that.
    class TNotification : public IDesignNotification {
    public:
        explicit TNotification(TCollectionEditor& editor) : FEditor(editor) {}
        void ItemsModified(const Ref<IDesigner>& designer) override {
            if (designer == FEditor.FProperty.GetDesigner())
                FEditor.Refresh();
        }

    private:
        TCollectionEditor& FEditor;
    };

public:
    TCollectionEditor(TCollectionProperty& property, std::string_view title)
        : TDialog("Collection Editor"), FProperty(property) {
        SetCaption(Format("Editing %s", title));
        FList = ListBox("ItemList");
        // Each of these functions gets the selected row, -1 when there is none, and returns the
        // row to select afterwards.
        auto* add = Button("AddButton", "&Add", [this] { Change([](TCollectionText& items, int) {
            items.Add();
            return static_cast<int>(items.Items().size()) - 1;
        }); });
        auto* remove = Button("DeleteButton", "&Delete", [this] { Change([](TCollectionText& items, int row) {
            if (row < 0)
                return row;
            items.Delete(row);
            // Selects the item that moved up into the gap, or the new last one: deleting row 2 of
            // three selects 1. Deleting the only item gives -1, no selection.
            return std::min(row, static_cast<int>(items.Items().size()) - 1);
        }); });
        auto* up = Button("MoveUpButton", "Move &Up", [this] { Change([](TCollectionText& items, int row) {
            if (row <= 0)
                return row;
            items.Move(row, row - 1);
            return row - 1;
        }); });
        auto* down = Button("MoveDownButton", "Move Dow&n", [this] { Change([](TCollectionText& items, int row) {
            if (row < 0 || row + 1 >= static_cast<int>(items.Items().size()))
                return row;
            items.Move(row, row + 1);
            return row + 1;
        }); });
        // The selected item's properties, typed as the form file writes them; a refused one stays to be mended.
        FItemProperties = Memo("ItemProperties");
        auto* apply = Button("ApplyButton", "A&pply", [this] { Change([this](TCollectionText& items, int row) {
            if (row >= 0)
                items.SetItemProperties(row, FromQt(FItemProperties->toPlainText()));
            return row;
        }); });
        auto* label = Label("ItemPropertiesLabel", "&Properties of the item:");
        label->setBuddy(FItemProperties);
        Connect(FList, &QListWidget::currentRowChanged, this, [this](int row) { ShowItem(row); });
        SetBody(Row{Column{FList, label, FItemProperties, Row{Stretch(), apply}},
                    Column{add, remove, up, down, Stretch(), Buttons(Ok)}});
        Show(0);
        // Registered last, once the list and the memo that Refresh uses are made and filled.
        FNotification = RegisterDesignNotification(New<TNotification>(*this));
    }
    ~TCollectionEditor() override { UnregisterDesignNotification(FNotification); }

private:
    // When the property refuses the items, the exception leaves before Show, so the memo keeps
    // what was typed.
    void Change(const std::function<int(TCollectionText&, int)>& change) {
        TCollectionText items = FProperty.Items();
        const int row = change(items, FList->currentRow());
        {
            const TScopedValue changing(FChanging, true);
            FProperty.SetItems(items);
        }
        Show(row);
    }

    /// The editor's own change shows once it is stored.
    void Refresh() {
        // A modified memo holds typing that is not applied yet, which Show would overwrite. The
        // list then waits too, until the next Show.
        if (!FChanging && !FItemProperties->document()->isModified())
            Show(FList->currentRow());
    }

    void Show(int row) {
        const TCollectionText items = FProperty.Items();
        FList->clear();
        for (size_t index = 0; index < items.Items().size(); ++index)
            FList->addItem(ToQt(items.Caption(index, "TCollectionItem")));
        // The row is cut to the last item; an empty list has count 0 and so gets -1.
        FList->setCurrentRow(std::min(row, FList->count() - 1));
        // Called outright because the list signals only a change of row, and the row may be the
        // same as before, as in a list that stays empty.
        ShowItem(FList->currentRow());
    }

    // Also reached from the list's signal, with -1 when no row is current; the memo is then
    // emptied and disabled.
    void ShowItem(int row) {
        const TCollectionText items = FProperty.Items();
        const bool any = row >= 0 && row < static_cast<int>(items.Items().size());
        FItemProperties->setPlainText(any ? ToQt(items.ItemProperties(row)) : QString());
        // Text put in here is not the user's typing; Refresh relies on this mark to tell the two
        // apart.
        FItemProperties->document()->setModified(false);
        FItemProperties->setEnabled(any);
    }

    TCollectionProperty& FProperty;
    QListWidget* FList;
    QPlainTextEdit* FItemProperties;
    bool FChanging = false;
    int FNotification = -1;
};

}  // namespace

// The dialog reads the first object's collection, so there must be one. It refers to this editor
// throughout, and the editor has to outlive it.
void TCollectionProperty::Edit() {
    if (GetObjects().empty())
        return;
    const auto owner = GetComponent();
    TCollectionEditor(*this, Concat({owner->GetNamePath(), ".", GetPath()})).Execute();
}

void EditCollection(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component,
                    std::string_view propertyName) {
    const auto& properties = component->GetProperties();
    const auto found = std::ranges::find_if(properties, [&](const TPropertyDescription& property) {
        return property.Kind == TPropertyKind::Class && SameText(property.Name, propertyName);
    });
    // The name alone is not enough: a class property whose value is not in "<...>" form is refused
    // as well.
    if (found == properties.end() || !IsCollectionText(Trim(component->GetPropValue(found->Name))))
        throw Exception(Format("%s has no collection named %s", component->GetNamePath(), propertyName));
    // The path takes the name as the component declares it, since the search ignores case. The
    // temporary reference keeps the editor alive until Edit returns.
    New<TCollectionProperty>(designer, TPersistentList{component}, found->Name, *found)->Edit();
}

}  // namespace dravel
