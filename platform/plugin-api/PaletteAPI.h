#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "plugin-api/Notifier.h"
#include "ui/Colors.h"
#include "ui/DragAndDrop.h"

class QAction;
class QMenu;
class QMimeData;
class QPainter;
class QWidget;

/// The palette: one tree of groups and items that every palette view of the IDE shows (the Tool Palette among them),
/// the services that own it, and what a plug-in implements to take part in it. Everything here is called on the main
/// thread.
inline namespace dravel {

/// One entry of the palette: a component to place, a wizard to run, or a group of such.
struct IOTABasePaletteItem : virtual IInterface {
    virtual bool GetCanDelete() = 0;
    virtual std::string GetHelpName() = 0;
    virtual std::string GetHintText() = 0;
    /// Unique within one tree by convention; the key by which the tree finds the item.
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual bool GetVisible() = 0;
    virtual void SetHelpName(const std::string& value) = 0;
    virtual void SetName(const std::string& value) = 0;
    virtual void SetVisible(bool value) = 0;
    virtual void SetHintText(const std::string& value) = 0;
    /// What a double click does: a component item places its component at its default place.
    virtual void Execute() = 0;
    virtual void Delete() = 0;
};

/// An item that places a component of a registered class, and knows the package that registered it.
struct IOTAComponentPaletteItem : virtual IOTABasePaletteItem {
    virtual void SetPackageName(const std::string& value) = 0;
    virtual void SetClassName(const std::string& value) = 0;
    virtual void SetUnitName(const std::string& value) = 0;
    virtual std::string GetClassName() = 0;
    /// The file name of the package; empty for what the IDE brings.
    virtual std::string GetPackageName() = 0;
    virtual std::string GetUnitName() = 0;
};

/// A group of the palette tree. All groups of one tree share one index from id to item and its direct parent.
struct IOTAPaletteGroup : virtual IOTABasePaletteItem {
    virtual int GetCount() = 0;
    /// Throws EListError for an index outside the children.
    virtual Ref<IOTABasePaletteItem> GetItem(int index) = 0;
    /// Answers the child group of that id (the name when the id is empty), made when there is none. A blank name
    /// throws EPaletteException.
    virtual Ref<IOTAPaletteGroup> AddGroup(const std::string& name, const std::string& idString) = 0;
    /// Answers the new position.
    virtual int AddItem(const Ref<IOTABasePaletteItem>& item) = 0;
    virtual void Clear() = 0;
    /// Without recurse, only a direct child is found.
    virtual Ref<IOTABasePaletteItem> FindItem(const std::string& idString, bool recurse) = 0;
    /// Names compare ignoring case.
    virtual Ref<IOTABasePaletteItem> FindItemByName(const std::string& name, bool recurse) = 0;
    /// The group that holds the item of that id, anywhere in the tree.
    virtual Ref<IOTAPaletteGroup> FindItemGroup(const std::string& idString) = 0;
    virtual Ref<IOTAPaletteGroup> FindItemGroupByName(const std::string& name) = 0;
    virtual void InsertItem(int index, const Ref<IOTABasePaletteItem>& item) = 0;
    /// -1 when it is no child.
    virtual int IndexOf(const Ref<IOTABasePaletteItem>& item) = 0;
    /// A negative new index takes the child out of the group.
    virtual void Move(int currentIndex, int newIndex) = 0;
    /// With recurse, the item goes wherever it is in the tree. Answers whether it went.
    virtual bool RemoveItem(const std::string& idString, bool recurse) = 0;
};

/// Hears of what changes in the palette. Changes between BeginUpdate and EndUpdate are better gathered.
struct IOTAPaletteNotifier : virtual IOTANotifier {
    virtual void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) = 0;
    virtual void ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) = 0;
    /// Null for the arrow: no tool is picked.
    virtual void SelectedToolChanged(const Ref<IOTABasePaletteItem>& tool) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

/// One category's colours: its face, the colour its gradient runs to, and its caption.
struct TOTAPaletteColorItem {
    TColor StartColor = clNone;
    TColor EndColor = clNone;
    TColor TextColor = clNone;
};

