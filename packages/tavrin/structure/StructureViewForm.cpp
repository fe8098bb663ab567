#include "tavrin/structure/StructureViewForm.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QToolBar>
#include <unordered_set>

#include "base/Errors.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/structure/StructureImages.h"
#include "tavrin/structure/StructureMenuItems.h"
#include "tavrin/structure/StructureViewServices.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// By character code, except that a run of digits counts as its number: "Button2" comes before "Button10", and
/// "Button1: TButton" before "Button10: TButton".
bool CaptionLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (!IsDigit(a[i]) || !IsDigit(b[j])) {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i, ++j;
            continue;
        }
        const auto number = [](std::string_view text, size_t& at) {
            const size_t start = at;
            while (at < text.size() && IsDigit(text[at]))
                ++at;
            std::string_view digits = text.substr(start, at - start);
            digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
            return digits;
        };
        const std::string_view x = number(a, i), y = number(b, j);
        if (x.size() != y.size())
            return x.size() < y.size();
        if (x != y)
            return x < y;
    }
    return a.size() - i < b.size() - j;
}

constexpr int StructureViewHelp = 1182;
constexpr auto ParsingTick = std::chrono::milliseconds(800);
constexpr char InternalErrorText[] = "<Internal error reading structure>";

bool IsWithin(const QWidget* widget, const QWidget* ancestor) {
    for (; widget; widget = widget->parentWidget())
        if (widget == ancestor)
            return true;
    return false;
}

}  // namespace

unsigned KeyStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    unsigned state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= unsigned(TOTAKeyState::Shift);
    if (modifiers & Qt::ControlModifier)
        state |= unsigned(TOTAKeyState::Ctrl);
    if (buttons & Qt::LeftButton)
        state |= unsigned(TOTAKeyState::LeftButton);
    if (buttons & Qt::RightButton)
        state |= unsigned(TOTAKeyState::RightButton);
    if (buttons & Qt::MiddleButton)
        state |= unsigned(TOTAKeyState::MiddleButton);
    return state;
}

TStructureViewForm::TStructureViewForm()
    : TStructureViewForm(StructureViewSection, "Structure", "Structure", "View Structure") {}

TStructureViewForm::TStructureViewForm(std::string_view section, std::string_view caption, std::string_view viewCaption,
                                       std::string_view viewHint)
    : TDockableForm(section, caption),
      NodeImages(StructureNodeImages()),
      ViewStructureCmd(new TAction(
          this, {.Name = std::string(section == StructureViewSection ? "ViewStructureCmd" : "ViewClassStructureCmd"),
                 .Caption = std::string(viewCaption),
                 .Category = "View",
                 .Icon = section == StructureViewSection ? "structure-view" : "class-structure-view",
                 .Hint = std::string(viewHint),
                 .Execute = [this] { ViewStructureCmdExecute(); }})),
      FTree(new TVirtualTree("VirtualStringTree1")),
      FToolbar(new QToolBar),
      FTreeArea(new QWidget),
      FStack(new QStackedLayout(FTreeArea)),
      FSplitter(Splitter("Splitter1", Qt::Vertical, {Stretch(FTreeArea)})),
      FNodePopupMenu(new TMenu("NodePopupMenu", {}, this)) {
    DefaultEdge = TDockEdge::Left;
    SetHelpContext(this, StructureViewHelp);
    SetComponentName(FToolbar, "StructureToolbar");
    FToolbar->setIconSize(QSize(16, 16));
    FToolbar->hide();
    FStack->setContentsMargins(0, 0, 0, 0);
    FStack->setStackingMode(QStackedLayout::StackAll);
    FStack->addWidget(FTree);
    FTree->setAccessibleName("Structure Tree");
    SetBody(Tight(Column{FToolbar, Stretch(FSplitter)}));
    setFocusProxy(FTree);

    auto* menu = new TMenu("PopupMenu1", {}, this);
    menu->Add(ViewStructureCmd, section == StructureViewSection ? "ViewStructureItem" : "ViewClassStructureItem");
    menu->Add(ZoomWindowCmd, "ZoomWindowItem");
    SetLocalMenu(menu);
    FStructureNodePopup =
        New<TStructureNodeMenuItem>(*FNodePopupMenu, FNodePopupMenu->Add(StayOnTopCmd, "StayonTopItem"),
                                    [this](int index) { return NodeImages.Icon(index); });
    FNodePopupMenu->Add(DockableCmd, "DockableItem");

    BindTree();
    // The dots move while the parser is at work, from its start to its end.
    if (ParseThread && HasAppIniFile() && AppIniFile().ReadBool("Globals", "BackgroundParserIndicator", false)) {
        FParsingTimer = new QTimer(this);
        FParsingTimer->setInterval(ParsingTick);
        Connect(FParsingTimer, &QTimer::timeout, this, [this] { Guarded([this] { ShowParsing(true); }); });
        ParseThread->ParsingChanged.Add(this, [this](bool parsing) {
            if (parsing)
                return FParsingTimer->start();
            FParsingTimer->stop();
            ShowParsing(false);
        });
    }
    Application().FocusChanged.Add(this, [this](QWidget* focused) {
        const bool hasFocus = IsWithin(focused, this);
        if (hasFocus && !std::exchange(FHadFocus, true))
            FocusEntered();
        FHadFocus = hasFocus;
    });
}

