/*
 * Presents a designer's tree of sprigs as rows of the structure view and carries the user's
 * actions back to the designer. The rows are a snapshot: news that alters the tree goes to
 * Changed, which marks them stale and posts one refresh, and EnsureNodes rebuilds them when they
 * are next asked for. Expansion and the marked item are kept on the context, so they outlast a
 * rebuild. Selection runs both ways, through ContextNodeSelected and SelectionChanged, with
 * FSelecting keeping one from answering the other. Each designer's context is shared, and lives
 * only as long as someone holds it.
 */
#include "form-designer/sprigs/SprigStructure.h"

#include <algorithm>

#include <QMenu>
#include <QMimeData>
#include <QPointer>

#include "base/Errors.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "ui/Connect.h"
#include "ui/Keys.h"
#include "ui/QtText.h"

inline namespace dravel {

namespace {

constexpr char StructureType[] = "Designer.StructureType";
constexpr char SprigsMimeType[] = "application/x-lintera-structure-items";

/// The contexts made so far, by designer; the context itself is held by whoever uses it.
std::map<const void*, TWeak<TSprigStructureContext>>& Contexts() {
    // The keys are bare identities and keep no designer alive. DesignerClosed removes an entry for
    // good, and an entry whose context has ended is replaced by SprigStructureContext.
    static std::map<const void*, TWeak<TSprigStructureContext>> contexts;
    return contexts;
}

/// A command of the designer's local menu, as the structure's menu shows it; a submenu's commands are its items.
class TDesignerMenuItem : public IOTAStructureNodeMenuItem {
public:
    explicit TDesignerMenuItem(QAction* action) : FAction(action) {}

    std::string GetCaption() override { return FAction ? FromQt(FAction->text()) : std::string(); }
    std::string GetName() override { return FAction ? FromQt(FAction->objectName()) : std::string(); }
    bool GetChecked() override { return FAction && FAction->isChecked(); }
    bool GetEnabled() override { return FAction && FAction->isEnabled(); }
    bool GetVisible() override { return FAction && FAction->isVisible(); }
    // The designer's keys belong to the form; the structure's menu only names the commands.
    std::string GetShortCut() override { return {}; }
    int GetImageIndex() override { return -1; }
    int GetCount() override { return static_cast<int>(Commands().size()); }
    // The list is read anew on each call, so the index is checked against what the submenu holds
    // now. With Cut, a separator and Paste in it, GetCount gives 2 and GetItem(1) is Paste.
    Ref<IOTAStructureNodeMenuItem> GetItem(int index) override {
        const auto commands = Commands();
        return index >= 0 && index < static_cast<int>(commands.size()) ? New<TDesignerMenuItem>(commands[index])
                                                                        : nullptr;
    }
    void Invoke() override {
        if (FAction)
            FAction->trigger();
    }

    /// The menu's commands, without its separators.
    static std::vector<QAction*> CommandsOf(const QMenu& menu) {
        std::vector<QAction*> commands;
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                commands.push_back(action);
        return commands;
    }

private:
    std::vector<QAction*> Commands() const {
        return FAction && FAction->menu() ? CommandsOf(*FAction->menu()) : std::vector<QAction*>{};
    }

    // Becomes null when Qt destroys the action, as happens to a menu's own actions when
    // InitPopupMenu replaces that menu. An item still held by the view then reads as unnamed,
    // disabled and invisible, and Invoke does nothing.
    QPointer<QAction> FAction;
};

/// Passes the designers' news on to a context while it lives. The list of listeners holds this, not the context,
/// so that the context ends when its last user lets go of it, whether or not its designer closed first.
class TContextNotification : public IDesignNotification {
public:
    explicit TContextNotification(TSprigStructureContext& context) : FContext(&context) {}

    void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override {
        if (auto context = FContext.Lock())
            context->ItemDeleted(designer, item);
    }
    void ItemInserted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override {
        if (auto context = FContext.Lock())
            context->ItemInserted(designer, item);
    }
    void ItemsModified(const Ref<IDesigner>& designer) override {
        if (auto context = FContext.Lock())
            context->ItemsModified(designer);
    }
    void SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) override {
        if (auto context = FContext.Lock())
            context->SelectionChanged(designer, selection);
    }
    void DesignerOpened(const Ref<IDesigner>& designer, bool resurrecting) override {
        if (auto context = FContext.Lock())
            context->DesignerOpened(designer, resurrecting);
    }
    void DesignerClosed(const Ref<IDesigner>& designer, bool goingDormant) override {
        // The locked reference holds the context until the call returns, so it cannot end halfway
        // through its own cleanup.
        if (auto context = FContext.Lock())
            context->DesignerClosed(designer, goingDormant);
    }

private:
    TWeak<TSprigStructureContext> FContext;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

TSprigStructureNode::TSprigStructureNode(TSprigStructureContext& context, TSprigStructureNode* parent,
                                         const TSprig& sprig)
    : FContext(&context),
      FParent(parent),
      FItem(sprig.Item()),
      FCaption(sprig.Caption()),
      FKind(sprig.Kind()),
      FSprig(&sprig) {}

int TSprigStructureNode::AddChildNode(const Ref<IOTAStructureNode>& node, int index) {
    auto child = Ref<TSprigStructureNode>(dynamic_cast<TSprigStructureNode*>(node.Get()));
    if (!child)
        throw Exception("Only the form's own items can be added to its structure");
    // A negative index appends and one past the end is pulled back: with three children, -1 and 7
    // both become 3, while 1 stays 1. The index returned is the one really used.
    index = std::clamp(index < 0 ? int(FChildren.size()) : index, 0, int(FChildren.size()));
    child->FParent = this;
    FChildren.insert(FChildren.begin() + index, child);
    return index;
}

Ref<IOTAStructureNode> TSprigStructureNode::GetChild(int index) {
    if (index < 0 || index >= int(FChildren.size()))
        return nullptr;
    return FChildren[index];
}

// Records the state on the context as well as on the row, because the next rebuild discards the
// row and MakeNode reads the state back. A row that outlives its context changes only itself.
void TSprigStructureNode::SetExpanded(bool expanded) {
    FExpanded = expanded;
    auto context = FContext.Lock();
    if (!context)
        return;
    if (FItem)
        context->FExpansion[FItem.Identity()] = expanded;
    else if (auto parent = FParent.Lock(); parent && parent->FItem)
        context->FListExpansion[{parent->FItem.Identity(), FCaption}] = expanded;
}

// Takes away the row alone. The sprig behind it is untouched and gets a row again at the next
// rebuild; an index out of range is ignored.
void TSprigStructureNode::RemoveChildNode(int index) {
    if (index >= 0 && index < int(FChildren.size()))
        FChildren.erase(FChildren.begin() + index);
}

// ---------------------------------------------------------------------------------------------------------------

TSprigStructureContext::TSprigStructureContext(Ref<IDesigner> designer)
    : FRoot(std::make_unique<TRootSprig>(std::move(designer))) {}

void TSprigStructureContext::AfterConstruction() {
    // What is registered is a weak forwarder, so the registration does not keep this context
    // alive. The index is needed to take it back, in BeforeDestruction or earlier in
    // DesignerClosed.
    FNotificationIndex = RegisterDesignNotification(New<TContextNotification>(*this));
}

void TSprigStructureContext::BeforeDestruction() {
    UnregisterDesignNotification(std::exchange(FNotificationIndex, -1));
}

// For a form named Form1 this gives "Designer.StructureType.Form1". Without a designer or a root
// the name is empty and the text ends in the dot.
std::string TSprigStructureContext::GetContextIdent() {
    const auto designer = Designer();
    const auto root = designer ? designer->GetRootComponent() : nullptr;
    return std::string(StructureType) + "." + (root ? root->GetName() : std::string());
}

std::string TSprigStructureContext::GetStructureType() {
    return StructureType;
}

unsigned TSprigStructureContext::GetTreeOptions() {
    // Several rows can be selected, so the selection and drag code walks the whole tree for marked
    // rows. A right click selects too, which InitPopupMenu relies on when it asks for the selected
    // sprig.
    return unsigned(TOTAStructureTreeOption::MultiSelect) | unsigned(TOTAStructureTreeOption::RightClickSelect);
}

bool TSprigStructureContext::SameContext(const Ref<IOTAStructureContext>& other) {
    return other == this;
}

void TSprigStructureContext::InitPopupMenu(const Ref<IOTAStructureNode>&, const Ref<IOTAStructureNodeMenuItem>& menu) {
    const auto designer = Designer();
    if (!designer || !menu)
        return;
    // Must come before the questions to FRoot below: SelectedSprigs reports nothing while the rows
    // are stale, and the commands to add depend on the selected sprig.
    EnsureNodes();
    // The row under the mouse is selected by now, so the commands act on its component.
    FDesignerMenu = std::make_unique<QMenu>();
    // What can be added below the row comes first, as in the Object TreeView.
    const TWeak<TSprigStructureContext> self(this);
    const int addCount = FRoot->SelectedAddTypeCount();
    for (int index = 0; index < addCount; ++index) {
        auto* add = FDesignerMenu->addAction(ToQt(FRoot->SelectedAddType(index)));
        add->setObjectName(ToQt("AddTypeItem" + std::to_string(index)));
        // The command holds the context weakly, since the context owns the menu and a strong
        // reference would close a circle. FRoot is tested as well because DesignerClosed drops it
        // while the context may live on.
        Connect(add, &QAction::triggered, add, [self, index] {
            if (const auto context = self.Lock(); context && context->FRoot)
                context->FRoot->AddToSelected(index);
        });
    }
    if (addCount > 0)
        FDesignerMenu->addSeparator();
    designer->FillLocalMenu(*FDesignerMenu);
    FSprigMenu = std::make_unique<QMenu>();
    if (TSprig* sprig = FRoot->SelectedSprig())
        sprig->PrepareMenu(*FSprigMenu);
    // The items wrap actions without owning them, so both menus are members and stay until the
    // next popup replaces them.
    for (QAction* action : TDesignerMenuItem::CommandsOf(*FDesignerMenu))
        menu->InsertItem(-1, New<TDesignerMenuItem>(action));
    for (QAction* action : TDesignerMenuItem::CommandsOf(*FSprigMenu))
        menu->InsertItem(-1, New<TDesignerMenuItem>(action));
}

void TSprigStructureContext::TSprigRows::AfterItemsModified() {
    FContext.Changed(true);
}

std::vector<TSprig*> TSprigStructureContext::TSprigRows::SelectedSprigs() {
    std::vector<TSprig*> sprigs;
    // While the rows are stale their sprig pointers may no longer match the tree, and RootItemNode
    // would start a rebuild in the middle of the caller's work. An empty answer avoids both.
    if (FContext.FNodesStale)
        return sprigs;
    // Walks each parent before its children, so the sprigs come in the order of the rows.
    const auto collect = [&](const auto& self, const TSprigStructureNode& node) -> void {
        if (node.FSelected && node.FSprig)
            sprigs.push_back(const_cast<TSprig*>(node.FSprig));
        for (const auto& child : node.FChildren)
            self(self, *child);
    };
    if (const auto root = FContext.RootItemNode())
        collect(collect, *root);
    return sprigs;
}

// The rows

int TSprigStructureContext::GetRootNodeCount() {
    EnsureNodes();
    return FTop ? 1 : 0;
}

Ref<IOTAStructureNode> TSprigStructureContext::GetRootNode(int index) {
    EnsureNodes();
    return index == 0 ? Ref<IOTAStructureNode>(FTop) : nullptr;
}

Ref<TSprigStructureNode> TSprigStructureContext::RootItemNode() {
    EnsureNodes();
    // The item rows begin one level below FTop. Walks start here so that the root's sprig, which
    // FTop shows too, is met once.
    return FTop && !FTop->Children().empty() ? FTop->Children().front() : nullptr;
}

Ref<TSprigStructureNode> TSprigStructureContext::NodeOf(const Ref<IInterface>& item) {
    EnsureNodes();
    const auto found = FByItem.find(item.Identity());
    return found == FByItem.end() ? nullptr : found->second;
}

void TSprigStructureContext::EnsureNodes() {
    if (!FNodesStale)
        return;
    // Cleared before the work starts, so that a call that comes back here during the rebuild
    // returns at once. It also stays cleared when the designer is dormant and there are no rows;
    // DesignerOpened makes them stale again.
    FNodesStale = false;
    FByItem.clear();
    FTop = nullptr;
    const auto designer = Designer();
    if (!designer || designer->GetIsDormant())
        return;
    FRoot->Repopulate();
    // Attached once its sprigs are whole, so that attaching rebuilds nothing.
    if (!FRoot->SprigDesigner())
        FRoot->SetSprigDesigner(&FRows);
    if (!FRoot->Item())
        return;
    // The top row and its single child both show the root sprig. Only the child is made by
    // MakeNode and so entered in FByItem, which means NodeOf and the selection find the child.
    FTop = New<TSprigStructureNode>(*this, nullptr, *FRoot);
    FTop->Add(MakeNode(FTop.Get(), *FRoot));
    // Comes last because it looks rows up in FByItem and opens their parents up to FTop.
    MarkSelection(designer->GetSelection());
}

Ref<TSprigStructureNode> TSprigStructureContext::MakeNode(TSprigStructureNode* parent, const TSprig& sprig) {
    auto node = New<TSprigStructureNode>(*this, parent, sprig);
    // The root's row starts open, so that the form's components show at once.
    node->FExpanded = sprig.Parent() == nullptr;
    // A recorded state overrides the default set above. The two maps are the ones SetExpanded
    // fills: by the item's identity, or by the parent item and the caption for a row without an
    // item.
    if (const auto expansion = FExpansion.find(sprig.Item().Identity()); sprig.Item() && expansion != FExpansion.end())
        node->FExpanded = expansion->second;
    else if (parent && parent->FItem && !sprig.Item())
        if (const auto list = FListExpansion.find({parent->FItem.Identity(), node->FCaption}); list != FListExpansion.end())
            node->FExpanded = list->second;
    if (sprig.Item())
        FByItem[sprig.Item().Identity()] = node;
    std::vector<const TSprig*> children;
    for (const auto& child : sprig.Children())
        if (!child->Hidden())
            children.push_back(child.get());
    // Rows sort as the Object TreeView sorts them; a collection keeps its items' order.
    if (sprig.SortsChildren())
        std::ranges::stable_sort(children, [](const TSprig* first, const TSprig* second) {
            return CompareNames(first->Caption(), second->Caption()) < 0;
        });
    for (const TSprig* child : children)
        node->Add(MakeNode(node.Get(), *child));
    return node;
}

// A row points into FRoot's tree without owning anything there, so its sprig is handed out only
// while the rows are current and only for a row of this very context. Callers must expect null.
TSprig* TSprigStructureContext::SprigOf(const Ref<IOTAStructureNode>& node) const {
    const auto* row = dynamic_cast<const TSprigStructureNode*>(node.Get());
    if (FNodesStale || !row || row->FContext.Get() != this)
        return nullptr;
    return const_cast<TSprig*>(row->FSprig);
}

bool TSprigStructureContext::CanDragNode(const Ref<IOTAStructureNode>& node) {
    const TSprig* sprig = SprigOf(node);
    const auto component = sprig ? sprig->Component() : nullptr;
    return component && !component->IsRoot();
}

// The dragged items stay in FDragged; the mime data is only an empty marker by which DragOverNode
// knows the drag. Selected rows that are no component, and the root, are left out, and with
// nothing left no drag starts.
bool TSprigStructureContext::GetDragData(QMimeData& data) {
    FDragged.clear();
    const auto collect = [&](const auto& self, const TSprigStructureNode& node) -> void {
        if (node.FSelected && Supports<IDesignComponent>(node.FItem) && !node.FSprig->Component()->IsRoot())
            FDragged.push_back(node.FItem);
        for (const auto& child : node.FChildren)
            self(self, *child);
    };
    if (const auto root = RootItemNode())
        collect(collect, *root);
    if (FDragged.empty())
        return false;
    data.setData(SprigsMimeType, QByteArray());
    return true;
}

bool TSprigStructureContext::DragOverNode(const Ref<IOTAStructureNode>& target, const QMimeData& data, unsigned,
                                          TOTADropMode mode) {
    const TSprig* onto = SprigOf(target);
    if (!onto || mode != TOTADropMode::OnNode || !data.hasFormat(SprigsMimeType) || FDragged.empty())
        return false;
    // One refusal refuses the whole drop: if two of three dragged items fit the target, none is
    // accepted. An item deleted since the drag began is no longer found and refuses it too.
    return std::ranges::all_of(FDragged, [&](const auto& item) {
        const TSprig* dragged = FRoot->Find(item);
        return dragged && !dragged->Parents(*onto) && onto->DragOver(*dragged);
    });
}

void TSprigStructureContext::DragDropOnNode(const Ref<IOTAStructureNode>& target, const QMimeData& data,
                                            unsigned keyState, TOTADropMode mode) {
    if (!DragOverNode(target, data, keyState, mode))
        return;
    TSprig* onto = SprigOf(target);
    // Emptied before anything moves, so the same drag cannot be dropped twice.
    const auto dragged = std::exchange(FDragged, {});
    bool changed = false;
    // The sprigs are rebuilt only when the rows are next asked for, so they stay whole in between.
    for (const auto& item : dragged)
        if (TSprig* sprig = FRoot->Find(item))
            changed = onto->DragDrop(*sprig) || changed;
    if (!changed)
        return;
    // What was dropped stays in view.
    if (auto* row = dynamic_cast<TSprigStructureNode*>(target.Get()))
        row->SetExpanded(true);
    Changed(true);
}

// A marked item takes the place of the designer's selection, but only if a row for it is found;
// otherwise the selected components are marked. It is sought by name path, which still fits after
// a rebuild has made new rows.
void TSprigStructureContext::MarkSelection(const TDesignSelection& selection) {
    for (auto& [identity, node] : FByItem)
        node->FSelected = false;
    if (!FMarkedItem.empty()) {
        bool marked = false;
        for (auto& [identity, node] : FByItem)
            if (node->FItem && node->FItem->GetNamePath() == FMarkedItem)
                RevealSelected(*node), marked = true;
        if (marked)
            return;
    }
    for (const auto& component : selection)
        if (const auto found = FByItem.find(component.Identity()); found != FByItem.end())
            RevealSelected(*found->second);
}

void TSprigStructureContext::RevealSelected(TSprigStructureNode& node) {
    node.FSelected = true;
    // The view shows only rows below open ones, and takes its selection from the rows it shows: a selected node
    // without a row would stay selected through the user's next click and join the selection that click makes.
    for (auto parent = node.FParent.Lock(); parent; parent = parent->FParent.Lock())
        parent->SetExpanded(true);
}

void MarkStructureItem(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& item) {
    const auto found = Contexts().find(designer.Identity());
    const auto context = found == Contexts().end() ? nullptr : found->second.Lock();
    if (!context || !context->IsMine(designer))
        return;
    // A null item clears the mark, which brings the designer's own selection back.
    context->FMarkedItem = item ? item->GetNamePath() : std::string();
    // Stale rows need no marking here, since EnsureNodes marks the selection when it has rebuilt
    // them.
    if (!context->FNodesStale)
        context->MarkSelection(designer->GetSelection());
    context->Changed(false);
}

// With rebuild the sprigs and rows are made anew at the next question; without it the view only
// reads the present rows again, as after a change of selection.
void TSprigStructureContext::Changed(bool rebuild) {
    if (rebuild) {
        FNodesStale = true;
        FRoot->SetRepopulateNeeded();
    }
    if (FRefreshPosted)
        return;
    FRefreshPosted = true;
    // Several changes in one command give one refresh, once the command is over.
    Post(this, [this] {
        // Reset before the view is told, so that a change made during the refresh can post another
        // one.
        FRefreshPosted = false;
        const auto view = Service<IOTAStructureView>();
        // The view may have turned to another context by the time this runs, and then it is left
        // alone.
        if (view && view->GetStructureContext() == this)
            Guarded([&view] { view->StructureChanged(false); });
    });
}

// What the user does in the view

void TSprigStructureContext::ContextNodeSelected(const Ref<IOTAStructureNode>&) {
    const auto designer = Designer();
    // The selection set below comes back as news through SelectionChanged. The counter makes both
    // methods ignore such echoes, and the TFinally lowers it on every way out, exceptions
    // included.
    if (!designer || FSelecting > 0)
        return;
    ++FSelecting;
    const TFinally unlock([this] { --FSelecting; });
    FMarkedItem.clear();
    // One row of an item that its sprig selects itself.
    std::vector<const TSprigStructureNode*> rows;
    const auto selected = [&](const auto& self, const TSprigStructureNode& node) -> void {
        if (node.FSelected)
            rows.push_back(&node);
        for (const auto& child : node.FChildren)
            self(self, *child);
    };
    if (const auto root = RootItemNode())
        selected(selected, *root);
    // A single row that is no component, such as a collection's item, is offered to its sprig
    // first. If Select declines, the code below finds no component in the row and clears the
    // designer's selection.
    if (rows.size() == 1 && !FNodesStale && !Supports<IDesignComponent>(rows.front()->FItem))
        if (auto* sprig = const_cast<TSprig*>(rows.front()->FSprig); sprig && sprig->Select())
            return;
    // The view has marked the rows it selects; the designer takes their components, in the rows' order.
    TDesignSelection selection;
    const auto collect = [&](const auto& self, const TSprigStructureNode& node) -> void {
        if (node.FSelected)
            if (auto component = Supports<IDesignComponent>(node.FItem))
                selection.push_back(std::move(component));
        for (const auto& child : node.FChildren)
            self(self, *child);
    };
    if (const auto root = RootItemNode())
        collect(collect, *root);
    if (selection.empty())
        designer->ClearSelection();
    else
        designer->SetSelection(selection);
}

// Opens the component's editor, as a default action on the row. False means that nothing was done,
// which is the answer for rows without a component.
bool TSprigStructureContext::ContextDefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned) {
    const auto designer = Designer();
    const auto* row = dynamic_cast<TSprigStructureNode*>(node.Get());
    const auto component = row ? Supports<IDesignComponent>(row->Item()) : nullptr;
    if (!designer || !component)
        return false;
    const auto editor = designer->GetComponentEditor(component);
    if (!editor)
        return false;
    editor->Edit();
    return true;
}

TEditState TSprigStructureContext::GetContextEditState() {
    if (!Designer())
        return {};
    // Brings the selected rows up to date before the sprigs are asked, because SelectedSprigs is
    // empty while they are stale.
    EnsureNodes();
    return FRoot->GetEditState();
}

bool TSprigStructureContext::HandleEditAction(TEditAction action) {
    if (!Designer())
        return false;
    EnsureNodes();
    // Delete goes by what the selected rows' sprigs say; the rest is the designer's.
    return FRoot->EditAction(action);
}

void TSprigStructureContext::HandleKeyDown(const Ref<IOTAStructureNode>&, unsigned keyState, int& key) {
    constexpr unsigned modifiers = unsigned(TOTAKeyState::Shift) | unsigned(TOTAKeyState::Ctrl);
    // Only a plain Delete is taken, and only when the selection can be deleted. Shift+Delete and
    // Ctrl+Delete leave the key as it was.
    if (key != vkDelete || (keyState & modifiers) || !GetContextEditState().Has(TEditAbility::CanDelete))
        return;
    HandleEditAction(TEditAction::Delete);
    // A zero key tells the caller that it has been used.
    key = 0;
}

// What the designers say

void TSprigStructureContext::ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) {
    if (IsMine(designer))
        Changed(true);
}

