/*
 * Lets the user compose the New menu by dragging between a gallery list and a menu list. FDraft
 * holds the state and the lists merely display it: each change goes to the draft first, after
 * which ShowMenu and ShowCategory rebuild the rows. Rows of the menu list match the draft's
 * entries by index. The draft is stored when the user confirms, so cancelling discards everything,
 * the default application included.
 */
#include "tavrin/repository/new-menu/CustomizeNewFrm.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>

#include "controls/VirtualTree.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/dialogs/DialogMemory.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/repository/new-menu/NewMenuDraft.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

/// What is dragged is the selected row of the list that the format names.
constexpr char GalleryFormat[] = "application/x-orvo-gallery-item", MenuFormat[] = "application/x-orvo-menu-entry";

/// The data of a row in either list. Null is a separator.
TGalleryItem* ItemOf(const TVirtualNode* node) {
    // Null also comes back when there is no node, so callers for whom a separator matters have to
    // test the node first.
    return node ? node->DataOr<TGalleryItem*>() : nullptr;
}

/// A flat list of items whose rows can be dragged.
class TItemList : public TVirtualTree {
public:
    TItemList(std::string_view name, const char* format) : TVirtualTree(name), FFormat(format) {
        setRootIsDecorated(false);
        OnGetImage = [](TVirtualNode& node, int) {
            return ItemOf(&node) ? ItemOf(&node)->Icon.Image : ThemeIcon("menu-separator");
        };
    }

    /// A row was let go outside the list, where nothing took it.
    std::function<void()> OnDraggedOut;

private:
    void startDrag(Qt::DropActions) override {
        auto* drag = new QDrag(this);
        drag->setMimeData(new QMimeData);
        // The format alone is the message and carries no bytes; the receiver reads the selected
        // row of the list it names.
        drag->mimeData()->setData(FFormat, {});
        if (OnDraggedOut)
            drag->setDragCursor(ThemeIcon("edit-delete").pixmap(22), Qt::IgnoreAction);
        // Waits until the drag ends. A drop that was taken, such as a reordering within the menu,
        // must not count as dragging out, and neither must one that ends over this list.
        const bool taken = drag->exec(Qt::MoveAction) != Qt::IgnoreAction;
        // After Escape the button is still down.
        if (OnDraggedOut && !taken && !QGuiApplication::mouseButtons() &&
            !rect().contains(mapFromGlobal(QCursor::pos())))
            Guarded(OnDraggedOut);
    }

    // The pointer is kept without a copy, so the string must outlive the list, as the constants
    // above do.
    const char* FFormat;
};

class TCustomizeNewForm : public TDialog {
public:
    TCustomizeNewForm();

private:
    void BuildBody();
    void ConnectLists();
    void ShowCategory();
    void ShowMenu(size_t selected);
    void SetDefaultApplication(const TGalleryItem* item);

    void AddSelected(size_t position);
    void RemoveSelected();
    void RenameSelected();
    void DropOnMenu(const TTreeDrop& drop);
    /// Null for a separator, and for what comes from elsewhere.
    TGalleryItem* DraggedItem(const QMimeData& data) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Loaded with items that make no sense just now, since the menu is also meant for other
    // situations.
    TNewMenuDraft FDraft{LoadWholeGallery()};

    TVirtualTree* FCategories = new TVirtualTree("trvwCategories");
    TItemList* FGallery = new TItemList("btngrpGalleryItems", GalleryFormat);
    TItemList* FMenu = new TItemList("btngrpNewItems", MenuFormat);
    QPushButton* FDefaultApp = Button("btnDefaultApp", "", [this] { SetDefaultApplication(nullptr); });
    QLabel* FDefaultNote = Note("memDefault");
};

TCustomizeNewForm::TCustomizeNewForm() : TDialog("Customize New Menu", 2319) {
    BuildBody();
    // Must precede the first selection below, because selecting a category is what fills the
    // gallery list.
    ConnectLists();
    OnAccept([this] { FDraft.Store(); });

    GetCategories(*FCategories);
    // Judged by all items, whereas the list beside it takes the available ones, so a category can
    // stay although it has just the separator to show.
    RemoveUnusedCategories(*FCategories, FDraft.AllItems());
    FCategories->SelectOnly(FCategories->First());
    ShowMenu(0);
    // A failure here is reported and the dialog still opens. The next call writes the draft's own
    // value back to it, which is how the button gets its text and icon.
    Guarded([this] { FDraft.LoadDefaultApplication(); });
    SetDefaultApplication(FDraft.DefaultApplication());
}