TStructureViewForm::~TStructureViewForm() {
    Expire();
    // The rows hold references to the nodes, which must let go of the rows.
    FTree->Clear();
    for (const QPointer<QWidget>& control : FContextControls)
        if (control)
            control->setParent(nullptr);
}

TBaseStructureViewServices* TStructureViewForm::GetBaseViewService() {
    return Service<TStructureViewServices>().Get();
}

// The tree

void TStructureViewForm::BindTree() {
    FTree->OnInitNode = [this](TVirtualNode& row) { InitNode(row); };
    FTree->OnInitChildren = [this](TVirtualNode& row) { InitChildren(row); };
    FTree->OnFreeNode = [](TVirtualNode& row) {
        if (const auto node = TBaseStructureViewServices::NodeOf(&row))
            node->SetData(0);
        row.Data.reset();
    };
    FTree->OnGetText = [this](TVirtualNode& row, int) { return Text(row); };
    FTree->OnGetEditText = [](TVirtualNode& row, int) {
        auto editable = Supports<IOTAEditableStructureNode>(TBaseStructureViewServices::NodeOf(&row));
        return editable ? editable->GetEditCaption() : TBaseStructureViewServices::NodeOf(&row)->GetCaption();
    };
    FTree->OnGetImage = [this](TVirtualNode& row, int) {
        const auto node = TBaseStructureViewServices::NodeOf(&row);
        return node ? NodeImages.Icon(node->GetImageIndex()) : QIcon();
    };
    FTree->OnGetOverlay = [this](TVirtualNode& row, int) {
        const auto node = TBaseStructureViewServices::NodeOf(&row);
        return node ? StateImages.Icon(node->GetStateIndex()) : QIcon();
    };
    FTree->OnGetHint = [](TVirtualNode& row, int) {
        const auto node = TBaseStructureViewServices::NodeOf(&row);
        return node ? node->GetHint() : std::string();
    };
    FTree->OnIncrementalSearch = [](TVirtualNode& row, const std::string& typed) {
        const auto node = TBaseStructureViewServices::NodeOf(&row);
        return node && StartsText(node->GetCaption(), typed);
    };
    FTree->SearchScope = TWalk::Existing;
    FTree->OnExpanded.Add(this, [this](TVirtualNode& row) {
        if (const auto node = TBaseStructureViewServices::NodeOf(&row)) {
            node->SetExpanded(true);
            SortChildren(row);
        }
    });
    FTree->OnCollapsed.Add(this, [](TVirtualNode& row) {
        if (const auto node = TBaseStructureViewServices::NodeOf(&row))
            node->SetExpanded(false);
    });
    FTree->OnSelectionChanged.Add(this, [this] { SelectionChanged(); });
    FTree->OnFocusChanged.Add(this, [this](TVirtualNode* row) { FocusChanged(row); });
    FTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        if (!hit.Node)
            return;
        // A folder opens or closes as in any tree; the activation still goes to the node and the context.
        if (hit.Node->HasChildren())
            FTree->SetExpanded(hit.Node, !hit.Node->Expanded());
        DefaultNodeAction();
    });
    FTree->OnEditing = [this](TVirtualNode& row, int) { return MayEdit(row); };
    FTree->OnNewText = [this](TVirtualNode& row, int, const std::string& text) { NewText(row, text); };
    FTree->OnEditEnded.Add(this, [this](bool) { EditEnded(); });
    FTree->OnContextMenu.Add(this, [this](QPoint position) { ContextMenu(position); });
    FTree->OnStartDrag = [this](QMimeData& data) { return StartDrag(data); };
    FTree->OnDragOver = [this](TTreeDrop& drop) { return DragOver(drop); };
    FTree->OnDragDrop = [this](TTreeDrop& drop) { DragDrop(drop); };
    FTree->installEventFilter(this);
    // The places that the marking of selected rows goes through change with the rows.
    const auto restart = [this] { FMarking.Restart = !FMarking.Through(); };
    // The places left of a rebuild's selection are gone through before the rows change under them.
    const auto takeLeftover = [this] { TakeLeftover([] { return false; }); };
    Connect(FTree->model(), &QAbstractItemModel::rowsAboutToBeInserted, this, takeLeftover);
    Connect(FTree->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, takeLeftover);
    Connect(FTree->model(), &QAbstractItemModel::rowsAboutToBeMoved, this, takeLeftover);
    Connect(FTree->model(), &QAbstractItemModel::layoutAboutToBeChanged, this, takeLeftover);
    Connect(FTree->model(), &QAbstractItemModel::rowsInserted, this, restart);
    Connect(FTree->model(), &QAbstractItemModel::rowsRemoved, this, restart);
    Connect(FTree->model(), &QAbstractItemModel::rowsMoved, this, restart);
    Connect(FTree->model(), &QAbstractItemModel::layoutChanged, this, restart);
}

