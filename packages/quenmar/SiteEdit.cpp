/*
 * Creates, names, lists and resets the web items that sit under an adapter or a page group in the
 * designer. An editor's verb number is mapped to an add item or another item, and the helper
 * classes carry it out through virtual hooks such as GetDesigner, ChildComponent and LockState,
 * which the binding class overrides. Both ways of adding, by class and by the adapter's field
 * list, end in InsertNewComponent, which links and names the component or deletes it again on
 * error. The registered class groups are shared by all helpers, and NewComponent can offer only
 * classes found in them.
 */
#include "quenmar/SiteEdit.h"

#include <algorithm>
#include <cctype>

#include "base/Errors.h"
#include "base/Format.h"
#include "plugin-api/Services.h"
#include "quenmar/Wbmdcnst.h"
#include "quenmar/WebClasses.h"

namespace quenmar {
namespace {

constexpr char IndexProperty[] = "Index", ParentProperty[] = "ParentAdapter";

// The cast is needed because isalnum is undefined for a negative char.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Keeps ASCII letters, digits and underscores: "Größe 1" becomes "Gre1". The result can be empty
// or start with a digit, which MakeUniqueFieldName checks for.
std::string Cleaned(std::string_view text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // A character of several bytes is no part of an identifier: skip all of its bytes.
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
                ++i;
            continue;
        }
        if (IsIdentChar(text[i]))
            result += text[i];
    }
    return result;
}

// A missing or unreadable index counts as -1, which sorts the item before index 0.
int IndexOf(const Ref<IDesignComponent>& item) {
    return static_cast<int>(StrToIntDef(item->GetPropValue(IndexProperty), -1));
}

std::vector<std::string> ComponentNames(const Ref<IDesigner>& designer) {
    std::vector<std::string> names;
    for (const auto& component : designer->GetComponents())
        names.push_back(component->GetName());
    return names;
}

// Deletes by way of the designer's selection, so whatever was selected before is lost.
void DeleteComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component) {
    designer->SetSelection({component});
    designer->EditAction(TEditAction::Delete);
}

std::vector<TStrings> RegisteredGroups;

}  // namespace

const std::vector<TStrings>& WebComponentGroups() { return RegisteredGroups; }

void RegisterWebComponentGroups(const std::vector<TStrings>& groups) {
    // Groups are compared as a whole: one that differs in a single class is added beside the
    // other. A class can therefore stand in several groups.
    for (const auto& group : groups)
        if (std::ranges::find(RegisteredGroups, group) == RegisteredGroups.end())
            RegisteredGroups.push_back(group);
}

void UnregisterWebComponentGroups() { RegisteredGroups.clear(); }

bool InSameWebComponentGroup(std::string_view one, std::string_view other) {
    // Both classes must be found in the same group. An unregistered class does not even match
    // itself.
    return std::ranges::any_of(RegisteredGroups, [&](const TStrings& group) {
        return IndexText(one, group) >= 0 && IndexText(other, group) >= 0;
    });
}

std::string_view ItemBaseClass(TWebItemKind kind) {
    return kind == TWebItemKind::Fields ? "TBaseAdapterField" : "TBaseAdapterAction";
}

std::vector<Ref<IDesignComponent>> AdapterItems(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& adapter,
                                                TWebItemKind kind) {
    std::vector<Ref<IDesignComponent>> items;
    for (const auto& component : designer->GetComponents())
        if (component->GetParentComponent() == adapter && ClassInheritsFrom(component->GetClassName(), ItemBaseClass(kind)))
            items.push_back(component);
    // The sort is stable, so items with equal indexes keep the designer's order.
    std::ranges::stable_sort(items, [](const auto& a, const auto& b) { return IndexOf(a) < IndexOf(b); });
    return items;
}

std::string MakeUniqueFieldName(const std::vector<std::string>& takenNames, std::string_view prefix,
                                std::string_view fieldName, std::string_view className) {
    std::string base;
    std::string usedPrefix(prefix);
    if (!fieldName.empty()) {
        base = Cleaned(fieldName);
        // An identifier cannot start with a digit, so the class name goes in front: "2nd Price"
        // with TAdapterField gives "AdapterField2ndPrice". Without a class name the front is
        // "Field".
        if (base.empty() || std::isdigit(static_cast<unsigned char>(base.front()))) {
            std::string front = className.empty() ? std::string("Field") : std::string(className);
            if (front.starts_with('T') || front.starts_with('t'))
                front.erase(0, 1);
            base = Cleaned(front + base);
        }
    } else if (!className.empty()) {
        base = std::string(className.substr(1));
    } else {
        // The prefix becomes the name itself and is then emptied, or "Item" would come out as
        // "ItemItem".
        base = usedPrefix;
        usedPrefix.clear();
    }
    // The candidate is built afresh each round, so numbers do not pile up: "Price", "Price2",
    // "Price3".
    for (int n = 1;; ++n) {
        std::string candidate = usedPrefix + base;
        if (n > 1)
            candidate = Format("%s%d", candidate, n);
        if (std::ranges::none_of(takenNames, [&](const std::string& name) { return SameText(name, candidate); }))
            return candidate;
    }
}

