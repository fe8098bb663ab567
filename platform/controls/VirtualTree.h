#pragma once

#include <QFont>
#include <QIcon>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "controls/VirtualNode.h"

class QMimeData;

inline namespace kiriv {

struct TCellStyle {
    QFont Font;
    /// An invalid colour is the usual one.
    QColor Color;
    QColor Background;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

/// A cell to be drawn. The painter has the tree's font, and the text colour as its pen.
struct TCellPaintInfo {
    QPainter& Painter;
    TVirtualNode& Node;
    int Column;
    /// Without the indentation, check box and image.
    QRect ContentRect;
    bool Selected;
};

enum class TDropMode { Nowhere, Above, OnNode, Below };

struct TTreeDrop {
    const QMimeData& Data;
    /// The widget of this process that the drag comes from, or null.
    QObject* Source;
    /// Null when the mode is Nowhere.
    TVirtualNode* Target;
    TDropMode Mode;
    Qt::KeyboardModifiers Modifiers;
    /// A handler may change it.
    Qt::DropAction Action;
};

struct THitInfo {
    enum class TPart { Nothing, Indent, CheckBox, Item };

    TVirtualNode* Node = nullptr;
    int Column = -1;
    /// The indent holds the expand button.
    TPart Part = TPart::Nothing;
};

/// Which nodes a walk meets: those not filtered out whose ancestors are expanded, those that exist, or all, which makes
/// the promised children on its way.
enum class TWalk { Visible, Existing, All };

class TVirtualTreeModel;

/// The tree and list of all tool windows. It holds nodes only, and asks its owner for the texts and images of the rows
/// in view. Wherever a parent is asked for, null means the top level.
///
/// The handlers that describe a cell must not change the tree; all others may.
class TVirtualTree : public QTreeView, public virtual TObject {
public:
    using TNodes = std::vector<TVirtualNode*>;
    using TCompare = TNodeCompare;

    explicit TVirtualTree(std::string_view name = {}, QWidget* parent = nullptr);
    /// Sends no events: an owner that needs OnFreeNode calls Clear first.
    ~TVirtualTree() override;

    /// Whether a tree's first column brings its header in.
    enum class THeader { Shown, Hidden };
    /// Without columns the tree has no header, and scrolls sideways to its widest row. The last column takes the rest
    /// of the width. Later changes go through `header()`.
    int AddColumn(std::string_view caption, int width, THeader shown = THeader::Shown);
    void SetColumnCaption(int column, std::string_view caption);
    void SetMultiSelect(bool on);
    /// Whether pressing the right button on a row selects it and gives it the focus, as the left one does. On at
    /// first; when off, the right button leaves selection and focus alone and only asks for the menu.
    void SetRightClickSelect(bool on) { FRightClickSelect = on; }
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetGridLines(bool on);
    /// The colour of the grid lines; an invalid one is the palette's window colour.
    void SetGridColor(const QColor& color);
    /// 0 fits the font and the images.
    void SetNodeHeight(int height);

    // Structure

    /// Worth it around many changes. Selection and focus events wait for the end.
    void BeginUpdate();
    void EndUpdate();

    int RootNodeCount() const { return ChildCount(nullptr); }
    void SetRootNodeCount(int count) { SetChildCount(nullptr, count); }
    int ChildCount(const TVirtualNode* parent) const;
    /// Adds or deletes children at the end.
    void SetChildCount(TVirtualNode* parent, int count);
    /// Null when there is none.
    TVirtualNode* Child(const TVirtualNode* parent, int index) const;
    /// The child only if it has been initialised, as TVirtualNode::InitialisedChild; also at the top level.
    TVirtualNode* InitialisedChild(const TVirtualNode* parent, int index) const {
        return OrRoot(parent).InitialisedChild(index);
    }
    TVirtualNode* AddChild(TVirtualNode* parent, std::any data = {});
    TVirtualNode* InsertChild(TVirtualNode* parent, int index, std::any data = {});
    /// Adds children at that place, which are initialised when first needed, as those of SetChildCount are.
    void InsertChildren(TVirtualNode* parent, int index, int count);
    /// `index` is its place among the new siblings. A move below itself is ignored.
    void MoveNode(TVirtualNode* node, TVirtualNode* newParent, int index);
    void DeleteNode(TVirtualNode* node);
    /// Deletes the child at that place without initialising it first.
    void DeleteChild(TVirtualNode* parent, int index);
    void Clear() { SetRootNodeCount(0); }
    /// As Clear, in a time that does not grow with the nodes: they leave the tree at once and are freed a slice at a
    /// time in later turns, also when the tree has gone by then. Sends no OnFreeNode; a tree that has a handler for it
    /// is cleared as by Clear.
    void ClearInSlices();

    /// True promises children, which OnInitChildren makes when they are first needed. False deletes them.
    void SetHasChildren(TVirtualNode* node, bool hasChildren);
    /// Makes the promised children now.
    void EnsureChildren(TVirtualNode* node);
    /// Collapses the node, deletes its children and sends OnInitNode again.
    void ResetNode(TVirtualNode* node);
    /// Stable; `less` says whether the first goes before the second.
    void Sort(TVirtualNode* parent, const TCompare& less, bool recursive = true);

    // Walking, in tree order. All answer null at the ends.

    TVirtualNode* First(TWalk walk = TWalk::Existing) { return Next(nullptr, walk); }
    TVirtualNode* Last(TWalk walk = TWalk::Existing);
    TVirtualNode* Next(TVirtualNode* node, TWalk walk = TWalk::Existing);
    TVirtualNode* Previous(TVirtualNode* node, TWalk walk = TWalk::Existing);
    TVirtualNode* Find(const std::function<bool(TVirtualNode&)>& matches, TWalk walk = TWalk::Existing);

    // The state of nodes

    void SetExpanded(TVirtualNode* node, bool expanded);
    /// With everything below it; null means the whole tree.
    void FullExpand(TVirtualNode* node = nullptr);
    void FullCollapse(TVirtualNode* node = nullptr);
    void SetNodeVisible(TVirtualNode* node, bool visible);
    /// Sends no OnChecked.
    void SetCheckState(TVirtualNode* node, TCheckState state);
    void SetChecked(TVirtualNode* node, bool on) {
        SetCheckState(node, on ? TCheckState::Checked : TCheckState::Unchecked);
    }
    void InvalidateNode(TVirtualNode* node);
    void Invalidate();

    TVirtualNode* FocusedNode() const;
    void SetFocusedNode(TVirtualNode* node);
    bool IsSelected(const TVirtualNode* node) const;
    void SetSelected(TVirtualNode* node, bool selected);
    /// Makes it the focused and only selected node, and scrolls to it. Null selects nothing.
    void SelectOnly(TVirtualNode* node, bool center = false);
    /// Selects a run of children by their places without initialising them, as Select All does: a great many cost no
    /// more than a few. They keep the selection when they are initialised. With `selected` false it takes it away.
    void SelectChildren(TVirtualNode* parent, int first, int last, bool selected = true);
    /// In tree order. `topmostOnly` leaves out those that lie below another.
    TNodes SelectedNodes(bool topmostOnly = false) const;
    /// As SelectedNodes, but passes by the nodes that have not been initialised yet, at next to no cost for each.
    TNodes InitialisedSelectedNodes() const;
    /// A run of selected children of one parent, by their places.
    struct TSelectedRun {
        TVirtualNode* Parent;
        int First;
        int Last;
    };
    /// The selection as the runs it is held in, in no order, without initialising any node.
    std::vector<TSelectedRun> SelectedRuns() const;
    TVirtualNode* FirstSelected() const { return NextSelected(nullptr); }
    /// The selected node after that one in tree order; only that node is initialised.
    TVirtualNode* NextSelected(const TVirtualNode* node) const;
    /// Also counts the nodes not yet initialised.
    int SelectedCount() const;
    /// Whether the change of the selection being reported selected any row, or only took rows out of it.
    bool SelectionGrew() const { return FReportedSelectionGrew; }
    /// The cells of the selected rows, parted by tabs and line ends.
    std::string SelectedText() const;

    /// Expands its ancestors. The scrolling waits for the event loop, so it is cheap to call for each new row.
    void ScrollIntoView(TVirtualNode* node, bool center = false);
    TVirtualNode* TopNode();
    void SetTopNode(TVirtualNode* node);
    /// Points and rectangles are those of the viewport.
    THitInfo HitTest(QPoint point);
    TVirtualNode* NodeAt(QPoint point) { return HitTest(point).Node; }
    QRect CellRect(const TVirtualNode* node, int column = 0);

    /// Answers whether an editor opened.
    bool EditNode(TVirtualNode* node, int column = 0);
    bool IsEditing() const { return FEdit.Node && FEdit.Editor; }
    void EndEditNode();
    void CancelEditNode();

    // Making and freeing nodes

    /// A node was added: give it its data, and call SetHasChildren, SetExpanded or SetCheckState as need be. The
    /// children that SetChildCount makes get it when the tree first hands them out, reads their state or shows them,
    /// so that a parent of a great many costs only the rows that are seen.
    std::function<void(TVirtualNode&)> OnInitNode;
    /// Add the promised children, with AddChild or SetChildCount.
    std::function<void(TVirtualNode&)> OnInitChildren;
    /// Children come before their parent. Must not change the tree.
    std::function<void(TVirtualNode&)> OnFreeNode;

    // Describing a cell

    std::function<std::string(TVirtualNode&, int column)> OnGetText;
    std::function<QIcon(TVirtualNode&, int column)> OnGetImage;
    /// Drawn over the image.
    std::function<QIcon(TVirtualNode&, int column)> OnGetOverlay;
    /// Without it, or when it answers nothing, a text that is cut off is its own hint.
    std::function<std::string(TVirtualNode&, int column)> OnGetHint;
    std::function<void(TVirtualNode&, int column, TCellStyle&)> OnGetStyle;
    /// Draws in place of the text; OnGetNodeWidth then says how wide that is.
    std::function<void(const TCellPaintInfo&)> OnDrawNode;
    std::function<int(TVirtualNode&, const QFontMetrics&)> OnGetNodeWidth;
    /// Draws on top of a finished cell.
    std::function<void(const TCellPaintInfo&)> OnAfterCellPaint;

    // Editing: on F2, a click on the selected row, or EditNode

    /// Whether the cell may be edited. Without it none may.
    std::function<bool(TVirtualNode&, int column)> OnEditing;
    /// What the editor starts with, if not the cell's text.
    std::function<std::string(TVirtualNode&, int column)> OnGetEditText;
    /// A line edit, a combo box, or a widget that holds a line edit. Null gives a plain line edit.
    std::function<QWidget*(TVirtualNode&, int column)> OnCreateEditor;
    /// The editor has closed with a changed text.
    std::function<void(TVirtualNode&, int column, const std::string& text)> OnNewText;
    /// Follows every edit; says whether it was accepted.
    TEvent<bool> OnEditEnded;

    // Typing ahead

    /// Whether the node matches. Without it, the text of column 0 must start with what was typed.
    std::function<bool(TVirtualNode&, const std::string& typed)> OnIncrementalSearch;
    TWalk SearchScope = TWalk::Visible;
    /// What was typed so far; empty when the search ends.
    TEvent<const std::string&> OnSearchTextChanged;

    // Drag and drop

    /// Fills in what the selected nodes carry, and answers whether they may be dragged. Without it none may.
    std::function<bool(QMimeData&)> OnStartDrag;
    /// Whether the drop would be taken. One that is refused above or below a node is offered again as on it.
    std::function<bool(TTreeDrop&)> OnDragOver;
    std::function<void(TTreeDrop&)> OnDragDrop;

    // Other events

    /// Whether the node may collapse.
    std::function<bool(TVirtualNode&)> OnCollapsing;
    TEvent<TVirtualNode&> OnExpanded, OnCollapsed;
    /// The user changed a check box.
    TEvent<TVirtualNode&> OnChecked;
    TEvent<> OnSelectionChanged;
    TEvent<TVirtualNode*> OnFocusChanged;
    /// Also on empty space, but not on an indent or check box. With a handler, a double click does not toggle the node.
    TEvent<const THitInfo&> OnDoubleClick;
    /// Enter was pressed on the focused node.
    TEvent<TVirtualNode&> OnEnter;
    TEvent<int> OnHeaderClick;
    /// The place on the screen.
    TEvent<QPoint> OnContextMenu;

    void keyboardSearch(const QString& text) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TVirtualTreeDelegate;

    /// An edit, from the opening of its editor until its owner has heard of the end.
    struct TEdit {
        TVirtualNode* Node = nullptr;
        int Column = 0;
        QWidget* Editor = nullptr;
        std::string StartText;
        std::optional<std::string> AcceptedText;
        bool EndUnreported = false;
    };

    TVirtualNode& OrRoot(const TVirtualNode* node) const;
    TNodes Selected(bool topmostOnly, bool initialisedOnly) const;
    /// Sends OnInitNode to a node that still waits for it.
    TVirtualNode* Initialised(TVirtualNode* node) const;
    TVirtualNode* NodeOf(const QModelIndex& index) const;
    void InitChildren(TVirtualNode& parent, bool recursive);
    /// Lays out and initialises the rows in view until none of them waits, so that painting changes nothing.
    void InitRowsInView();
    void InsertNodes(TVirtualNode& parent, int index, int count, std::any firstData = {});
    void DeleteNodes(TVirtualNode& parent, int index, int count);
    void Release(TVirtualNode& node);
    /// Frees the nodes of ClearInSlices for a slice of the main thread's time, and posts itself for the rest.
    static void FreeClearedNodes();
    void NodeToggled(TVirtualNode& node, bool expanded);
    bool MayEnter(TVirtualNode& node, TWalk walk);
    TVirtualNode* LastWithin(TVirtualNode* node, TWalk walk);
    void SendPendingEvents();
    void Settle();
    void ApplyPendingScroll();
    void FitOnlyColumn();
    void ReportEditEnd();
    void ReportCheck();
    void SetSearchText(std::string text);
    /// Where the style puts the check box of the cell.
    QRect CheckBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    std::optional<TTreeDrop> AcceptedDrop(QDropEvent& event);
    void ShowDropMark(TVirtualNode* target, TDropMode mode);
    void PaintDropMark();

    std::unique_ptr<TVirtualTreeModel> FModel;
    int FUpdateCount = 0;
    bool FSelectionChanged = false;
    bool FSelectionGrew = false;
    bool FReportedSelectionGrew = false;
    bool FFocusChanged = false;
    bool FGridLines = false;
    QColor FGridColor;
    int FNodeHeight = 0;
    int FWidestRow = 0;
    TVirtualNode* FScrollTarget = nullptr;
    ScrollHint FScrollHint = EnsureVisible;
    /// The width that the last column was added with, which it has once it is no longer last.
    int FLastColumnWidth = 0;
    /// Waits for the view to finish with the click or key that checked it.
    TVirtualNode* FCheckedNode = nullptr;
    TVirtualNode* FDropTarget = nullptr;
    TDropMode FDropMode = TDropMode::Nowhere;
    TEdit FEdit;
    std::string FSearchText;
    bool FRightClickSelect = true;
    /// The selected row that a Ctrl+click pressed on, which the release takes out of the selection.
    QPersistentModelIndex FCtrlPressed;
    QTimer FSearchTimeout;
    /// Runs what waits for the event loop.
    QTimer FSettle;
};

}  // namespace kiriv