void TStructureViewForm::InitNode(TVirtualNode& row) {
    Ref<IOTAStructureNode> node = TBaseStructureViewServices::NodeOf(&row);
    // Only a top-level row asks the service, a lookup among the IDE's services that a rebuild would otherwise make
    // for each of thousands of rows.
    if (!node && !row.Parent()) {
        if (const TBaseStructureViewServices* service = GetBaseViewService())
            node = service->NodeAtPlace(nullptr, row.Index());
    } else if (!node) {
        const auto parent = TBaseStructureViewServices::NodeOf(row.Parent());
        if (parent && row.Index() < parent->GetChildCount())
            node = parent->GetChild(row.Index());
    }
    if (!node)
        return;
    row.Data = node;
    node->SetData(reinterpret_cast<intptr_t>(&row));
    if (node->GetChildCount() > 0) {
        FTree->SetHasChildren(&row, true);
        if (node->GetExpanded())
            FTree->SetExpanded(&row, true);
    }
    // A row selected before it was initialised, as by Select All, gives its node the selection if the marking has
    // not yet; the node is told of it in its turn, or when the selection changes first.
    const bool selectedAsItStood = FTree->IsSelected(&row);
    if (selectedAsItStood) {
        // A node told before that had lost the selection since is told of it anew.
        if (!node->GetSelected())
            FMarking.Unsure.erase(node.Get());
        node->SetSelected(true);
        FSelection.push_back(node);
        if (!FRebuilding && !FMarking.OfRebuild && !FMarking.Through() && !FMarking.Told.contains(node.Get()) &&
            !FMarking.Before.contains(node.Get()) && !FMarking.Unsure.contains(node.Get()))
            FMarking.Untold.try_emplace(node.Get(), node);
    }
    // The tree initialises a row when it is first asked for or shown, which may be long after the rebuild: the row
    // takes its node's selection then, as the rebuild would have given it, and that is no choice of the user's either.
    bool selected = node->GetSelected() && !selectedAsItStood;
    bool focused = node->GetFocused();
    // A selection or focus given since then has replaced the node's.
    if (const TBaseStructureViewServices* owner = selected || focused ? GetBaseViewService() : nullptr) {
        if (selected && !owner->NodesHoldSelection()) {
            node->SetSelected(false);
            selected = false;
        }
        if (focused && !owner->NodesHoldFocus()) {
            node->SetFocused(false);
            focused = false;
        }
    }
    if (selected || focused) {
        const TScopedValue rebuilding(FRebuilding, true);
        auto update = Updating(*FTree);
        if (selected)
            FTree->SetSelected(&row, true);
        if (focused)
            FTree->SetFocusedNode(&row);
    }
}

void TStructureViewForm::InitChildren(TVirtualNode& row) {
    if (const auto node = TBaseStructureViewServices::NodeOf(&row)) {
        FTree->SetChildCount(&row, std::max(node->GetChildCount(), 0));
        SortChildren(row);
    }
}

void TStructureViewForm::SortChildren(TVirtualNode& parent) {
    const auto sortable = Supports<IOTASortableStructureNode>(TBaseStructureViewServices::NodeOf(&parent));
    if (!sortable || !FTree->Child(&parent, 0))
        return;
    // Both orders are strict, and the sort is stable, so equal children keep the context's order.
    if (sortable->GetSortByIndex())
        return FTree->Sort(
            &parent,
            [](TVirtualNode& first, TVirtualNode& second) {
                const auto a = Supports<IOTASortableStructureNode>(TBaseStructureViewServices::NodeOf(&first));
                const auto b = Supports<IOTASortableStructureNode>(TBaseStructureViewServices::NodeOf(&second));
                return a && b && a->GetSortIndex() < b->GetSortIndex();
            },
            false);
    FTree->Sort(
        &parent,
        [](TVirtualNode& first, TVirtualNode& second) {
            const auto a = TBaseStructureViewServices::NodeOf(&first);
            const auto b = TBaseStructureViewServices::NodeOf(&second);
            return a && b && CaptionLess(a->GetCaption(), b->GetCaption());
        },
        false);
}