void TCustomizeNewForm::BuildBody() {
    QSplitter* gallery = Splitter("Splitter2", Qt::Horizontal, {Stretch(FCategories), Stretch(FGallery)});
    // The letter leads to the categories; Tab goes on from them into the items beside them.
    QLabel* galleryCaption = Label("lblGalleryItems", "&Gallery Items");
    galleryCaption->setBuddy(FCategories);
    QSplitter* panes = Splitter(
        "Splitter1", Qt::Horizontal,
        {Stretch(Column{galleryCaption, Stretch(gallery)}),
         Stretch(Column{"&Menu Items", Stretch(FMenu), "&Default Application on Startup", FDefaultApp, FDefaultNote})});
    SetBody(Column{
        Stretch(panes), HorizontalLine(),
        Note("Memo1", "Drag and drop Gallery Items from the left side to the right to include them on your menu."),
        Buttons(Ok | Cancel | Help)});
    gallery->setSizes({200, 200});
    setMinimumSize(501, 376);
    static TDialogMemory memory{{740, 460}, {410, 300}};
    memory.Attach(*this, panes);

    FDefaultApp->setToolTip("Click to remove the default applicaiton");
    // The button has no drop handling of its own: Qt delivers drag events to it because of this
    // flag, and the filter passes them to the dialog.
    FDefaultApp->setAcceptDrops(true);
    FDefaultApp->installEventFilter(this);
}

void TCustomizeNewForm::ConnectLists() {
    FCategories->OnSelectionChanged.Add(this, &TCustomizeNewForm::ShowCategory);

    FGallery->OnGetText = [](TVirtualNode& node, int) { return ItemOf(&node) ? ItemOf(&node)->Name : "Separator"; };
    // The size is read on each call, so the item goes after the entries present at that moment.
    const auto append = [this] { AddSelected(FDraft.Entries().size()); };
    FGallery->OnEnter.Add(this, append);
    FGallery->OnDoubleClick.Add(this, append);

    FMenu->OnGetText = [this](TVirtualNode& node, int) {
        // Looks the entry up by row number, so the rows must be rebuilt whenever entries are
        // added, moved or removed. The caption is the entry's own and may differ from the item's
        // name.
        const auto& [item, caption] = FDraft.Entries().at(node.Index());
        return item ? AddPersonalityName(caption, *item) : "Separator";
    };
    FMenu->OnDragOver = [](TTreeDrop& drop) {
        // The list is flat, so dropping onto a row counts as dropping above it.
        if (drop.Mode == TDropMode::OnNode)
            drop.Mode = TDropMode::Above;
        return drop.Data.hasFormat(GalleryFormat) || drop.Data.hasFormat(MenuFormat);
    };
    FMenu->OnDragDrop = [this](TTreeDrop& drop) { DropOnMenu(drop); };
    FMenu->OnDraggedOut = [this] { RemoveSelected(); };
    FMenu->OnEnter.Add(this, &TCustomizeNewForm::RenameSelected);
    FMenu->OnDoubleClick.Add(this, &TCustomizeNewForm::RenameSelected);
    (new TActionList(FMenu))->Add({.Name = "RemoveEntry", .Shortcut = "Del", .Execute = [this] { RemoveSelected(); }});
}

void TCustomizeNewForm::ShowCategory() {
    FGallery->Clear();
    // The first row has no data, which makes it the separator; it is offered in every category.
    FGallery->AddChild(nullptr);
    if (TVirtualNode* node = FCategories->FirstSelected())
        for (TGalleryItem* item : FillFromCategory(*node, FDraft.AvailableItems()))
            FGallery->AddChild(nullptr, item);
}