// Verbs

int TAbstractWebEditorHelper::VerbCount() {
    const int adds = GetAddItemCount();
    // The first add item is no verb. With 3 add items and 1 other there are 3 verbs.
    return adds > 0 ? adds + GetOtherItemCount() - 1 : GetOtherItemCount();
}

std::string TAbstractWebEditorHelper::Verb(int index) {
    const int adds = GetAddItemCount();
    // With 3 add items, verbs 0 and 1 are add items 1 and 2, and verb 2 is other item 2 + 1 - 3 =
    // 0. ExecuteVerb and VerbState must use the same mapping, or a verb would run something else
    // than its caption says.
    return index + 1 < adds ? GetAddItem(index + 1) : GetOtherItem(index + 1 - adds);
}

void TAbstractWebEditorHelper::ExecuteVerb(int index) {
    const int adds = GetAddItemCount();
    if (index + 1 < adds)
        ExecuteAddItem(index + 1);
    else
        ExecuteOtherItem(index + 1 - adds);
}

int TAbstractWebEditorHelper::VerbState(int index) {
    const int adds = GetAddItemCount();
    return index + 1 < adds ? GetAddItemState(index + 1) : GetOtherItemState(index + 1 - adds);
}

// New components

std::string TAbstractWebNewEditorHelper::GetAddItem(int index) { return index == 0 ? sNewComponent : std::string(); }

void TAbstractWebNewEditorHelper::ExecuteAddItem(int index) {
    if (index == 0)
        NewComponent();
}

// The index is ignored, so a selection disables every add item, those of the fields helper
// included.
int TAbstractWebNewEditorHelper::GetAddItemState(int) { return AnySelection() ? VerbDisabled : VerbEnabled; }

bool TAbstractWebNewEditorHelper::CanAdd(std::string_view className) const {
    return ClassInheritsFrom(className, ItemBaseClass(Kind()));
}

std::string_view TAbstractWebNewEditorHelper::ParentPropertyName() const { return ParentProperty; }

bool IsWebItemGroup(const Ref<IDesignComponent>& component) {
    if (!component)
        return false;
    const std::string className = component->GetClassName();
    return ClassInheritsFrom(className, "TAdapterControlGroup") || ClassInheritsFrom(className, "TAdapterCommandGroup") ||
           ClassInheritsFrom(className, "TAdapterCommandColumn");
}

TWebItemKind GroupItemKind(const Ref<IDesignComponent>& group) {
    // Anything that is not a control group counts as Actions, so ask IsWebItemGroup first. The
    // group must not be null.
    return ClassInheritsFrom(group->GetClassName(), "TAdapterControlGroup") ? TWebItemKind::Fields
                                                                              : TWebItemKind::Actions;
}

std::vector<Ref<IDesignComponent>> GroupItems(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& group) {
    std::vector<Ref<IDesignComponent>> items;
    for (const auto& component : designer->GetComponents()) {
        if (!ClassInheritsFrom(component->GetClassName(), "TWebComponent") || component.Identity() == group.Identity())
            continue;
        const auto parent = component->GetParentComponent();
        // An item belongs to the group either as its child or by naming it in "Container". One
        // that does both is still listed once.
        if ((parent && parent.Identity() == group.Identity()) ||
            SameText(component->GetPropValue("Container"), group->GetName()))
            items.push_back(component);
    }
    std::ranges::stable_sort(items, [](const auto& a, const auto& b) { return IndexOf(a) < IndexOf(b); });
    return items;
}

void TAbstractWebNewEditorHelper::NewComponent() {
    TStrings classes;
    const auto designers = Designers();
    const auto described = designers ? designers->GetClasses() : nullptr;
    // A class is offered only if the designers know it, the helper's kind accepts it and it is not
    // listed yet, since groups may overlap. Without designers the list stays empty.
    for (const auto& group : WebComponentGroups())
        for (const auto& className : group)
            if (described && described->FindClass(className) && CanAdd(className) &&
                IndexText(className, classes) < 0)
                classes.push_back(className);
    const auto dialogs = Service<IWebEditorDialogs>();
    if (!dialogs)
        return;
    const auto chosen = dialogs->PickComponents(classes);
    // Cancel leaves the module untouched and unmodified.
    if (!chosen)
        return;
    const auto designer = GetDesigner();
    // Each component is made on the root and linked to its holder by InsertNewComponent. If one
    // fails, the error leaves the loop and those inserted before it stay.
    for (const auto& className : *chosen)
        InsertNewComponent(designer->CreateComponent(className, designer->GetRootComponent(), std::nullopt));
    Modified();
}

