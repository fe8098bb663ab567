#include "form-designer/MenuDesigner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "form-designer/FormDesigner.h"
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
/// no digit first; a caption without any, such as a separator's "-", gives the stem "N", so that separators are N1, N2
/// and on, as in the IDE's own menus.
std::string NameStemOf(std::string_view caption) {
    std::string stem;
    for (const char c : caption)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9' && !stem.empty()))
            stem += c;
    return stem.empty() ? std::string("N") : stem;
}

bool IsParentOf(const Ref<IDesignComponent>& parent, const Ref<IDesignComponent>& component) {
    const auto above = component->GetParentComponent();
    return above && SameText(above->GetName(), parent->GetName());
}

/// The items of one menu, in order, each under the item whose submenu it is, in a window beside the form that leaves
/// the rest of the IDE to the user. Every change goes to the designer at once; a change made elsewhere, in the form or
/// the Object Inspector, shows here, but for a caption being typed. The list's current item is the designer's
/// selection: an item selected elsewhere is current here, anything else selected leaves the list with no current item,
/// and an item clicked in the list, or the list taking the focus, selects its current item in the designer, so that
/// the Edit menu and the toolbar act on what the list shows from the main window too. The window goes with its menu or
/// its designer.
class TMenuDesignerForm : public TForm, public IEditHandler {
    class TNotification : public IDesignWindow {
    public:
        explicit TNotification(TMenuDesignerForm& form) : FForm(&form) {}
        void WindowHide() override {
            if (auto* form = FForm.Get(); form && form->isVisible()) {
                form->FHiddenByDesigners = true;
                form->hide();
            }
        }
        void WindowShow() override {
            if (auto* form = FForm.Get(); form && std::exchange(form->FHiddenByDesigners, false) && !form->isVisible())
                form->show();
        }
        void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) override {
            if (auto* form = Ours(designer))
                form->Refresh();
        }
        void ItemInserted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) override {
            if (auto* form = Ours(designer))
                form->Refresh();
        }
        void ItemsModified(const Ref<IDesigner>& designer) override {
            if (auto* form = Ours(designer))
                form->Refresh();
        }
        void SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) override {
            if (auto* form = Ours(designer))
                form->Follow(selection.size() == 1 ? selection.front()->GetName() : std::string());
        }
        void DesignerClosed(const Ref<IDesigner>& designer, bool) override {
            if (auto* form = Ours(designer)) {
                form->FDesignerGone = true;
                form->close();
            }
        }

    private:
        TMenuDesignerForm* Ours(const Ref<IDesigner>& designer) const {
            auto* form = FForm.Get();
            return form && designer == form->FDesigner ? form : nullptr;
        }
        TWeak<TMenuDesignerForm> FForm;
    };

public:
    TMenuDesignerForm(Ref<IDesigner> designer, const Ref<IDesignComponent>& menu)
        : TForm("Menu Designer", QApplication::activeWindow()),
          FDesigner(std::move(designer)),
          FMenu(menu),
          FMenuName(menu->GetName()) {
        setObjectName("MenuDesignerForm");
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::Tool);
        ShowCaption();
        FList = ListBox("ItemList");
        FCaption = Edit("CaptionEdit");
        FCaption->setProperty(RowUndoProperty, true);
        auto* label = Label("CaptionLabel", "&Caption:");
        label->setBuddy(FCaption);
        auto* add = Button("AddButton", "&Add Item", [this] { Add(false); });
        auto* submenu = Button("SubmenuButton", "Add &Submenu Item", [this] { Add(true); });
        auto* remove = Button("DeleteButton", "&Delete", [this] { Delete(); });
        Connect(FList, &QListWidget::currentRowChanged, this, [this](int row) { ShowItem(row); });
        // A click on the current item, which changes no row, makes it the designer's selection again.
        Connect(FList, &QListWidget::itemPressed, this, [this](QListWidgetItem*) { SelectCurrent(); });
        FList->installEventFilter(this);
        Connect(FCaption, &QLineEdit::editingFinished, this, [this] { StoreCaption(); });
        SetBody(Row{Column{FList, Row{label, FCaption}}, Column{add, submenu, remove, Stretch()}});
        Fill(0);
        FNotification = RegisterDesignNotification(New<TNotification>(*this));
    }
    ~TMenuDesignerForm() override { UnregisterDesignNotification(FNotification); }

    /// The window of this menu of the designer, when one is open.
    static TMenuDesignerForm* Find(const Ref<IDesigner>& designer, std::string_view menu) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TMenuDesignerForm*>(window);
                form && form->FDesigner == designer && form->Menu() && SameText(form->FMenuName, menu))
                return form;
        return nullptr;
    }