void TCustomizeNewForm::ShowMenu(size_t selected) {
    FMenu->Clear();
    for (const auto& entry : FDraft.Entries())
        FMenu->AddChild(nullptr, entry.Item.get());
    // Clamped to the last row: after the last of four entries is removed, index 3 becomes 2.
    FMenu->SelectOnly(FMenu->Child(nullptr, std::min(static_cast<int>(selected), FMenu->RootNodeCount() - 1)));
}

void TCustomizeNewForm::SetDefaultApplication(const TGalleryItem* item) {
    // Null clears the default, which is what a click on the button does.
    FDraft.SetDefaultApplication(item);
    // Escaped so that an ampersand in a name is displayed instead of becoming a shortcut.
    SetText(FDefaultApp, item ? EscapeHotkeys(AddPersonalityName(item->Name, *item)) : "[Drag an item here]");
    FDefaultApp->setIcon(item ? item->Icon.Image : QIcon());
    SetText(FDefaultNote, item ? "Click to remove the default application."
                               : "Drag any item here to set it as the default application.");
}

void TCustomizeNewForm::AddSelected(size_t position) {
    const TVirtualNode* node = FGallery->FirstSelected();
    if (!node)
        return;
    // A null item inserts a separator.
    FDraft.Insert(ItemOf(node), position);
    ShowMenu(position);
    // Filled again because the available items may have changed with the insertion.
    ShowCategory();
}

void TCustomizeNewForm::RemoveSelected() {
    const TVirtualNode* node = FMenu->FirstSelected();
    if (!node)
        return;
    const int index = node->Index();
    // The rows hold bare pointers to the draft's items, so they go before the entry does. Clearing
    // destroys the node as well, which is why its index was taken first.
    FMenu->Clear();
    FDraft.Remove(index);
    ShowMenu(index);
    ShowCategory();
}

void TCustomizeNewForm::RenameSelected() {
    const TVirtualNode* node = FMenu->FirstSelected();
    // Leaves when nothing is selected and also for a separator, which has no caption.
    if (!ItemOf(node))
        return;
    if (const auto caption = InputQuery(
            "Menu Item Caption", "Enter a caption for the menu item:", FDraft.Entries().at(node->Index()).Caption)) {
        FDraft.Rename(node->Index(), *caption);
        // Repainting is enough: the text is fetched from the draft, and neither the rows nor their
        // order changed.
        FMenu->Invalidate();
    }
}

void TCustomizeNewForm::DropOnMenu(const TTreeDrop& drop) {
    // Below adds one: dropping below row 2 gives position 3, above it gives 2. Without a target
    // row the entry goes to the end.
    const size_t position =
        drop.Target ? drop.Target->Index() + (drop.Mode == TDropMode::Below) : FDraft.Entries().size();
    // For a move, the position counts the rows with the dragged one still in place, and the result
    // of Move tells which row to select.
    if (drop.Data.hasFormat(GalleryFormat))
        AddSelected(position);
    else if (const TVirtualNode* node = FMenu->FirstSelected())
        ShowMenu(FDraft.Move(node->Index(), position));
}

TGalleryItem* TCustomizeNewForm::DraggedItem(const QMimeData& data) const {
    if (data.hasFormat(GalleryFormat))
        return ItemOf(FGallery->FirstSelected());
    return data.hasFormat(MenuFormat) ? ItemOf(FMenu->FirstSelected()) : nullptr;
}

bool TCustomizeNewForm::eventFilter(QObject* watched, QEvent* event) {
    // In Qt the drag-enter and drag-move events derive from QDropEvent, so this one cast covers
    // them and the drop itself.
    auto* drop = dynamic_cast<QDropEvent*>(event);
    if (watched != FDefaultApp || !drop)
        return TDialog::eventFilter(watched, event);
    const TGalleryItem* item = DraggedItem(*drop->mimeData());
    // Answered for enter and move too, so the cursor already shows whether the item fits:
    // separators and items that are not projects are refused. The default changes on the drop
    // alone.
    drop->setAccepted(item && item->GetProject());
    if (drop->isAccepted() && drop->type() == QEvent::Drop)
        SetDefaultApplication(item);
    return true;
}

}  // namespace

void CustomizeNewMenu() {
    TCustomizeNewForm().ShowModal();
}

}  // namespace tavrin
