#pragma once

#include <QPointer>
#include <QTimer>
#include <deque>
#include <optional>
#include <unordered_map>

#include "controls/VirtualTree.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/StructureView.h"
#include "tavrin/structure/StructureViewServices.h"
#include "ui/Images.h"

class QSplitter;
class QStackedLayout;
class QToolBar;

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
struct TTreeDrop;
}  // namespace kiriv

namespace tavrin {

/// The "Structure" window: the current context of its service as a tree whose rows are made when first shown, and the
/// context's toolbar above it. It only routes: the nodes and the context decide what a click, a key, a drop or a menu
/// command does, and the service hears of selection, focus and edits.
class TStructureViewForm : public TDockableForm, public IStructureWindow {
public:
    TStructureViewForm();
    ~TStructureViewForm() override;

    TVirtualTree& Tree() const override { return *FTree; }
    QToolBar& StructureToolbar() const { return *FToolbar; }
    TImageList NodeImages;
    TImageList StateImages;
    bool IsShowing() const override { return isVisible(); }
    int AddImage(const QIcon& icon, bool stateImage) override {
        return (stateImage ? StateImages : NodeImages).Add(icon);
    }
    bool& ForceAllowEdit() override { return FForceAllowEdit; }
    bool& Rebuilding() override { return FRebuilding; }
    void SettleSelection(bool tellLater) override;
    void LeaveSelectionTo(const Ref<IOTAStructureContext>& context) override;
    void SelectOwedRows() override;

    /// The service that the window drives; null when there is none.
    virtual TBaseStructureViewServices* GetBaseViewService();

    /// Makes the toolbar's buttons those of the context, reusing the ones there by position.
    void RebuildToolbar(const Ref<IOTAStructureContext>& context) override;
    /// Puts the context's own control in front of the tree; null brings the tree to the front.
    void ShowContextControl(QWidget* control) override;
    /// Runs the activation of the focused row: the node's own, else the service's default action.
    void DefaultNodeAction();
    /// The menu for a row, filled by the node and then by the context; null when the row shows no node.
    TMenu* NodePopupMenu(TVirtualNode* row);

    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

    /// The command of the View menu that brings the window forward.
    TAction* const ViewStructureCmd;

protected:
    /// For a window that is not the Structure window itself.
    TStructureViewForm(std::string_view section, std::string_view caption, std::string_view viewCaption,
                       std::string_view viewHint);

    void DoMainFormShown() override;
    void OpenLocalMenu() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// Holds the tree; the class view puts its member list below it.
    QSplitter& BodySplitter() const { return *FSplitter; }
    /// Refreshes the window from its service: a hidden view with a context skips rebuilds until it shows again.
    void RefreshOnShow();

private:
    void BindTree();
    /// Moves the dots after the caption while the parser is at work, and takes them away once it has ended.
    void ShowParsing(bool parsing);
    void FocusEntered();
    void ViewStructureCmdExecute();
    void InitNode(TVirtualNode& row);
    void InitChildren(TVirtualNode& row);
    void SortChildren(TVirtualNode& parent);
    void SelectionChanged();
    /// Answers false when it had to deselect rows.
    bool KeepSelectionConstraints();
    void FocusChanged(TVirtualNode* row);
    std::string Text(TVirtualNode& row);

    // In StructureViewCommands.cpp
    bool MayEdit(TVirtualNode& row);
    void NewText(TVirtualNode& row, const std::string& text);
    void EditEnded();
    void ContextMenu(QPoint position);
    bool KeyDown(QKeyEvent& event);
    bool StartDrag(QMimeData& data);
    bool DragOver(TTreeDrop& drop);
    void DragDrop(TTreeDrop& drop);
    void UpdateButton(QAction& action, int index);
    void InvokeButton(int index);

    /// Gives the nodes of the selected rows not initialised their selection, a slice of the main thread's time at a
    /// time when `sliced`; a change of the selection or of the rows begins it again.
    void MarkSelectedRowsNotShown(bool sliced);
    /// Reads the runs of the selection for the marking, to go through them from the first.
    void ReadSelectedRuns();
    /// The node of the row at the place below the parent's row, or of the place where the row is not initialised.
    Ref<IOTAStructureNode> NodeShownAt(const TVirtualNode* parentRow, int place);
    /// Puts one of the nodes told before and not yet looked at among those told before, if it still holds the
    /// selection; answers false when there was none.
    bool SortUnsure();
    /// Puts the nodes of the places left of a rebuild's selection that still hold the selection among those told
    /// before, until `yields` answers true; answers whether it went through them all.
    bool TakeLeftover(const std::function<bool()>& yields);
    /// The places of the marking's runs that it has not reached yet.
    std::vector<TVirtualTree::TSelectedRun> UnreachedRuns() const;
    /// Goes on with the marking in a later turn; a later call replaces it.
    void MarkLater();
    /// Tells the contexts shown before of the nodes of their selection not told yet, a slice at a time.
    void TellLeftSelection();