std::string TAbstractWebNewEditorHelper::UniqueName(const Ref<IDesignComponent>& component) {
    // The designer names what it makes already, with a name that no other component has: asked again, it would
    // count the new component too and skip a number.
    if (std::string name = component->GetName(); !name.empty())
        return name;
    return GetDesigner()->UniqueName(component->GetClassName());
}

// Accepts null and does nothing then. UniqueName is virtual and may read the item's field name, so
// that property has to be set before this call.
void TAbstractWebNewEditorHelper::InsertNewComponent(const Ref<IDesignComponent>& component) {
    if (!component)
        return;
    const auto designer = GetDesigner();
    try {
        // The link is made by the holder's name, not by a pointer.
        component->SetPropValue(ParentPropertyName(), ChildComponent()->GetName());
        if (const std::string name = UniqueName(component); !name.empty())
            component->SetPropValue("Name", name);
        // The designer sees the component below its adapter or container from now on.
        designer->Modified();
        WebComponentInserted(component);
    } catch (...) {
        // A component that is only half set up must not stay in the module, so it is deleted
        // before the error goes on to the caller.
        DeleteComponent(designer, component);
        throw;
    }
    SetSelection();
}

void TAbstractWebNewEditorHelper::Modified() {
    if (const auto designer = GetDesigner())
        designer->Modified();
}

// Fields and actions from the adapter

std::string TAbstractWebFieldsEditorHelper::GetAddItem(int index) {
    const bool fields = FKind == TWebItemKind::Fields;
    // Index 1 lets the user choose, 2 takes everything, and 0 remains the base class's new
    // component.
    switch (index) {
    case 1: return fields ? sAddFields : sAddActions;
    case 2: return fields ? sAddAllFields : sAddAllActions;
    default: return TAbstractWebNewEditorHelper::GetAddItem(index);
    }
}

std::string TAbstractWebFieldsEditorHelper::GetOtherItem(int) { return sRestoreDefaults; }

void TAbstractWebFieldsEditorHelper::ExecuteAddItem(int index) {
    if (index == 1 || index == 2)
        AddFields(index == 2);
    else
        TAbstractWebNewEditorHelper::ExecuteAddItem(index);
}

std::string_view TAbstractWebFieldsEditorHelper::NameProperty() const {
    return FKind == TWebItemKind::Fields ? "FieldName" : "ActionName";
}

std::vector<Ref<IDesignComponent>> TAbstractWebFieldsEditorHelper::Items() {
    const auto adapter = ChildComponent();
    return adapter ? AdapterItems(GetDesigner(), adapter, FKind) : std::vector<Ref<IDesignComponent>>{};
}

std::vector<TPickItem> TAbstractWebFieldsEditorHelper::GetFieldsList() {
    std::vector<TPickItem> items;
    const auto adapter = ChildComponent();
    if (!adapter)
        return items;
    const std::string text = adapter->GetPropValue(FKind == TWebItemKind::Fields ? "AvailableFields" : "AvailableActions");
    for (const auto& line : SplitLines(text)) {
        const std::string entry = Trim(line);
        if (entry.empty())
            continue;
        // Splits at the first equals sign: "Price=TAdapterField" gives the text "Price" and the
        // class "TAdapterField". A line without one is all text, and its empty class makes
        // CreateFields pass over it.
        const auto equals = entry.find('=');
        items.push_back({entry.substr(0, equals), equals == std::string::npos ? std::string() : entry.substr(equals + 1)});
    }
    return items;
}

bool TAbstractWebFieldsEditorHelper::IsFieldInUse(std::string_view name) {
    const auto adapter = ChildComponent();
    if (!adapter)
        return false;
    // The items are read again on each call, so deletions made just before are taken into account.
    return std::ranges::any_of(Items(), [&](const Ref<IDesignComponent>& item) {
        return SameText(item->GetPropValue(NameProperty()), name);
    });
}

