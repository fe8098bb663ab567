#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/DesignIntf.h"
#include "ui/ModalResult.h"

/// The commands of an adapter's fields and actions: "New Component...", adding the fields or actions that the
/// adapter offers (chosen, or all of them) and restoring an item's defaults. The same helpers serve the editor
/// window and the structure view's nodes, which bind them to their own selection.
///
/// An adapter holds its items as components of the module whose parent is the adapter; each item's "Index" is its
/// place among its adapter's fields or actions and "ParentAdapter" names the adapter.
namespace quenmar {

/// A verb's state: enabled (2) or not (0).
inline constexpr int VerbEnabled = 2, VerbDisabled = 0;

/// The items of one kind that an adapter holds, in their order.
enum class TWebItemKind { Fields, Actions };

/// The class every item of that kind descends from.
std::string_view ItemBaseClass(TWebItemKind kind);
/// The items of that kind of the adapter, by their index.
std::vector<Ref<IDesignComponent>> AdapterItems(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& adapter,
                                                TWebItemKind kind);
/// Whether the component is a group of a page that shows one adapter's fields (a field group, a grid) or actions (a
/// command group, a grid's command column), rather than an adapter: what it holds are web components of its own.
bool IsWebItemGroup(const Ref<IDesignComponent>& component);
/// The kind of what such a group shows: fields for a field group or a grid, actions for a command group or column.
TWebItemKind GroupItemKind(const Ref<IDesignComponent>& group);
/// The web components the group holds, by their index.
std::vector<Ref<IDesignComponent>> GroupItems(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& group);
/// A name for a new item: the prefix and the field name cleaned into an identifier, numbered from 2 while another
/// component of the owner has it. Without a field name, the class name without its first letter.
std::string MakeUniqueFieldName(const std::vector<std::string>& takenNames, std::string_view prefix,
                                std::string_view fieldName, std::string_view className);

/// What the user picks from.
struct TPickItem {
    std::string Text;
    /// The class to make; empty for a frame, which is not made.
    std::string ClassName;
};
/// The dialogs that the commands ask, answered as `Service<IWebEditorDialogs>()` while the package is loaded
/// (`Addwfld.h`), so that the window, the tree and tests reach the same ones; without them a command that would ask
/// makes nothing.
struct IWebEditorDialogs : virtual IInterface {
    /// Answers the chosen items in order, or nothing for Cancel.
    virtual std::optional<std::vector<TPickItem>> PickFields(std::string_view caption,
                                                             const std::vector<TPickItem>& items) = 0;
    virtual std::optional<TStrings> PickComponents(const TStrings& classes) = 0;
    /// Yes, No or Cancel.
    virtual TModalResult Confirm(std::string_view question) = 0;
};

class TAbstractWebEditorHelper {
public:
    virtual ~TAbstractWebEditorHelper() = default;

    virtual int GetAddItemCount() { return 0; }
    virtual int GetOtherItemCount() { return 0; }
    virtual std::string GetAddItem(int) { return {}; }
    virtual std::string GetOtherItem(int) { return {}; }
    virtual void ExecuteAddItem(int) {}
    virtual void ExecuteOtherItem(int) {}
    virtual int GetAddItemState(int) { return VerbEnabled; }
    virtual int GetOtherItemState(int) { return VerbEnabled; }

    // What the window or the node binds.
    virtual void LockState() {}
    virtual void UnlockState() {}
    virtual void SetSelection() {}
    virtual Ref<IDesignComponent> ChildComponent() { return {}; }
    virtual Ref<IDesigner> GetDesigner() { return {}; }
    virtual bool AnySelection() { return false; }
    virtual void FocusChildren() {}
    virtual std::vector<Ref<IDesignComponent>> GetSelectedComponents() { return {}; }
    virtual void WebComponentInserted(const Ref<IDesignComponent>&) {}
    virtual void WebComponentsCleared() {}

    /// The verbs of an editor: the add items but the first, then the other items.
    int VerbCount();
    std::string Verb(int index);
    void ExecuteVerb(int index);
    int VerbState(int index);
};

/// The classes that the designer's "New Component..." commands offer, group by group, as the package registered
/// them; empty once it is unloaded.
const std::vector<TStrings>& WebComponentGroups();
/// Adds the groups that are not registered yet.
void RegisterWebComponentGroups(const std::vector<TStrings>& groups);
/// Every group goes, so that no class of the package is offered once it is unloaded.
void UnregisterWebComponentGroups();
/// Whether the two classes were registered in one group.
bool InSameWebComponentGroup(std::string_view one, std::string_view other);

class TAbstractWebNewEditorHelper : public TAbstractWebEditorHelper {
public:
    int GetAddItemCount() override { return 1; }
    std::string GetAddItem(int index) override;
    void ExecuteAddItem(int index) override;
    int GetAddItemState(int index) override;

    /// The kind of the items, which says what may be added.
    virtual TWebItemKind Kind() const = 0;
    /// Shows the classes that may be added, and makes those chosen.
    void NewComponent();
    /// Puts the new component into the adapter under its name; removes it again and throws on error.
    void InsertNewComponent(const Ref<IDesignComponent>& component);
    virtual std::string UniqueName(const Ref<IDesignComponent>& component);
    /// Whether a component of that class may join the items.
    virtual bool CanAdd(std::string_view className) const;
    /// The property of a new component that names what holds it.
    virtual std::string_view ParentPropertyName() const;
    void Modified();
};

/// Adds the adapter's available fields or actions.
class TAbstractWebFieldsEditorHelper : public TAbstractWebNewEditorHelper {
public:
    explicit TAbstractWebFieldsEditorHelper(TWebItemKind kind) : FKind(kind) {}

    TWebItemKind Kind() const override { return FKind; }
    int GetAddItemCount() override { return 3; }
    int GetOtherItemCount() override { return 1; }
    std::string GetAddItem(int index) override;
    std::string GetOtherItem(int) override;
    void ExecuteAddItem(int index) override;
    void ExecuteOtherItem(int) override { RestoreDefaults(); }
    int GetOtherItemState(int) override { return VerbDisabled; }

    /// What the adapter offers, each with the class to make.
    std::vector<TPickItem> GetFieldsList();
    /// The items it holds already, in their order: by default the adapter's fields or actions.
    virtual std::vector<Ref<IDesignComponent>> Items();
    bool IsFieldInUse(std::string_view name);
    void AddFields(bool all);
    void CreateFields(const std::vector<TPickItem>& items);
    void InitializeField(const Ref<IDesignComponent>& component, std::string_view fieldName);
    std::string UniqueName(const Ref<IDesignComponent>& component) override;
    void RestoreField(const Ref<IDesignComponent>& component);
    void RestoreDefaults();
    /// "FieldName" or "ActionName".
    std::string_view NameProperty() const;

private:
    TWebItemKind FKind;
};

/// Bound to no window: the selection is the designer's, as in a component editor's verb.
class TDesignerFieldsHelper : public TAbstractWebFieldsEditorHelper {
public:
    TDesignerFieldsHelper(Ref<IDesigner> designer, Ref<IDesignComponent> adapter, TWebItemKind kind)
        : TAbstractWebFieldsEditorHelper(kind), FDesigner(std::move(designer)), FAdapter(std::move(adapter)) {}
    Ref<IDesignComponent> ChildComponent() override { return FAdapter; }
    Ref<IDesigner> GetDesigner() override { return FDesigner; }
    std::vector<Ref<IDesignComponent>> GetSelectedComponents() override;
    bool AnySelection() override { return !GetSelectedComponents().empty(); }
    void SetSelection() override {}

private:
    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FAdapter;
};

}  // namespace quenmar