std::string TStructureViewForm::Text(TVirtualNode& row) {
    try {
        const auto node = TBaseStructureViewServices::NodeOf(&row);
        return node ? node->GetCaption() : std::string();
    } catch (...) {
        return InternalErrorText;
    }
}

// Selection and focus

bool TStructureViewForm::KeepSelectionConstraints() {
    TBaseStructureViewServices* service = GetBaseViewService();
    const auto context = service ? service->GetStructureContext() : nullptr;
    const unsigned options = context ? context->GetTreeOptions() : 0;
    const bool siblings = options & unsigned(TOTAStructureTreeOption::SiblingSelectConstraint);
    const bool level = options & unsigned(TOTAStructureTreeOption::LevelSelectConstraint);
    if ((!siblings && !level) || FTree->SelectedCount() < 2)
        return true;
    const TVirtualNode* anchor =
        FTree->FocusedNode() && FTree->IsSelected(FTree->FocusedNode()) ? FTree->FocusedNode() : FTree->FirstSelected();
    if (!anchor)
        return true;
    // Each run is of siblings, so the rules keep or drop it whole, and a great one costs no more than a few rows.
    std::vector<TVirtualTree::TSelectedRun> dropped;
    for (const TVirtualTree::TSelectedRun& run : FTree->SelectedRuns())
        if ((siblings && run.Parent != anchor->Parent()) ||
            (level && (run.Parent ? run.Parent->Level() + 1 : 0) != anchor->Level()))
            dropped.push_back(run);
    for (const TVirtualTree::TSelectedRun& run : dropped)
        FTree->SelectChildren(run.Parent, run.First, run.Last, false);
    return dropped.empty();
}

void TStructureViewForm::SelectionChanged() {
    // A selection that breaks the context's rules is put right first, which reports the change anew: as one that
    // grew, when this one did.
    const bool grew = FTree->SelectionGrew() || FSelectionGrowing;
    if (!FRebuilding) {
        const TScopedValue growing(FSelectionGrowing, grew);
        if (!KeepSelectionConstraints())
            return;
    }
    std::vector<Ref<IOTAStructureNode>> selected;
    const TVirtualTree::TNodes rows = FTree->InitialisedSelectedNodes();
    for (TVirtualNode* row : rows)
        if (auto node = TBaseStructureViewServices::NodeOf(row))
            selected.push_back(std::move(node));
    const std::vector<Ref<IOTAStructureNode>> before = std::exchange(FSelection, selected);
    TBaseStructureViewServices* service = GetBaseViewService();
    // A rebuild while the nodes of the user's selection are told of it keeps the marking: the nodes not told yet are
    // told over the rows rebuilt, in tree order, and those told are not told again.
    if (FRebuilding && FMarking.Owed) {
        for (const auto& node : selected)
            node->SetSelected(true);
        FMarking.Restart = true;
        return MarkLater();
    }
    // The nodes that a rebuild selected had their selection before its marking reached them: the places it has not
    // reached are looked at in the slices after, as those of the selection before Select All are. Once the rows
    // changed, those places are gone and the marking is finished first.
    std::vector<TVirtualTree::TSelectedRun> leftover;
    if (FMarking.OfRebuild && !FRebuilding) {
        if (FMarking.Restart)
            MarkSelectedRowsNotShown(false);
        else
            leftover = UnreachedRuns();
    }
    // Every node told of the selection that still holds it was told before; those that the new selection passes by
    // lose it. A rebuild's selection is the nodes' own.
    TNodeSet told;
    const TNodeSet untold = FRebuilding ? TNodeSet() : std::move(FMarking.Untold);
    if (!FRebuilding) {
        // The greatest set is taken whole and the others merged into it; which of them still hold the selection is
        // looked at in the slices after.
        told = std::move(FMarking.Told);
        for (TNodeSet* other : {&FMarking.Before, &FMarking.Unsure}) {
            if (other->size() > told.size())
                std::swap(*other, told);
            told.merge(*other);
        }
        for (const auto& node : before)
            if (!node->GetSelected())
                told.erase(node.Get());
            else
                told.try_emplace(node.Get(), node);
        // Those of rows initialised that were given the selection but not told of it yet are told of it now.
        for (const auto& [address, node] : untold)
            told.erase(address);
    }
    // The rows not initialised yet, as Select All leaves most of a great folder, have their nodes told in the turns
    // after, in tree order, and so have those of the rows initialised before them.
    const bool later = service && FTree->SelectedCount() > std::ssize(rows);
    // A rebuild keeps the nodes known to hold the selection: they are the same nodes, and letting go of a great set
    // would be a pass over it in the rebuild's turn.
    if (FRebuilding)
        told = std::move(FMarking.Told);
    FMarking = {};
    if (FRebuilding)
        FMarking.Told = std::move(told);
    else
        FMarking.Unsure = std::move(told);
    FMarking.OfRebuild = FRebuilding;
    FMarking.Leftover = std::move(leftover);
    if (later)
        ReadSelectedRuns();
    const TFinally mark([this] {
        if (!FMarking.Through() || !FMarking.Before.empty() || !FMarking.Unsure.empty() || !FMarking.Leftover.empty())
            MarkLater();
    });
    if (!service || FRebuilding) {
        for (const auto& node : selected)
            node->SetSelected(true);
        return;
    }
    // What is left of the earlier selection once the new one is taken out of it has left it.
    std::unordered_set<const IOTAStructureNode*> left;
    for (const auto& node : before)
        left.insert(node.Get());
    std::vector<Ref<IOTAStructureNode>> added, removed;
    for (const auto& node : selected)
        if ((!left.erase(node.Get()) && !node->GetSelected()) || untold.contains(node.Get())) {
            node->SetSelected(true);
            FMarking.Unsure.erase(node.Get());
            added.push_back(node);
        }
    for (const auto& node : before)
        if (left.contains(node.Get())) {
            node->SetSelected(false);
            if (TBaseStructureViewServices::RowOf(node))
                removed.push_back(node);
        }
    if (!FTree->selectionModel()->hasSelection())
        return service->NodeSelected(nullptr);
    // While the runs go on, the nodes given the selection are told of it when the runs reach them, in tree order;
    // those of rows that came into being since Select All are among them even when the change only took rows out.
    if (later) {
        for (const auto& node : added)
            FMarking.Untold.try_emplace(node.Get(), node);
        // One that grew reports the nodes that left only when it told of none; one that only took rows out tells of
        // them at once.
        if (grew)
            FMarking.Removed = std::move(removed);
        else
            for (const auto& node : removed)
                service->NodeSelected(node);
        return;
    }
    for (const auto& node : added)
        service->NodeSelected(node);
    // A multiple selection that only shrank reports the nodes that left it.
    if (added.empty())
        for (const auto& node : removed)
            service->NodeSelected(node);
}

