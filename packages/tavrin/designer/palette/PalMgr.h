#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/NotifierList.h"
#include "base/StringList.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/PaletteAPI.h"

namespace tavrin {

/// A palette edit that is refused.
struct EPaletteException : ENonAIRException {
    using ENonAIRException::ENonAIRException;
};

/// An entry of the palette tree. Packages derive their own items from it; it is visible and hinted with its name
/// until told otherwise, keeps no help name and cannot be deleted.
class TBasePaletteItem : public virtual IOTABasePaletteItem {
public:
    TBasePaletteItem(std::string name, std::string idString);

    bool GetCanDelete() override { return false; }
    std::string GetHelpName() override { return {}; }
    std::string GetHintText() override { return FHintText; }
    std::string GetIDString() override { return FIDString; }
    std::string GetName() override { return FName; }
    bool GetVisible() override { return FVisible; }
    void SetHelpName(const std::string&) override {}
    /// The hint follows the name while the two are the same.
    void SetName(const std::string& value) override;
    void SetVisible(bool value) override { FVisible = value; }
    void SetHintText(const std::string& value) override { FHintText = value; }
    void Execute() override {}
    void Delete() override {}

private:
    std::string FName;
    std::string FIDString;
    bool FVisible = true;
    std::string FHintText;
};

/// The id index of one palette tree: each id to its item and the item's direct parent. An empty id is never entered.
class TPaletteItemHash {
public:
    void Add(const std::string& idString, const Ref<IOTABasePaletteItem>& item, const Ref<IOTAPaletteGroup>& group);
    void Remove(const std::string& idString);
    /// Only while the id still names that very item, so that another item of the same id keeps its entry.
    void Remove(const std::string& idString, const IOTABasePaletteItem* item);
    void Clear() { FHashTable.clear(); }
    /// Both are null when the id is absent.
    bool GetItemAndGroup(const std::string& idString, Ref<IOTABasePaletteItem>& item,
                         Ref<IOTAPaletteGroup>& group) const;
    Ref<IOTABasePaletteItem> FindItem(const std::string& idString) const;
    Ref<IOTAPaletteGroup> FindGroup(const std::string& idString) const;
    size_t Count() const { return FHashTable.size(); }

private:
    struct TItemHashData {
        Ref<IOTABasePaletteItem> Item;
        /// Weak: a group holds its children, and the children's entries must not hold the group.
        TWeak<IOTAPaletteGroup> Group;
    };
    std::unordered_map<std::string, TItemHashData> FHashTable;
};

/// How groups of one tree reach each other's searches.
struct IInternalPaletteGroup : virtual IInterface {
    virtual Ref<IOTABasePaletteItem> InternalFindItemByName(const std::string& name, bool recurse) = 0;
    virtual Ref<IOTAPaletteGroup> InternalFindItemGroupByName(const std::string& name) = 0;
    virtual void InternalRemoveItem(const Ref<IOTABasePaletteItem>& item) = 0;
};

/// A group of the palette tree. A root makes the tree's id index; every group below it shares that index, so one
/// index maps every id of the tree to its item and that item's direct parent, and every insertion or removal anywhere
/// in the tree updates it.
class TBasePaletteGroup : public TBasePaletteItem, public virtual IOTAPaletteGroup, public IInternalPaletteGroup {
public:
    /// A root, with an index of its own.
    TBasePaletteGroup(std::string name, std::string idString);
    /// A group below a root, sharing its index.
    TBasePaletteGroup(std::string name, std::string idString, std::shared_ptr<TPaletteItemHash> itemHash);
    ~TBasePaletteGroup() override;

    Ref<IOTAPaletteGroup> AddGroup(const std::string& name, const std::string& idString) override;
    int AddItem(const Ref<IOTABasePaletteItem>& item) override;
    Ref<IOTABasePaletteItem> FindItem(const std::string& idString, bool recurse) override;
    Ref<IOTABasePaletteItem> FindItemByName(const std::string& name, bool recurse) override;
    Ref<IOTAPaletteGroup> FindItemGroup(const std::string& idString) override;
    int GetCount() override;
    Ref<IOTABasePaletteItem> GetItem(int index) override;
    void Move(int currentIndex, int newIndex) override;
    bool RemoveItem(const std::string& idString, bool recurse) override;