protected:
    /// The list taking the focus, as the user comes back to it or to this window, selects its current item.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FList && event->type() == QEvent::FocusIn)
            Guarded([&] { SelectCurrent(); });
        return TForm::eventFilter(watched, event);
    }

    /// A caption typed and not yet stored goes to the item as the window closes.
    void closeEvent(QCloseEvent* event) override {
        if (!FDesignerGone)
            Guarded([&] {
                StoreCaption();
                // A paste that still waits for another program would fill the menu behind the user's back: the form
                // chosen in the menu's place drops it.
                if (FPastesWaiting > 0)
                    FDesigner->SelectComponent(FDesigner->GetRootComponent());
            });
        TForm::closeEvent(event);
    }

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
            TakeBack(event->matches(QKeySequence::Undo) ? TEditAction::Undo : TEditAction::Redo);
            event->accept();
            return;
        }
        TForm::keyPressEvent(event);
    }

public:
    /// The Edit menu and the toolbar act on this window while it has the focus: their Undo and Redo show what the
    /// form's last change, such as an item added here, allows; Cut, Copy and Delete take the item that the list shows
    /// current, whatever was chosen on the form since, and Paste goes beside it. Select All and the form's arranging
    /// commands have nothing here to act on: the list holds one current item, and items have no place on the form.
    TEditState GetEditState() override {
        const TEditState form = FDesigner->GetEditState();
        TEditState state = form & TEditState{TEditAbility::CanUndo, TEditAbility::CanRedo, TEditAbility::CanPaste};
        if (const TEntry* entry = Current()) {
            state |= TEditAbility::CanCopy;
            if (!entry->Item->GetInherited())
                state |= TEditState{TEditAbility::CanCut, TEditAbility::CanDelete};
        }
        return state;
    }
    bool EditAction(TEditAction action) override {
        switch (action) {
            case TEditAction::Undo:
            case TEditAction::Redo: return TakeBack(action);
            case TEditAction::Cut:
            case TEditAction::Copy:
            case TEditAction::Delete:
            case TEditAction::Paste: return OnCurrentItem(action);
            default: return false;
        }
    }