namespace {

/// The places of the row and its ancestors, from the top level down.
std::vector<int> PathOf(const TVirtualNode* row) {
    std::vector<int> path;
    for (; row; row = row->Parent())
        path.push_back(row->Index());
    std::ranges::reverse(path);
    return path;
}

/// Whether the path comes before that of the child at the place below the parent's path, in tree order.
bool ComesBefore(const std::vector<int>& path, const std::vector<int>& parentPath, int place) {
    const size_t common = std::min(path.size(), parentPath.size());
    for (size_t i = 0; i < common; ++i)
        if (path[i] != parentPath[i])
            return path[i] < parentPath[i];
    return path.size() > parentPath.size() && path[parentPath.size()] < place;
}

}  // namespace

void TStructureViewForm::ReadSelectedRuns() {
    TMarking& marking = FMarking;
    marking.Runs.clear();
    for (const TVirtualTree::TSelectedRun& run : FTree->SelectedRuns())
        marking.Runs.push_back({run, PathOf(run.Parent)});
    std::ranges::sort(marking.Runs, [](const TMarking::TRun& a, const TMarking::TRun& b) {
        return std::tie(a.ParentPath, a.Run.First) < std::tie(b.ParentPath, b.Run.First);
    });
    marking.NextRun = 0;
    marking.Open.clear();
    marking.Restart = false;
}

Ref<IOTAStructureNode> TStructureViewForm::NodeShownAt(const TVirtualNode* parentRow, int place) {
    if (const TVirtualNode* row = FTree->InitialisedChild(parentRow, place))
        return TBaseStructureViewServices::NodeOf(row);
    const TBaseStructureViewServices* service = GetBaseViewService();
    return service ? service->NodeAtPlace(parentRow, place) : nullptr;
}

void TStructureViewForm::SelectOwedRows() {
    TBaseStructureViewServices* service = GetBaseViewService();
    if (!service || !FMarking.Owed)
        return;
    for (const TMarking::TOwedRun& owed : std::exchange(FMarking.OwedRuns, {})) {
        TVirtualNode* parentRow = owed.TopLevel ? nullptr : service->MakeRowOf(owed.Parent);
        if (!owed.TopLevel && !parentRow)
            continue;  // its parent went with the rebuild
        // Where nodes came or went in between, the run goes from its first node that is left to its last.
        const int count = FTree->ChildCount(parentRow);
        const auto placeOf = [&](const Ref<IOTAStructureNode>& node, int place) {
            if (place < count && NodeShownAt(parentRow, place) == node)
                return place;
            for (int index = 0; index < count; ++index)
                if (NodeShownAt(parentRow, index) == node)
                    return index;
            return -1;
        };
        const int first = placeOf(owed.FirstNode, owed.First), last = placeOf(owed.LastNode, owed.Last);
        if (first >= 0 && first <= last)
            FTree->SelectChildren(parentRow, first, last);
    }
}