    /// Empties the group and drops the ids of everything that was below it from the index.
    void Clear() override;
    Ref<IOTAPaletteGroup> FindItemGroupByName(const std::string& name) override;
    void InsertItem(int index, const Ref<IOTABasePaletteItem>& item) override;
    int IndexOf(const Ref<IOTABasePaletteItem>& item) override;

    Ref<IOTABasePaletteItem> InternalFindItemByName(const std::string& name, bool recurse) override;
    Ref<IOTAPaletteGroup> InternalFindItemGroupByName(const std::string& name) override;
    void InternalRemoveItem(const Ref<IOTABasePaletteItem>& item) override;

protected:
    const std::shared_ptr<TPaletteItemHash>& ItemHash() const { return FItemHash; }
    /// Linear searches for subclasses, by name or by id, ignoring case.
    Ref<IOTABasePaletteItem> DoFindItem(bool byName, const std::string& text, bool recurse);
    Ref<IOTAPaletteGroup> DoFindItemGroup(bool byName, const std::string& text, bool recurse);

private:
    void EnsureItems();
    void DropIndexOf(const Ref<IOTABasePaletteItem>& item);
    Ref<IOTAPaletteGroup> Self();

    /// Null while the group never held a child.
    std::unique_ptr<std::vector<Ref<IOTABasePaletteItem>>> FItems;
    std::shared_ptr<TPaletteItemHash> FItemHash;
    bool FHashOwned;
};

/// Hears, beyond what plug-ins hear, of the moments just before an update ends and before a change is announced.
struct IInternalPaletteNotifier : virtual IInterface {
    virtual void BeforeEndUpdate() = 0;
    virtual void BeforeModified() = 0;
};

/// The palette's services: the tree's root, the notifiers with their update brackets, the tool picked for dropping,
/// colour schemes, drag acceptors and the states that tell views whether a designer or the code editor is active.
/// It is made inside an update, which the host ends once start-up has filled the palette; until then no view loads.
class TPaletteManager : public IOTAPaletteServices {
public:
    TPaletteManager();
    ~TPaletteManager() override;

    void SetSelectedTool(const Ref<IOTABasePaletteItem>& tool) override;
    Ref<IOTAPaletteGroup> GetBaseGroup() override { return FBasePaletteGroup; }
    Ref<IOTABasePaletteItem> GetSelectedTool() override { return FSelectedTool; }
    int AddNotifier(const Ref<IOTANotifier>& notifier) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) override;
    void ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) override;
    void Modified() override;
    int RegisterDragAcceptor(const Ref<IOTAPaletteDragAcceptor>& acceptor) override;
    void UnRegisterDragAcceptor(int index) override;
    std::vector<Ref<IOTAPaletteDragAcceptor>> GetDragAcceptors() override { return FDragAcceptorList.Items(); }
    int RegisterColorScheme(const Ref<IOTAPaletteColorScheme>& scheme) override;
    void UnRegisterColorScheme(int index) override;
    std::vector<Ref<IOTAPaletteColorScheme>> GetColorSchemes() override { return FColorSchemeList.Items(); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    void AddPaletteState(const std::string& state) override;
    void RemovePaletteState(const std::string& state) override;
    void AddPaletteDesignerState(const std::string& state) override;
    bool ContainsPaletteState(const std::string& state) override;
    std::string GetPaletteState() override;

    int UpdateCount() const { return FUpdateCount; }

private:
    template <class I, class F>
    void ForEach(F call);

    TNotifierList<IOTANotifier> FNotifiers;
    int FUpdateCount = 1;
    Ref<IOTAPaletteGroup> FBasePaletteGroup;
    Ref<IOTABasePaletteItem> FSelectedTool;
    TNotifierList<IOTAPaletteDragAcceptor> FDragAcceptorList;
    TNotifierList<IOTAPaletteColorScheme> FColorSchemeList;
    TStringList FPaletteStates;
    TStringList FDesignerStates;
};

/// The plug-ins' items of the Tool Palette's context menu, which the palette adds each time it opens the menu.
class TPaletteContextMenuManager : public INTAPaletteContextMenu {
public:
    int GetCount() override { return static_cast<int>(FList.size()); }
    QAction* GetMenuItem(int index) override;
    int AddMenuItem(QAction* item) override;
    void RemoveMenuItem(QAction* item) override;

private:
    std::vector<QAction*> FList;
};

/// Null before the unit is initialized and after it is finalized.
extern Ref<IOTAPaletteServices> PaletteServices;

void InitPalMgr();
void DonePalMgr();

}  // namespace tavrin