private:
    /// Undoes or redoes the form's last change, which the list then shows.
    bool TakeBack(TEditAction action) {
        const TScopedValue changing(FChanging, true);
        FFollowed.reset();
        if (!FDesigner->EditAction(action))
            return false;
        ShowAfter(std::exchange(FFollowed, {}), std::max(FList->currentRow(), 0));
        return true;
    }

    /// Shows the list anew after a change made here: what the change selected, such as an item brought back, is
    /// current, or no item when it selected something else; a change that selected nothing keeps the row, whose item
    /// the designer then selects.
    void ShowAfter(const std::optional<std::string>& selected, int row) {
        {
            const TScopedValue refreshing(FRefreshing, true);
            Fill(row);
        }
        if (selected)
            GoTo(*selected, true);
        else
            SelectCurrent();
    }

    /// The designer selects the item that the list shows current, if any.
    void SelectCurrent() {
        if (const TEntry* entry = Current(); entry && !FRefreshing)
            FDesigner->SelectComponent(entry->Item);
    }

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

    /// The menu as the designer has it now. It is followed by what it is, whatever it is renamed to; an undone change
    /// gives it anew, under the name it had then.
    Ref<IDesignComponent> Menu() {
        if (FMenu && FDesigner->FindComponent(FMenu->GetName()) == FMenu)
            FMenuName = FMenu->GetName();
        else
            FMenu = FDesigner->FindComponent(FMenuName);
        return FMenu;
    }

    void ShowCaption() { SetCaption(Format("%s.%s", FDesigner->GetRootComponent()->GetName(), FMenuName)); }

    /// Shows the items anew, with the one of that name current.
    void Fill(std::string_view current) {
        FEntries.clear();
        if (const auto menu = Menu())
            Collect(menu, 0);
        Fill(RowOf(current));
    }

    void Fill(int row) {
        FEntries.clear();
        if (const auto menu = Menu())
            Collect(menu, 0);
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
        FCaption->setModified(false);
        FCaption->setEnabled(entry);
        if (entry && !FRefreshing)
            FDesigner->SelectComponent(entry->Item);
    }

    /// After a change that the designer heard of, once it is over: the list shows the form as it is then, the same
    /// item current, and a caption being typed stays. Without its menu the window goes.
    void Refresh() {
        if (FChanging || FRefreshPosted)
            return;
        FRefreshPosted = true;
        Post(this, [this] {
            FRefreshPosted = false;
            if (!Menu()) {
                close();
                return;
            }
            ShowCaption();
            const TEntry* entry = Current();
            const std::string current = entry ? entry->Item->GetName() : std::string();
            const bool typing = FCaption->isModified();
            const QString typed = FCaption->text();
            const TScopedValue refreshing(FRefreshing, true);
            Fill(current);
            // What was selected elsewhere shows, unless it would take the place of a caption being typed.
            if (const auto selected = std::exchange(FFollowed, {}); selected && !typing)
                GoTo(*selected, false);
            const TEntry* now = Current();
            if (typing && now && SameText(now->Item->GetName(), current)) {
                FCaption->setText(typed);
                FCaption->setModified(true);
            }
        });
    }

    /// The designer selected something elsewhere, in the Structure view, on the form, or by taking back a change: one
    /// component, by its name, or nothing or several, by an empty name. The list makes that item current once it shows
    /// it, and shows none for anything else, so that what the window changes next is what the Object Inspector shows.
    void Follow(std::string name) {
        if (const TEntry* entry = Current(); entry && SameText(entry->Item->GetName(), name)) {
            FFollowed.reset();
            return;
        }
        FFollowed = std::move(name);
        Refresh();
    }

    /// Makes the item of that name current, when the list has it, and selects it in the designer too if asked; a
    /// name the list lacks, such as a control's, or none leaves the list without a current item.
    void GoTo(const std::string& name, bool select) {
        const int row = RowOf(name);
        {
            const TScopedValue refreshing(FRefreshing, true);
            FList->setCurrentRow(row);
        }
        if (select && row >= 0)
            FDesigner->SelectComponent(FEntries[size_t(row)].Item);
    }

    /// A new item after the last of the current item's level, or at the end of its submenu.
    void Add(bool submenu) {
        const TScopedValue changing(FChanging, true);
        const TEntry* entry = Current();
        Ref<IDesignComponent> parent = Menu();
        if (!parent)
            return;
        if (entry)
            parent = submenu ? entry->Item : entry->Item->GetParentComponent();
        // The item shows its name until it is captioned; it is made with it, in one change that one Undo takes back.
        const auto captioned = [](IDesignComponent& item) { item.SetPropValue("Caption", item.GetName()); };
        Ref<IDesignComponent> made;
        if (auto* root = dynamic_cast<TFormDesigner*>(FDesigner->GetRoot().Get()))
            made = root->CreateComponent(MenuItemClass, parent, std::nullopt, captioned);
        else if ((made = FDesigner->CreateComponent(MenuItemClass, parent, std::nullopt))) {
            captioned(*made);
            FDesigner->Modified();
        }
        if (!made)
            return;
        FNamedHere.insert(LowerCase(made->GetName()));
        Fill(made->GetName());
        FCaption->setFocus();
        FCaption->selectAll();
    }

    void Delete() { OnCurrentItem(TEditAction::Delete); }

    /// Cuts, copies or deletes the current item, its submenu with it, or pastes beside it, among the items of its
    /// level as Add Item puts a new one: the designer acts on its selection, which is made the item (for Paste the
    /// item's parent) first, as a control chosen on the form may have taken its place meanwhile. Without a current
    /// item only Paste acts, into the menu. The list then shows what was pasted, else the same row.
    bool OnCurrentItem(TEditAction action) {
        const TEntry* entry = Current();
        const bool paste = action == TEditAction::Paste;
        const Ref<IDesignComponent> target = !entry ? Menu() : paste ? entry->Item->GetParentComponent() : entry->Item;
        if (!target || (!entry && !paste))
            return false;
        const TScopedValue changing(FChanging, true);
        const int row = FList->currentRow();
        FDesigner->SelectComponent(target);
        FFollowed.reset();
        if (paste) {
            // Another program's contents come later: the list goes to what was pasted once the designer has it,
            // and leaves the designer's selection as it is until then, as the paste goes where that points.
            // A late paste that did not land leaves the list to whatever the user has chosen since.
            auto answer = std::make_shared<std::optional<bool>>();
            ++FPastesWaiting;
            FDesigner->Paste([self = QPointer(this), answer, row = std::max(row, 0)](bool pasted) {
                const bool late = answer->has_value();
                *answer = pasted;
                if (self)
                    --self->FPastesWaiting;
                if (!self || (late && !pasted))
                    return;
                const TScopedValue changing(self->FChanging, true);
                self->ShowAfter(std::exchange(self->FFollowed, {}), row);
            });
            if (answer->has_value())
                return **answer;
            *answer = true;
            return true;
        }
        const bool done = FDesigner->EditAction(action);
        FFollowed.reset();
        Fill(std::max(row, 0));
        return done;
    }

    void StoreCaption() {
        const TEntry* entry = Current();
        if (!entry || !FCaption->isModified())
            return;
        FCaption->setModified(false);
        const TScopedValue changing(FChanging, true);
        const std::string caption = FromQt(FCaption->text());
        // The caption begins the change and the name that follows it joins it, so that one Undo takes both back.
        entry->Item->SetPropValue("Caption", caption);
        NameAfter(*entry->Item, caption);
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
        // The name it had stays this window's: a caption taken back gives the item that name again.
        FNamedHere.insert(LowerCase(name));
    }

    int RowOf(std::string_view name) const {
        for (size_t index = 0; index < FEntries.size(); ++index)
            if (SameText(FEntries[index].Item->GetName(), name))
                return static_cast<int>(index);
        return -1;
    }

    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FMenu;
    std::string FMenuName;
    /// What the designer selected last, until the list shows it: an item's name, or empty for anything else.
    std::optional<std::string> FFollowed;
    std::vector<TEntry> FEntries;
    /// The names, lower case, that this window gave to the items it made, and those it gave them before: an item
    /// that has one of them was not named by the user.
    std::set<std::string> FNamedHere;
    QListWidget* FList;
    QLineEdit* FCaption;
    int FNotification = -1;
    /// While this window changes the form itself, and while it shows a change made elsewhere.
    bool FChanging = false, FRefreshing = false, FRefreshPosted = false, FDesignerGone = false;
    /// Hidden while a program runs, to show again when it ends.
    bool FHiddenByDesigners = false;
    /// The pastes that wait for another program's contents.
    int FPastesWaiting = 0;
};