    TVirtualTree* FTree;
    QToolBar* FToolbar;
    QWidget* FTreeArea;
    QStackedLayout* FStack;
    QSplitter* FSplitter;
    /// The contexts' own controls that were shown: theirs, not the window's.
    std::vector<QPointer<QWidget>> FContextControls;
    TMenu* FNodePopupMenu;
    Ref<class TStructureNodeMenuItem> FStructureNodePopup;
    Ref<IOTAStructureContextToolbar> FToolbarIntf;
    /// The last activation came with a mouse click, which may be one on a row: it does not rebuild the tree.
    bool FAlreadyActive = false;
    bool FLockedFromNewText = false;
    int FLastParsingDots = 0;
    QTimer* FParsingTimer = nullptr;
    /// Whether the focus was in the window when it last changed.
    bool FHadFocus = false;
    bool FForceAllowEdit = false;
    bool FRebuilding = false;
    /// While the rules of the context put right a selection that grew.
    bool FSelectionGrowing = false;
    /// The nodes of the initialised rows selected when the selection last changed, in tree order, and of those
    /// initialised since as they stood selected.
    std::vector<Ref<IOTAStructureNode>> FSelection;
    /// Nodes by their addresses, each held while it is in.
    using TNodeSet = std::unordered_map<const IOTAStructureNode*, Ref<IOTAStructureNode>>;
    /// Where the marking of the nodes of selected rows stands, when some of those rows were not initialised: the
    /// selection's runs in tree order, those being gone through, each with its parent's path and the place reached in
    /// it, the nodes told so far, and those that held the selection before. Runs wait only while the tree's rows stay
    /// as they are.
    struct TMarking {
        struct TRun {
            TVirtualTree::TSelectedRun Run;
            std::vector<int> ParentPath;
        };
        struct TAt {
            size_t Run;
            int Place;
        };
        std::vector<TRun> Runs;
        size_t NextRun = 0;
        std::vector<TAt> Open;
        /// The rows changed: the runs are read again, from the first.
        bool Restart = false;
        TNodeSet Told;
        /// Told before, so not again; those the runs do not meet lose the selection when they are through.
        TNodeSet Before;
        /// Told before and not yet looked at: those still selected join Before in the first slice, so that a click
        /// after Select All does not go over every node told of it in its own turn.
        TNodeSet Unsure;
        /// The selection is a rebuild's, which gave the nodes their selection already and is told to nobody.
        bool OfRebuild = false;
        /// The nodes were given their selection for a rebuild, and those not told of it yet are told over the rows
        /// rebuilt.
        bool Owed = false;
        /// The places of the selection that the runs had not reached when the tree was rebuilt, by their parents'
        /// nodes and their first and last nodes, to be selected again in the rebuilt tree.
        struct TOwedRun {
            Ref<IOTAStructureNode> Parent;
            bool TopLevel;
            Ref<IOTAStructureNode> FirstNode, LastNode;
            int First, Last;
        };
        std::vector<TOwedRun> OwedRuns;
        /// The nodes of initialised rows that took the selection with it and are told of it in their turn.
        TNodeSet Untold;
        /// The places of a rebuild's selection that its marking had not reached when the user chose: the nodes there
        /// that still hold the selection join Before, as if told. They are gone through before the rows change.
        std::vector<TVirtualTree::TSelectedRun> Leftover;
        /// Whether a node was told of as selected, and the nodes that left the selection, told of when none was.
        bool Added = false;
        std::vector<Ref<IOTAStructureNode>> Removed;
        bool Through() const { return !Restart && NextRun == Runs.size() && Open.empty(); }
        /// The run and the place that come next in tree order, stepping past them; none once through.
        std::optional<std::pair<size_t, int>> NextPlace();
    };
    TMarking FMarking;
    /// The markings of contexts shown before, which went before their nodes were all told: the runs' parents by
    /// their nodes (null at the top level), as the rows went with the context. Each context is kept until told.
    struct TLeftSelection {
        Ref<IOTAStructureContext> Context;
        TMarking Marking;
        std::vector<Ref<IOTAStructureNode>> Parents;
    };
    std::deque<TLeftSelection> FLeftSelections;
    bool FTellingLeftLater = false;
    /// Receives the marking's slices, and drops them when the window goes.
    TObject FMarkingSlices;
    int FMarkings = 0;
    Ref<IOTAStructureNode> FFocusedNode;
};

/// The window's section in desktops.
inline constexpr char StructureViewSection[] = "StructureView";

/// Made when the main window is; null before and after.
TStructureViewForm* StructureViewForm();

/// The key state that nodes and contexts receive with an activation.
unsigned KeyStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace tavrin