struct TOTAPaletteButtonColors {
    TColor RegularColor = clNone;
    TColor SelectedColor = clNone;
    TColor HotColor = clNone;
};

/// How a palette view draws beyond its colours. Directions: 0 horizontal, 1 vertical.
struct TOTAPaletteOptions {
    TColor BackgroundColor = clWindow;
    TColor BackgroundGradientColor = clNone;
    bool BoldCaptions = false;
    bool CaptionOnlyBorder = false;
    bool UsePlusMinus = false;
    uint8_t CategoryGradientDirection = 0;
    uint8_t BackgroundGradientDirection = 0;
};

/// A set of colours for palette views, found by its id. Its category colours are handed out in turn to the
/// categories that have none of their own, starting again at the first after the last.
struct IOTAPaletteColorScheme : virtual IInterface {
    virtual TOTAPaletteButtonColors GetButtonColors() = 0;
    /// Index from 0 to GetCount() - 1.
    virtual TOTAPaletteColorItem GetColor(int index) = 0;
    virtual int GetCount() = 0;
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual TOTAPaletteOptions GetOptions() = 0;
};

/// A window where palette items may be dropped, such as a form designer. It takes part in every drag of an item that
/// offers IOTAPaletteDragDropOp.
struct IOTAPaletteDragAcceptor : virtual IInterface {
    /// The widget that receives the drops; null while it has none.
    virtual QWidget* GetHandle() = 0;
};

enum class TPaletteDragState { Enter, Leave, Move };

/// An item that knows what to do when it is dragged over and dropped on an acceptor. Points are the acceptor's own.
struct IOTAPaletteDragDropOp : virtual IInterface {
    virtual void DragOver(const Ref<IOTAPaletteDragAcceptor>& target, int x, int y, TPaletteDragState state,
                          bool& accept) = 0;
    virtual void DragDrop(const Ref<IOTAPaletteDragAcceptor>& target, int x, int y) = 0;
};

/// An item that puts data of its own into the drags that carry it, for windows outside the palette's acceptors.
struct IOTAPaletteOleDragDropOp : virtual IInterface {
    /// The MIME type of the data.
    virtual std::string GetFormat() = 0;
    virtual bool QueryGetData(const std::string& format) = 0;
    /// Answers false when it has nothing.
    virtual bool GetData(const std::string& format, std::string& data) = 0;
};

/// The data of a drag that carries a palette item: the control's own format, and the item's when it offers data of
/// its own. A window that receives a drop asks DraggedPaletteItem for the item.
class TPaletteControlDataObject : public TControlDataObject {
public:
    TPaletteControlDataObject(const Ref<IOTABasePaletteItem>& item, QWidget& control);

    Ref<IOTABasePaletteItem> GetPaletteItem() const { return FBasePaletteItem; }

    bool hasFormat(const QString& format) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override;

private:
    Ref<IOTABasePaletteItem> FBasePaletteItem;
    /// For an item that offers data of its own.
    Ref<IOTAPaletteOleDragDropOp> FOleDragItem;
};

/// Null for a drag that carries no palette item.
Ref<IOTABasePaletteItem> DraggedPaletteItem(const QMimeData& data);

/// An item that paints its own icon. The size index is 0, 1 or 2 for 16, 24 or 32 pixels.
struct INTAPalettePaintIcon : virtual IInterface {
    virtual void Paint(QPainter& painter, int x, int y, int iconSize) = 0;
};

/// Paints the palette icon of a component class, for windows that show components rather than palette items, such as
/// a design surface's non-visual components. The palette offers it as `Service<IComponentIconPainter>()` while it is
/// there; without it a window shows a component without its icon.
struct IComponentIconPainter : virtual IInterface {
    /// Paints the class's icon at (x, y), at one of INTAPalettePaintIcon's sizes. False when there is none for the
    /// class; then it painted nothing.
    virtual bool PaintComponentIcon(QPainter& painter, std::string_view className, int x, int y, int iconSize) = 0;
};