std::vector<TVirtualTree::TSelectedRun> TStructureViewForm::UnreachedRuns() const {
    const TMarking& marking = FMarking;
    std::vector<TVirtualTree::TSelectedRun> runs;
    for (const TMarking::TAt& at : marking.Open)
        if (TVirtualTree::TSelectedRun run = marking.Runs[at.Run].Run; at.Place <= run.Last) {
            run.First = at.Place;
            runs.push_back(run);
        }
    for (size_t next = marking.NextRun; next < marking.Runs.size(); ++next)
        runs.push_back(marking.Runs[next].Run);
    return runs;
}

void TStructureViewForm::SettleSelection(bool tellLater) {
    TBaseStructureViewServices* service = GetBaseViewService();
    TMarking& marking = FMarking;
    TakeLeftover([] { return false; });
    if (!tellLater || !service || marking.OfRebuild ||
        (marking.Through() && marking.Before.empty() && marking.Unsure.empty())) {
        // The rows that the last rebuild passed by join the selection owed while it is owed.
        if (service && service->Restoring())
            service->FinishRestore();
        marking.Owed = false;
        return MarkSelectedRowsNotShown(false);
    }
    // The rebuild gives the rows their nodes' selection: which of those told before still hold it is known first.
    while (SortUnsure()) {
    }
    // Rows that changed, as a rebuild's do, are read again: the nodes told are passed by in the turns after.
    if (marking.Restart)
        ReadSelectedRuns();
    // The places that the runs have not reached are kept by their parents' nodes, the same across the rebuild, and
    // selected again in the rebuilt tree a run at a time; their nodes are told in the turns after, in tree order, and
    // those told before are not told again. Those told before lose the selection that the rebuild would otherwise
    // give them from their nodes, and take it again where the runs meet them.
    marking.OwedRuns.clear();
    for (const TVirtualTree::TSelectedRun& run : UnreachedRuns()) {
        const auto parent = TBaseStructureViewServices::NodeOf(run.Parent);
        marking.OwedRuns.push_back({parent, run.Parent == nullptr, NodeShownAt(run.Parent, run.First),
                                    NodeShownAt(run.Parent, run.Last), run.First, run.Last});
    }
    for (const auto& [address, node] : marking.Before)
        if (const TVirtualNode* row = TBaseStructureViewServices::RowOf(node); !row || !FTree->IsSelected(row))
            node->SetSelected(false);
    marking.Runs.clear();
    marking.Open.clear();
    marking.NextRun = 0;
    marking.Owed = marking.Restart = true;
}

bool TStructureViewForm::SortUnsure() {
    TMarking& marking = FMarking;
    if (marking.Unsure.empty())
        return false;
    auto entry = marking.Unsure.extract(marking.Unsure.begin());
    if (entry.mapped()->GetSelected())
        marking.Before.insert(std::move(entry));
    return true;
}

bool TStructureViewForm::TakeLeftover(const std::function<bool()>& yields) {
    TBaseStructureViewServices* service = GetBaseViewService();
    TMarking& marking = FMarking;
    for (auto& runs = marking.Leftover; service && !runs.empty();) {
        if (yields())
            return false;
        TVirtualTree::TSelectedRun& run = runs.back();
        if (run.First > run.Last) {
            runs.pop_back();
            continue;
        }
        const int place = run.First++;
        if (FTree->InitialisedChild(run.Parent, place))
            continue;  // its node was among the selection's nodes before, and is dealt with
        if (auto node = service->NodeAtPlace(run.Parent, place); node && node->GetSelected())
            if (!marking.Told.contains(node.Get()))
                marking.Before.try_emplace(node.Get(), std::move(node));
    }
    return true;
}