void TSprigStructureContext::ItemInserted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) {
    if (IsMine(designer))
        Changed(true);
}

void TSprigStructureContext::ItemsModified(const Ref<IDesigner>& designer) {
    if (IsMine(designer))
        Changed(true);
}

void TSprigStructureContext::SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) {
    // News of every designer arrives here, so others are filtered out, as are the echoes of
    // ContextNodeSelected.
    if (!IsMine(designer) || FSelecting > 0)
        return;
    // A new selection ends the mark, which would otherwise hide it in MarkSelection.
    FMarkedItem.clear();
    if (!FNodesStale)
        MarkSelection(selection);
    Changed(false);
}

void TSprigStructureContext::DesignerOpened(const Ref<IDesigner>& designer, bool) {
    if (IsMine(designer))
        Changed(true);
}

void TSprigStructureContext::DesignerClosed(const Ref<IDesigner>& designer, bool goingDormant) {
    if (!IsMine(designer))
        return;
    // Must run while FRoot still exists, since it calls into it. It also leaves the rows stale, so
    // SprigOf hands out no pointer into the tree dropped below.
    Changed(true);
    // A dormant designer can open again, so its context, root and registration are kept for
    // DesignerOpened.
    if (goingDormant)
        return;
    // The designer goes: so do its rows, and the context lets go of it.
    Contexts().erase(designer.Identity());
    FRoot = nullptr;
    FByItem.clear();
    FTop = nullptr;
    // The exchange leaves -1 behind, so BeforeDestruction does not give back the same index a
    // second time.
    UnregisterDesignNotification(std::exchange(FNotificationIndex, -1));
}

// ---------------------------------------------------------------------------------------------------------------

Ref<IOTAStructureContext> SprigStructureContext(const Ref<IDesigner>& designer) {
    if (!designer)
        return nullptr;
    auto& contexts = Contexts();
    // A live context is returned again, so that SameContext, which compares identities, holds for
    // all users of one designer.
    if (const auto found = contexts.find(designer.Identity()); found != contexts.end())
        if (auto context = found->second.Lock())
            return context;
    auto context = New<TSprigStructureContext>(designer);
    // The map keeps only a weak reference, so the caller must hold the result; once the last
    // reference goes, the next call makes a new context without the expansion recorded before.
    contexts[designer.Identity()] = context;
    return context;
}

}  // namespace dravel