/// Answered by the palette items that stand for a component template: a group of components saved from a form.
struct IInternalTemplateItem : virtual IInterface {
    /// A plain flag for callers.
    virtual void SetShouldDelete(bool value) = 0;
    virtual bool GetShouldDelete() = 0;
    /// Appends the template's record of the template library.
    virtual void SaveToLibrary(std::string& library) = 0;
    /// Reads the icon, components and, for a version above 256, units of a record, from just after its page name to
    /// its end.
    virtual void LoadFromLibrary(std::string_view chunks, uint32_t version) = 0;
    virtual std::string GetOriginalPageName() = 0;
    virtual std::string GetDesignerType() = 0;
    virtual void SetOriginalPageName(const std::string& value) = 0;
    virtual void SetDesignerType(const std::string& value) = 0;
    /// The components as a binary form stream, once the units they need are in the project; none without an
    /// active form designer or components.
    virtual std::optional<std::string> GetDesignerStream() = 0;
};

/// The palette's one services object.
struct IOTAPaletteServices : virtual IInterface {
    virtual void SetSelectedTool(const Ref<IOTABasePaletteItem>& tool) = 0;
    /// The root of the tree: empty name, empty id.
    virtual Ref<IOTAPaletteGroup> GetBaseGroup() = 0;
    virtual Ref<IOTABasePaletteItem> GetSelectedTool() = 0;
    /// Answers the index for RemoveNotifier. A notifier added inside an update hears BeginUpdate at once.
    virtual int AddNotifier(const Ref<IOTANotifier>& notifier) = 0;
    /// Only the outermost pair reaches the notifiers.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    /// Call these after adding the item to its group, or removing it, so that every view hears of it.
    virtual void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) = 0;
    virtual void ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) = 0;
    virtual void Modified() = 0;
    virtual int RegisterDragAcceptor(const Ref<IOTAPaletteDragAcceptor>& acceptor) = 0;
    virtual void UnRegisterDragAcceptor(int index) = 0;
    virtual std::vector<Ref<IOTAPaletteDragAcceptor>> GetDragAcceptors() = 0;
    virtual int RegisterColorScheme(const Ref<IOTAPaletteColorScheme>& scheme) = 0;
    virtual void UnRegisterColorScheme(int index) = 0;
    virtual std::vector<Ref<IOTAPaletteColorScheme>> GetColorSchemes() = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual void AddPaletteState(const std::string& state) = 0;
    virtual void RemovePaletteState(const std::string& state) = 0;
    virtual void AddPaletteDesignerState(const std::string& state) = 0;
    virtual bool ContainsPaletteState(const std::string& state) = 0;
    /// The states as one text, to compare with the last one seen.
    virtual std::string GetPaletteState() = 0;
};

/// Menu items that plug-ins add to the Tool Palette's context menu. They stay the plug-in's own.
struct INTAPaletteContextMenu : virtual IInterface {
    virtual int GetCount() = 0;
    virtual QAction* GetMenuItem(int index) = 0;
    virtual int AddMenuItem(QAction* item) = 0;
    virtual void RemoveMenuItem(QAction* item) = 0;
};

/// Holds back the palette's views while many items change, as when projects open or packages load: they reload once,
/// when the outermost of these ends.
class TPaletteUpdate {
public:
    TPaletteUpdate();
    ~TPaletteUpdate();
    TPaletteUpdate(const TPaletteUpdate&) = delete;
    TPaletteUpdate& operator=(const TPaletteUpdate&) = delete;

private:
    Ref<IOTAPaletteServices> FServices;
};

/// Keeps the tool that the user picked while items leave the palette and come back, as when a package loads: once
/// the change is done, `Restore` picks the item that then has the picked one's id, which may be a new item in the old
/// one's place, and the arrow when no item has it. A tool that stayed on the palette stays picked, without a word to
/// the views; one that was picked meanwhile is the user's newer choice and stays too.
class TKeptTool {
public:
    TKeptTool();
    explicit TKeptTool(Ref<IOTAPaletteServices> services);

    void Restore();

private:
    Ref<IOTAPaletteServices> FServices;
    Ref<IOTABasePaletteItem> FTool;
    std::string FId;
};

inline constexpr char DesignerActiveState[] = "DesignerActive";
inline constexpr char CodeEditorActiveState[] = "CodeEditorActive";

}  // namespace dravel