void TStructureViewForm::MarkSelectedRowsNotShown(bool sliced) {
    TBaseStructureViewServices* service = GetBaseViewService();
    if (!service)
        return;
    TMarking& marking = FMarking;
    // The rows that a rebuild passed by take their selection first, which the runs are read from.
    const auto restored = [&] {
        if (!service->Restoring())
            return true;
        if (sliced) {
            MarkLater();
            return false;
        }
        service->FinishRestore();
        return true;
    };
    if (!restored())
        return;
    const auto start = std::chrono::steady_clock::now();
    int done = 0;
    const auto yields = [&] {
        if (!sliced || ++done % 256 != 0 || std::chrono::steady_clock::now() - start < PostedCallsSlice / 2)
            return false;
        MarkLater();
        return true;
    };
    if (!TakeLeftover(yields))
        return;
    // The nodes told before that lost the selection since are told of it anew when the runs meet them; a node told
    // may change the selection, which leaves such nodes again.
    while (!marking.Unsure.empty()) {
        if (yields())
            return;
        SortUnsure();
    }
    // The runs are gone through in tree order: a run below a row comes right after that row, before its next
    // sibling, so the open ones nest. A node told of it may change the rows, as a plug-in that adds or removes nodes
    // or rebuilds the tree does: the runs are read again then, and the nodes told already are not told again.
    while (!marking.Through()) {
        if (yields())
            return;
        if (marking.Restart) {
            if (!restored())
                return;
            ReadSelectedRuns();
            continue;
        }
        if (SortUnsure())
            continue;
        const auto next = marking.NextPlace();
        if (!next)
            continue;
        const auto [at, place] = *next;
        const TVirtualTree::TSelectedRun& run = marking.Runs[at].Run;
        const TVirtualNode* row = FTree->InitialisedChild(run.Parent, place);
        auto node = row ? TBaseStructureViewServices::NodeOf(row) : service->NodeAtPlace(run.Parent, place);
        if (!node || !marking.Told.try_emplace(node.Get(), node).second)
            continue;
        if (marking.Before.erase(node.Get())) {
            node->SetSelected(true);  // a rebuild in between may have taken it from the node
            continue;
        }
        // A rebuild's selection came from the nodes, which may have changed since.
        if (!marking.OfRebuild) {
            marking.Untold.erase(node.Get());
            node->SetSelected(true);
            marking.Added = true;
            service->NodeSelected(node);
        }
    }
    // Those that held the selection and lie outside it now lose it, unless their rows were initialised since, which
    // take it from the tree.
    for (auto& before = marking.Before; !before.empty(); before.erase(before.begin())) {
        if (yields())
            return;
        const Ref<IOTAStructureNode>& node = before.begin()->second;
        if (!TBaseStructureViewServices::RowOf(node))
            node->SetSelected(false);
    }
    // A multiple selection that only shrank reports the nodes that left it.
    marking.Owed = false;
    for (const auto& node : std::exchange(marking.Removed, {}))
        if (!marking.Added && !marking.OfRebuild)
            service->NodeSelected(node);
}

std::optional<std::pair<size_t, int>> TStructureViewForm::TMarking::NextPlace() {
    while (NextRun < Runs.size() || !Open.empty()) {
        if (NextRun < Runs.size()) {
            const TRun& next = Runs[NextRun];
            std::vector<int> first = next.ParentPath;
            first.push_back(next.Run.First);
            if (Open.empty() || ComesBefore(first, Runs[Open.back().Run].ParentPath, Open.back().Place)) {
                Open.push_back({NextRun++, next.Run.First});
                continue;
            }
        }
        TAt& at = Open.back();
        if (at.Place > Runs[at.Run].Run.Last) {
            Open.pop_back();
            continue;
        }
        return std::pair{at.Run, at.Place++};
    }
    return std::nullopt;
}

void TStructureViewForm::LeaveSelectionTo(const Ref<IOTAStructureContext>& context) {
    TBaseStructureViewServices* service = GetBaseViewService();
    TMarking& marking = FMarking;
    TakeLeftover([] { return false; });
    // A rebuild's selection, and nodes told before that are still to be looked at, are settled at once, as the rows
    // they are looked at by go with the context.
    if (!service || !context || marking.OfRebuild || !marking.Before.empty() || !marking.Unsure.empty())
        return SettleSelection(false);
    // The rows that the last rebuild passed by join the selection owed first, which the runs are read from.
    if (service->Restoring())
        service->FinishRestore();
    if (marking.Restart)
        ReadSelectedRuns();
    marking.Owed = false;
    if (marking.Through())
        return MarkSelectedRowsNotShown(false);
    TLeftSelection left{context, std::exchange(FMarking, {}), {}};
    for (const TMarking::TRun& run : left.Marking.Runs)
        left.Parents.push_back(TBaseStructureViewServices::NodeOf(run.Run.Parent));
    FLeftSelections.push_back(std::move(left));
    if (!std::exchange(FTellingLeftLater, true))
        Post(&FMarkingSlices, [this] { TellLeftSelection(); });
}

