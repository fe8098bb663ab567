#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "plugin-api/EditHandler.h"
#include "plugin-api/Notifier.h"

class QIcon;
class QMenu;
class QMimeData;
class QWidget;

/// The structure view: a dockable tree that shows the shape of whatever the user works on (a unit's classes and
/// members, a form's components, a plug-in's own data). Contexts supply the nodes; the view shows the children of all
/// of a context's root nodes as its top level, creates rows only when they are first shown, and keeps expansion and
/// selection across rebuilds. Everything here is called on the main thread unless an operation says otherwise.
inline namespace dravel {

struct IOTAStructureNode;

/// One command of a node's or a toolbar button's menu. Items may hold items of their own.
struct IOTAStructureNodeMenuItem : virtual IInterface {
    virtual std::string GetCaption() = 0;
    virtual std::string GetName() = 0;
    virtual bool GetChecked() = 0;
    virtual bool GetEnabled() = 0;
    virtual bool GetVisible() = 0;
    /// A key sequence in the form of the key maps ("Ctrl+R"); empty for none.
    virtual std::string GetShortCut() = 0;
    virtual int GetImageIndex() = 0;
    virtual int GetGroupIndex() { return 0; }
    virtual bool GetRadioItem() { return false; }
    virtual int GetCount() { return 0; }
    virtual Ref<IOTAStructureNodeMenuItem> GetItem(int /*index*/) { return {}; }
    virtual void InsertItem(int /*index*/, const Ref<IOTAStructureNodeMenuItem>& /*item*/) {}
    virtual void DeleteItem(int /*index*/) {}
    virtual void Invoke() = 0;
};

/// A node of a context's tree. Children are counted and read by index; the view reads them only when the node is
/// shown expanded, so a node may make its children on first demand.
struct IOTAStructureNode : virtual IInterface {
    /// Appends a child; answers its index, or -1 when the node does not report one.
    virtual int AddChildNode(const Ref<IOTAStructureNode>& node, int index) = 0;
    virtual std::string GetCaption() = 0;
    virtual int GetChildCount() = 0;
    virtual Ref<IOTAStructureNode> GetChild(int index) = 0;
    virtual bool GetExpanded() = 0;
    virtual void SetExpanded(bool expanded) = 0;
    virtual bool GetFocused() = 0;
    virtual void SetFocused(bool focused) = 0;
    virtual std::string GetHint() = 0;
    /// An index into the view's node images; -1 for none.
    virtual int GetImageIndex() = 0;
    virtual std::string GetName() = 0;
    virtual Ref<IOTAStructureNode> GetParent() = 0;
    virtual bool GetSelected() = 0;
    virtual void SetSelected(bool selected) = 0;
    /// An index into the view's state images; -1 for none.
    virtual int GetStateIndex() = 0;
    /// The view's word that ties the node to its row; 0 when it has none. Only the view writes it.
    virtual intptr_t GetData() = 0;
    virtual void SetData(intptr_t data) = 0;
    virtual void RemoveChildNode(int index) = 0;
};

/// A node whose caption the user may edit in place.
struct IOTAEditableStructureNode : virtual IInterface {
    virtual bool GetCanEdit() = 0;
    /// The text that editing starts from, which may differ from the caption.
    virtual std::string GetEditCaption() = 0;
    /// The user ended the edit with this text. Throws with a message for the user when the value is refused.
    virtual void SetValue(std::string_view value) = 0;
};

/// The mouse and modifier state handed to nodes and contexts with an activation or a click.
enum class TOTAKeyState : unsigned { LeftButton = 1, RightButton = 2, Shift = 4, Ctrl = 8, MiddleButton = 16 };

/// A node that knows where it leads, such as the declaration it stands for.
struct IOTANavigableStructureNode : virtual IInterface {
    /// Answers whether the node handled the activation; when it did not, the view takes its default action.
    virtual bool Navigate(unsigned keyState) = 0;
};

/// A node whose children the view sorts whenever the node expands: by their sort indexes, or else by caption.
/// A child answers its own place with GetSortIndex.
struct IOTASortableStructureNode : virtual IInterface {
    virtual bool GetSortByIndex() = 0;
    virtual int GetSortIndex() = 0;
};

/// Where a drop lands relative to the node under the mouse.
enum class TOTADropMode { Nowhere = 0, Above = 1, OnNode = 2, Below = 3 };

/// A node that can be dragged, or that takes what is dropped on it. Key states are those of TOTAKeyState.
struct IOTADragStructureNode : virtual IInterface {
    virtual bool CanDrag() = 0;
    /// Answers whether the drop would be taken.
    virtual bool DragOver(const QMimeData& /*data*/, unsigned /*keyState*/, TOTADropMode /*mode*/) { return false; }
    virtual void DragDrop(const QMimeData& /*data*/, unsigned /*keyState*/, TOTADropMode /*mode*/) {}
};

/// A node that fills the view's context menu for itself. The menu holds what the context put there before.
struct IOTAStructureNodePopup : virtual IInterface {
    virtual void InitPopupMenu(const Ref<IOTAStructureNodeMenuItem>& menu) = 0;
};

/// Bits of IOTAStructureContext::GetTreeOptions, each switching one selection rule of the tree on.
enum class TOTAStructureTreeOption : unsigned {
    LevelSelectConstraint = 1,
    MultiSelect = 2,
    RightClickSelect = 4,
    SiblingSelectConstraint = 8,
};

/// What the view shows: a kind of structure ("Pascal", "Form", a plug-in's own) and its root nodes.
struct IOTAStructureContext : virtual IInterface {
    /// Names the context; two contexts of one thing answer the same ident.
    virtual std::string GetContextIdent() = 0;
    virtual std::string GetStructureType() = 0;
    virtual unsigned GetTreeOptions() = 0;
    virtual int GetRootNodeCount() = 0;
    virtual Ref<IOTAStructureNode> GetRootNode(int index) = 0;
    virtual void AddRootNode(const Ref<IOTAStructureNode>& /*node*/, int /*index*/) {}
    virtual void DeleteRootNode(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void ContextNodeEdited(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void ContextNodeFocused(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void ContextNodeSelected(const Ref<IOTAStructureNode>& /*node*/) {}
    /// Answers whether the context handled the activation.
    virtual bool ContextDefaultNodeAction(const Ref<IOTAStructureNode>& /*node*/, unsigned /*keyState*/) {
        return false;
    }
    virtual bool SameContext(const Ref<IOTAStructureContext>& other) = 0;
    /// Adds the context's own commands to the menu of the node, after the node's own.
    virtual void InitPopupMenu(const Ref<IOTAStructureNode>& /*node*/, const Ref<IOTAStructureNodeMenuItem>& /*menu*/) {}
};

/// A context that decides about dragging for nodes that do not decide themselves.
struct IOTADragStructureContext : virtual IInterface {
    virtual bool CanDragNode(const Ref<IOTAStructureNode>& node) = 0;
    /// Fills in what the selected nodes carry; answers false to let the view fill in their captions as text.
    virtual bool GetDragData(QMimeData& /*data*/) { return false; }
    virtual bool DragOverNode(const Ref<IOTAStructureNode>& /*target*/, const QMimeData& /*data*/,
                              unsigned /*keyState*/, TOTADropMode /*mode*/) {
        return false;
    }
    virtual void DragDropOnNode(const Ref<IOTAStructureNode>& /*target*/, const QMimeData& /*data*/,
                                unsigned /*keyState*/, TOTADropMode /*mode*/) {}
};

/// A context that sees the keys typed in the tree first. Setting the key or character to 0 swallows it.
struct IOTAStructureContextKeyHandler : virtual IInterface {
    /// `key` is a virtual-key code (Enter is 13).
    virtual void HandleKeyDown(const Ref<IOTAStructureNode>& node, unsigned keyState, int& key) = 0;
    virtual void HandleKeyAction(const Ref<IOTAStructureNode>& node, unsigned keyState, int& charCode) = 0;
};

/// A context that carries out the Edit menu's commands while the view has the focus.
struct IOTAStructureContextEditActions : virtual IInterface {
    virtual TEditState GetContextEditState() = 0;
    /// Answers whether it did it.
    virtual bool HandleEditAction(TEditAction action) = 0;
};

/// A context that shows a control of its own in place of the tree.
struct IOTAStructureContextControl : virtual IInterface {
    virtual QWidget* GetControl() = 0;
};

/// A context whose nodes change on another thread: the view locks it around a rebuild.
struct IOTAStructureContextLock : virtual IInterface {
    /// Answers false when the structure cannot be read now; the view then shows it empty.
    virtual bool LockStructure() = 0;
    virtual void UnlockStructure() = 0;
};

/// Told once a context change has ended.
struct IOTAStructureContextActivation : virtual IInterface {
    virtual void ContextActivated() = 0;
};

/// The buttons that a context puts on the view's toolbar, by index.
struct IOTAStructureContextToolbar : virtual IInterface {
    virtual int GetButtonCount() = 0;
    virtual std::string GetButtonCaption(int index) = 0;
    virtual bool GetButtonEnabled(int index) = 0;
    virtual bool GetButtonEnableDropDown(int index) = 0;
    virtual bool GetButtonHasDropDown(int index) = 0;
    virtual std::string GetButtonHint(int index) = 0;
    /// An index into the view's node images; -1 for none.
    virtual int GetButtonImageIndex(int index) = 0;
    /// The drop-down menu; empty for none.
    virtual Ref<IOTAStructureNodeMenuItem> GetButtonMenu(int index) = 0;
    virtual bool GetButtonSeparator(int index) = 0;
    virtual bool GetButtonVisible(int index) = 0;
    virtual void Invoke(int index) = 0;
};

/// Who keeps which nodes are expanded and selected across a rebuild.
enum class TOTANodePreservationMode {
    /// The view, by the path of captions.
    ByCaption = 0,
    /// The nodes: their own expanded, selected and focused states are applied after the rebuild.
    ByNode = 1,
    /// The context: it is asked to preserve before the rebuild and to restore each node after it.
    ByContext = 2,
};

struct IOTAStructureNodeStatePreserver : virtual IInterface {
    virtual TOTANodePreservationMode GetNodePreservationMode() = 0;
    virtual void PreserveNodeStates() = 0;
    virtual void RestoreNodeState(const Ref<IOTAStructureNode>& node) = 0;
};

/// Hears what happens in a structure view. The view calls its notifiers newest first.
struct IOTAStructureNotifier : virtual IOTANotifier {
    virtual void StructureChanged(const Ref<IOTAStructureContext>& /*context*/) {}
    virtual void NodeEdited(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void NodeFocused(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void NodeSelected(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void DefaultNodeAction(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void VisibleChanged(bool /*visible*/) {}
};

/// How a change of a context's nodes reaches the tree.
enum class TOTANodeChange { Added = 0, Removed = 1, Changed = 2 };

/// The service side of a structure view, common to the structure view and the class structure view.
struct IOTABaseStructureView : virtual IInterface {
    /// Refresh requests between the outermost BeginUpdate and EndUpdate give one refresh. Any thread.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual Ref<IOTAStructureContext> GetStructureContext() = 0;
    virtual std::string GetStructureType() = 0;
    /// Any thread; from another thread the caller waits until the main thread has applied it.
    virtual void SetStructureContext(const Ref<IOTAStructureContext>& context) = 0;
    /// Asks for a refresh, at once or after the current event. Any thread; from another thread it never waits.
    virtual void StructureChanged(bool deferred) = 0;
    virtual void NodeSelected(const Ref<IOTAStructureNode>& node) = 0;
    virtual void NodeFocused(const Ref<IOTAStructureNode>& node) = 0;
    virtual void NodeEdited(const Ref<IOTAStructureNode>& node) = 0;
};

/// The structure view as plug-ins reach it through the services object.
struct IOTAStructureView : virtual IOTABaseStructureView {
    virtual int AddNotifier(const Ref<IOTAStructureNotifier>& notifier) = 0;
    /// Other notifiers keep their indexes.
    virtual void RemoveNotifier(int index) = 0;
    virtual void NodeChanged(const Ref<IOTAStructureNode>& parent, const Ref<IOTAStructureNode>& node,
                             TOTANodeChange change) = 0;
    virtual void ClearSelection() = 0;
    virtual void FocusNode(const Ref<IOTAStructureNode>& node) = 0;
    virtual Ref<IOTAStructureNode> GetFirstSelected() = 0;
    virtual Ref<IOTAStructureNode> GetNextSelected(const Ref<IOTAStructureNode>& node) = 0;
    virtual int GetSelectedCount() = 0;
    /// Answers whether in-place editing started. With force the node's own permission is not asked.
    virtual bool EditNode(const Ref<IOTAStructureNode>& node, bool force) = 0;
    /// Expands the node's ancestors and selects it.
    virtual void SelectNode(const Ref<IOTAStructureNode>& node) = 0;
    /// Adds an image to the node images, or to the state images; answers its index, -1 while there is no window.
    virtual int AddIconImage(const QIcon& icon, bool stateImage) = 0;
    virtual bool GetVisible() = 0;
};

struct IOTAStructureView110 : virtual IOTAStructureView {
    /// True while a context change is under way.
    virtual bool GetContextChanging() = 0;
};

/// A class of the class structure view, with its members.
struct IOTAClassStructureNode : virtual IOTAStructureNode {
    virtual int GetMemberCount() = 0;
    virtual Ref<IOTAStructureNode> GetMember(int index) = 0;
};

/// Hears the class structure view, its member list included.
struct IOTAClassStructureNotifier : virtual IOTAStructureNotifier {
    virtual void DetailNodeEdited(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void DetailNodeFocused(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void DetailNodeSelected(const Ref<IOTAStructureNode>& /*node*/) {}
    virtual void DefaultDetailNodeAction(const Ref<IOTAStructureNode>& /*node*/) {}
};

/// The image lists of the class structure view.
enum class TOTAClassViewImages { NodeImages = 0, StateImages = 1, DetailImages = 2, DetailStateImages = 3 };

/// The class structure view: a tree of classes and, below it, the members of the selected class.
struct IOTAClassStructureView : virtual IOTABaseStructureView {
    virtual int AddNotifier(const Ref<IOTAClassStructureNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual void NodeChanged(const Ref<IOTAStructureNode>& parent, const Ref<IOTAStructureNode>& node,
                             TOTANodeChange change) = 0;
    virtual void ClearSelection() = 0;
    virtual void FocusNode(const Ref<IOTAStructureNode>& node) = 0;
    virtual Ref<IOTAStructureNode> GetFirstSelected() = 0;
    virtual Ref<IOTAStructureNode> GetNextSelected(const Ref<IOTAStructureNode>& node) = 0;
    virtual int GetSelectedCount() = 0;
    virtual Ref<IOTAStructureNode> GetFirstSelectedDetail() = 0;
    virtual Ref<IOTAStructureNode> GetNextSelectedDetail() = 0;
    virtual int GetSelectedDetailCount() = 0;
    virtual bool EditNode(const Ref<IOTAStructureNode>& node, bool force) = 0;
    virtual void SelectNode(const Ref<IOTAStructureNode>& node) = 0;
    virtual int AddIconImage(const QIcon& icon, TOTAClassViewImages list) = 0;
    virtual bool GetVisible() = 0;
};

}  // namespace dravel