// Adding all may first replace what is there: Yes deletes the present items, No keeps them and
// adds those still missing, and Cancel ends the command.
void TAbstractWebFieldsEditorHelper::AddFields(bool all) {
    const auto designer = GetDesigner();
    const auto adapter = ChildComponent();
    if (!designer || !adapter)
        return;
    const auto dialogs = Service<IWebEditorDialogs>();
    // Yes stands when there is nothing to ask about, that is for a choice by the user or an
    // adapter without items.
    TModalResult answer = TModalResult::Yes;
    // Without dialogs the answer is Cancel, so existing items are never deleted unasked.
    if (all && !Items().empty())
        answer = dialogs ? dialogs->Confirm(SDeleteColumnsQuestion) : TModalResult::Cancel;
    if (answer == TModalResult::Cancel)
        return;
    if (all && answer == TModalResult::Yes) {
        // The lock must be released on the error path as well, hence the catch that unlocks and
        // throws again.
        LockState();
        try {
            // Items answers a list of its own, so deleting components does not disturb the loop.
            for (const auto& item : Items())
                DeleteComponent(designer, item);
            WebComponentsCleared();
        } catch (...) {
            UnlockState();
            throw;
        }
        UnlockState();
        designer->Modified();
        SetSelection();
    }
    // Worked out after the deletion, so that the names just freed are offered again.
    std::vector<TPickItem> offered;
    for (auto& item : GetFieldsList())
        if (!IsFieldInUse(item.Text))
            offered.push_back(std::move(item));
    std::optional<std::vector<TPickItem>> chosen = offered;
    if (!all) {
        chosen = dialogs ? dialogs->PickFields(
                               FKind == TWebItemKind::Fields ? sAddFieldsDlgCaption : sAddActionsDlgCaption, offered)
                         : std::nullopt;
    }
    if (chosen)
        CreateFields(*chosen);
    // Reached even when the user cancels the choice of fields, but not after Cancel to the
    // question above.
    FocusChildren();
}

// Locks the state around the whole batch. When one item fails, InsertNewComponent removes that
// one, while the earlier ones remain.
void TAbstractWebFieldsEditorHelper::CreateFields(const std::vector<TPickItem>& items) {
    const auto designer = GetDesigner();
    LockState();
    try {
        for (const auto& item : items) {
            // A frame is nothing to make here.
            if (item.ClassName.empty())
                continue;
            const auto component = designer->CreateComponent(item.ClassName, designer->GetRootComponent(), std::nullopt);
            // Must come before the insertion, because UniqueName derives the component's name from
            // this property.
            InitializeField(component, item.Text);
            InsertNewComponent(component);
        }
    } catch (...) {
        UnlockState();
        throw;
    }
    UnlockState();
    SetSelection();
    designer->Modified();
}

void TAbstractWebFieldsEditorHelper::InitializeField(const Ref<IDesignComponent>& component, std::string_view fieldName) {
    if (!component)
        return;
    const auto& properties = component->GetProperties();
    // Only an item that has a name of that kind takes one.
    if (properties.empty() || std::ranges::any_of(properties, [&](const TPropertyDescription& property) {
            return SameText(property.Name, NameProperty());
        }))
        component->SetPropValue(NameProperty(), fieldName);
}

std::string TAbstractWebFieldsEditorHelper::UniqueName(const Ref<IDesignComponent>& component) {
    const std::string fieldName = component->GetPropValue(NameProperty());
    if (fieldName.empty())
        return TAbstractWebNewEditorHelper::UniqueName(component);
    std::vector<std::string> taken = ComponentNames(GetDesigner());
    // The component's present name must not count as taken: one already called "Price" for the
    // field "Price" would otherwise become "Price2".
    std::erase_if(taken, [&](const std::string& name) { return SameText(name, component->GetName()); });
    return MakeUniqueFieldName(taken, "", fieldName, component->GetClassName());
}

void TAbstractWebFieldsEditorHelper::RestoreField(const Ref<IDesignComponent>& component) {
    for (const auto& property : component->GetProperties()) {
        // Events and nested objects have no plain value to put back.
        if (property.ReadOnly || property.Kind == TPropertyKind::Method || property.Kind == TPropertyKind::Class)
            continue;
        // These say which item it is and where it belongs, so a reset must leave them alone.
        if (SameText(property.Name, "Name") || SameText(property.Name, NameProperty()) ||
            SameText(property.Name, IndexProperty) || SameText(property.Name, ParentProperty))
            continue;
        // Without a described default a string is emptied, and a property of another kind keeps
        // its value.
        if (property.Default)
            component->SetPropValue(property.Name, *property.Default);
        else if (property.Kind == TPropertyKind::String)
            component->SetPropValue(property.Name, "");
    }
}

// Reports the change once, after all selected items are done.
void TAbstractWebFieldsEditorHelper::RestoreDefaults() {
    for (const auto& component : GetSelectedComponents())
        RestoreField(component);
    Modified();
}

std::vector<Ref<IDesignComponent>> TDesignerFieldsHelper::GetSelectedComponents() {
    std::vector<Ref<IDesignComponent>> selected;
    // Keeps only this adapter's own items of the helper's kind. AnySelection builds on this list,
    // so selecting an action does not disable the commands that add fields.
    for (const auto& component : FDesigner->GetSelection())
        if (component->GetParentComponent() == FAdapter && CanAdd(component->GetClassName()))
            selected.push_back(component);
    return selected;
}

}  // namespace quenmar