void TStructureViewForm::TellLeftSelection() {
    FTellingLeftLater = false;
    TBaseStructureViewServices* service = GetBaseViewService();
    const auto start = std::chrono::steady_clock::now();
    int done = 0;
    const auto yields = [&] {
        if (++done % 256 != 0 || std::chrono::steady_clock::now() - start < PostedCallsSlice / 2)
            return false;
        FTellingLeftLater = true;
        Post(&FMarkingSlices, [this] { TellLeftSelection(); });
        return true;
    };
    // A node told may show yet another context, whose selection left joins the end.
    while (service && !FLeftSelections.empty()) {
        TLeftSelection& left = FLeftSelections.front();
        TMarking& marking = left.Marking;
        for (auto next = marking.NextPlace(); next; next = marking.NextPlace()) {
            const auto [at, place] = *next;
            const auto& parent = left.Parents[at];
            auto node = parent ? (place < parent->GetChildCount() ? parent->GetChild(place) : nullptr)
                               : TBaseStructureViewServices::NodeAtTopLevel(left.Context.Get(), place);
            if (!node || !marking.Told.try_emplace(node.Get(), node).second)
                continue;
            node->SetSelected(true);
            marking.Added = true;
            service->NodeSelectedOf(left.Context, node);
            if (yields())
                return;
        }
        // The nodes told are let go of in slices as well, which for a great selection is a turn's work of its own.
        for (auto& told = marking.Told; !told.empty(); told.erase(told.begin()))
            if (yields())
                return;
        // A multiple selection that only shrank reports the nodes that left it.
        TLeftSelection through = std::move(FLeftSelections.front());
        FLeftSelections.pop_front();
        if (!through.Marking.Added)
            for (const auto& node : through.Marking.Removed)
                service->NodeSelectedOf(through.Context, node);
    }
}

void TStructureViewForm::MarkLater() {
    Post(&FMarkingSlices, [this, marking = ++FMarkings] {
        if (marking == FMarkings)
            MarkSelectedRowsNotShown(true);
    });
}

void TStructureViewForm::FocusChanged(TVirtualNode* row) {
    // A rebuild that leaves no row focused may have passed by the focused node's row far below, which takes the
    // focus from its node in a later turn: the node keeps it until then.
    if (FFocusedNode && (row || !FRebuilding))
        FFocusedNode->SetFocused(false);
    FFocusedNode = TBaseStructureViewServices::NodeOf(row);
    if (!FFocusedNode)
        return;
    FFocusedNode->SetFocused(true);
    if (TBaseStructureViewServices* service = GetBaseViewService(); service && !FRebuilding)
        service->NodeFocused(FFocusedNode);
}

// Showing and refreshing

void TStructureViewForm::RefreshOnShow() {
    if (TBaseStructureViewServices* service = GetBaseViewService())
        service->StructureChanged(false);
}

void TStructureViewForm::showEvent(QShowEvent* event) {
    TDockableForm::showEvent(event);
    if (!IsDesktopUpdating())
        Guarded([this] { RefreshOnShow(); });
    if (TBaseStructureViewServices* service = GetBaseViewService())
        service->VisibleChanged(true);
}

void TStructureViewForm::hideEvent(QHideEvent* event) {
    TDockableForm::hideEvent(event);
    if (TBaseStructureViewServices* service = GetBaseViewService())
        service->VisibleChanged(false);
}

void TStructureViewForm::FocusEntered() {
    // A click may be one on a row: rebuilding would pull the row away from under the mouse.
    if (std::exchange(FAlreadyActive, false) || QApplication::mouseButtons() != Qt::NoButton)
        return;
    Guarded([this] { RefreshOnShow(); });
}

void TStructureViewForm::ViewStructureCmdExecute() {
    const bool wasShowing = isVisible();
    FocusWindow(*this);
    if (!wasShowing)
        RefreshOnShow();
    // The focus that the command gives is no activation of its own.
    FAlreadyActive = false;
}

void TStructureViewForm::DoMainFormShown() {
    TDockableForm::DoMainFormShown();
    if (LoadedFromDesktop() || IsDocked() || !QuorvelIDE)
        return;
    const QWidget* main = QuorvelIDE->GetMainForm();
    const QScreen* screen = main ? main->screen() : nullptr;
    if (!main || !screen)
        return;
    const QRect mainBounds = main->frameGeometry();
    const QRect work = screen->availableGeometry();
    const int top = mainBounds.bottom() + 1 + 2;
    const int height = ((work.bottom() + 1 - work.top() - top - 2) / 5) * 2 - 2;
    if (height > 0)
        SetFloatingBounds(QRect(mainBounds.left(), top, FloatingBounds().width(), height));
}

void TStructureViewForm::ShowParsing(bool parsing) {
    if (parsing && !isVisible())
        return;
    const std::string caption = Caption();
    const std::string cut = caption.substr(0, caption.find('.'));
    FLastParsingDots = parsing ? (FLastParsingDots + 1) % 4 : 0;
    if (const std::string shown = cut + std::string(FLastParsingDots, '.'); shown != caption)
        SetCaption(shown);
}

void TStructureViewForm::ShowContextControl(QWidget* control) {
    if (!control)
        return FStack->setCurrentWidget(FTree);
    if (FStack->indexOf(control) < 0) {
        FStack->addWidget(control);
        FContextControls.emplace_back(control);
    }
    control->show();
    FStack->setCurrentWidget(control);
}

}  // namespace tavrin