/// The area that two rectangles share.
int Overlap(const QRect& one, const QRect& other) {
    const QRect shared = one.intersected(other);
    return shared.isEmpty() ? 0 : shared.width() * shared.height();
}

/// The window first shows beside the part of the form that the Design tab shows: to its right, else to its left,
/// below or above it, top or left edges level, whole on the screen and clear of the Menu Designers open beside other
/// forms. Where no place on the screen is clear of the form, it goes where it covers the least of it.
void PlaceBeside(QWidget& window, const Ref<IDesigner>& designer) {
    QWidget* form = designer->GetRootComponent()->GetWidget();
    if (!form || !form->isVisible())
        form = designer->GetSurface();
    if (!form || !form->isVisible() || !form->screen())
        return;
    if (!window.isVisible())
        window.adjustSize();
    const QRect screen = form->screen()->availableGeometry();
    // A form larger than the Design tab shows only in part; what the tab hides of it is not covered by the window.
    QRect shown = form->visibleRegion().boundingRect();
    if (shown.isEmpty())
        shown = form->rect();
    const QRect around(form->mapToGlobal(shown.topLeft()), shown.size());
    // A window not shown yet has no frame from the window manager: it takes that of the window the form stands in,
    // so that its title bar too stays on the screen.
    QSize frame = window.frameGeometry().size() - window.size();
    if (frame.isNull())
        if (const QWidget* framed = form->window(); framed && framed != &window)
            frame = framed->frameGeometry().size() - framed->size();
    const QSize size = window.size() + frame;
    std::vector<QRect> others;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && dynamic_cast<TMenuDesignerForm*>(top) && top->isVisible())
            others.push_back(top->frameGeometry());
    // The places to try, in the order they are preferred: beside the form first, then clear of the other windows.
    std::vector<int> xs{around.right() + 1, around.left() - size.width(), around.left()};
    std::vector<int> ys{around.top(), around.bottom() + 1, around.top() - size.height()};
    for (const QRect& other : others) {
        xs.insert(xs.end(), {other.right() + 1, other.left() - size.width()});
        ys.insert(ys.end(), {other.bottom() + 1, other.top() - size.height()});
    }
    // What a place costs: the part of the form it covers, then that of the other windows.
    std::pair<int, int> least{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    QPoint best = window.pos();
    for (const int y : ys)
        for (const int x : xs) {
            const QPoint place(
                std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())),
                std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
            const QRect there(place, size);
            int covered = 0;
            for (const QRect& other : others)
                covered += Overlap(there, other);
            if (const std::pair cost{Overlap(there, around), covered}; cost < least) {
                least = cost;
                best = place;
            }
        }
    window.move(best);
}

}  // namespace

std::string TMenuEditor::GetVerb(int index) {
    return index == 0 ? std::string(MenuDesignerVerb) : TComponentEditor::GetVerb(index);
}

void TMenuEditor::ExecuteVerb(int index) {
    if (index != 0)
        return TComponentEditor::ExecuteVerb(index);
    const Ref<IDesigner> designer = GetDesigner();
    const Ref<IDesignComponent> menu = GetComponent();
    TMenuDesignerForm* form = TMenuDesignerForm::Find(designer, menu->GetName());
    const bool opened = !form;
    if (opened)
        form = new TMenuDesignerForm(designer, menu);
    form->Show();
    // Placed once shown, when its layout has given it the size that it shows at.
    if (opened)
        PlaceBeside(*form, designer);
}

void RegisterMenuEditor() {
    static bool registered = false;
    if (std::exchange(registered, true))
        return;
    RegisterComponentEditor<TMenuEditor>("TMenu");
}

}  // namespace designer
