/*
 * Keeps a form's components in one in-memory list and answers the designer interface from it, with
 * no surface and no undo. Components are made through the designer, which holds them by reference
 * while they keep a plain pointer back to it. Calls that a test may want to check leave a trace in
 * public counters and lists, such as ModifiedCount, Actions and Edited. Many other calls do
 * nothing or return an empty or fixed answer. State is public, so a test can set it directly, and
 * doing so bypasses the counters.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

/// A designer of one root without a design library, for the tests of what stands on the designer: components
/// with a parent, a few properties kept as text, collection parts, and the selection. Containers are the root and
/// the components whose class is named in Containers.
namespace fake {

// One collection or collection item, known by its class and path alone. Its property values read
// as empty and writes to them are dropped.
class TPart : public IPersistentObject {
public:
    TPart(std::string className, std::string namePath) : FClassName(std::move(className)), FNamePath(std::move(namePath)) {}
    std::string GetClassName() override { return FClassName; }
    std::string GetNamePath() override { return FNamePath; }
    const std::vector<TPropertyDescription>& GetProperties() override { return FProperties; }
    std::string GetPropValue(std::string_view) override { return {}; }
    void SetPropValue(std::string_view, std::string_view) override {}

private:
    std::string FClassName, FNamePath;
    // Stays empty, but has to be a member because GetProperties returns a reference that must
    // outlive the call.
    std::vector<TPropertyDescription> FProperties;
};

class TComponent : public IDesignComponent {
public:
    TComponent(IDesigner& designer, std::string name, std::string className, bool isControl)
        : Name(std::move(name)), ClassName(std::move(className)), Control(isControl), FDesigner(&designer) {}

    std::string Name, ClassName;
    // With NameReadable false, reading the property "Name" throws while GetName still answers, so
    // a test can make a single property read fail.
    bool Control, Inherited = false, Root = false, NameReadable = true;
    Ref<IDesignComponent> Parent;
    std::vector<TPropertyDescription> Properties;
    std::map<std::string, std::string, TLessText> Values;
    std::map<std::string, Ref<IPersistentObject>, TLessText> Parts;

    /// A collection property whose items are parts "Name[i]".
    void AddCollection(const std::string& property, const std::string& itemClass, int count) {
        // The description goes in Properties, the text in Values and the objects in Parts, since
        // each is asked for by a different call. With property "Items" and count 2 on Grid1, the
        // text is "<", two "item"/"end" pairs on lines of their own, and ">", and the parts are
        // "Items[0]", "Items[1]" and "Items", the first with the path "Grid1.Items[0]". A count of
        // 0 gives "<>" and the collection part alone.
        Properties.push_back({.Name = property, .Kind = TPropertyKind::Class, .TypeName = "TCollection"});
        std::string text = "<";
        for (int i = 0; i < count; ++i) {
            text += "\nitem\nend";
            Parts[property + "[" + std::to_string(i) + "]"] =
                New<TPart>(itemClass, Name + "." + property + "[" + std::to_string(i) + "]");
        }
        Values[property] = text + ">";
        Parts[property] = New<TPart>("TCollection", Name + "." + property);
    }

    std::string GetClassName() override { return ClassName; }
    std::string GetNamePath() override { return Name; }
    const std::vector<TPropertyDescription>& GetProperties() override { return Properties; }
    std::string GetPropValue(std::string_view path) override {
        if (SameText(path, "Name")) {
            if (!NameReadable)
                throw Exception("Name cannot be read");
            return Name;
        }
        // A path without a value reads as an empty string and adds no entry, so a test cannot tell
        // it from a value set to empty.
        const auto found = Values.find(std::string(path));
        return found == Values.end() ? std::string() : found->second;
    }
    void SetPropValue(std::string_view path, std::string_view value) override {
        // The path need not be described in Properties. The log keeps each write in order, repeats
        // included, while Values keeps the last one: writing "A" and then "B" to Caption logs
        // "Caption=A" and "Caption=B".
        Values[std::string(path)] = std::string(value);
        SetLog.push_back(std::string(path) + "=" + std::string(value));
    }
    std::vector<std::string> SetLog;

    std::string GetName() override { return Name; }
    Ref<IDesignComponent> GetParentComponent() override { return Parent; }
    Ref<IDesigner> GetDesigner() override { return FDesigner; }
    bool IsRoot() override { return Root; }
    bool IsControl() override { return Control; }
    bool GetInherited() override { return Inherited; }
    Ref<IPersistentObject> GetPart(std::string_view path) override {
        const auto found = Parts.find(std::string(path));
        return found == Parts.end() ? nullptr : found->second;
    }

private:
    // Not owned: the designer must outlive its components, as GetDesigner hands this pointer out.
    IDesigner* FDesigner;
};

class TDesigner : public IDesigner {
public:
    explicit TDesigner(std::string rootName = "Form1", std::string rootClass = "TForm1") {
        // The root is a control with a null Parent. It goes first in Components, so listing and
        // finding by name include it.
        RootComponent = New<TComponent>(*this, std::move(rootName), std::move(rootClass), true);
        RootComponent->Root = true;
        Components.push_back(RootComponent);
    }

    Ref<TComponent> RootComponent;
    std::vector<Ref<TComponent>> Components;
    TDesignSelection Selection;
    std::vector<std::string> Containers{"TPanel", "TGroupBox"};
    std::vector<TEditAction> Actions;
    TEditState EditState;
    int ModifiedCount = 0, SelectionCalls = 0, GetComponentsCalls = 0;
    std::vector<std::string> Edited;

    /// A component on parent (the root when null).
    Ref<TComponent> Add(std::string name, std::string className, bool isControl = true,
                        const Ref<TComponent>& parent = nullptr) {
        auto component = New<TComponent>(*this, std::move(name), std::move(className), isControl);
        component->Parent = parent ? parent : RootComponent;
        Components.push_back(component);
        return component;
    }

    Ref<IRoot> GetRoot() override { return nullptr; }
    Ref<IDesignComponent> GetRootComponent() override { return RootComponent; }
    std::vector<Ref<IDesignComponent>> GetComponents() override {
        // Counts how often the list is asked for. The result is a new vector, so a caller can walk
        // it while components are added or deleted.
        ++GetComponentsCalls;
        return {Components.begin(), Components.end()};
    }
    Ref<IDesignComponent> FindComponent(std::string_view name) override {
        // When two components share a name, the one added first is found.
        for (const auto& component : Components)
            if (SameText(component->Name, name))
                return component;
        return nullptr;
    }
    std::vector<Ref<IDesignComponent>> GetComponentsOfClass(std::string_view) override { return {}; }
    // Drops the first letter and appends 1, so "TButton" gives "Button1" on each call, whatever
    // names are already taken. An empty class name throws std::out_of_range from substr.
    std::string UniqueName(std::string_view className) override { return std::string(className.substr(1)) + "1"; }

    TDesignSelection GetSelection() override { return Selection; }
    void SetSelection(const TDesignSelection& selection) override {
        ++SelectionCalls;
        Selection = selection;
    }
    // Goes through SetSelection, as ClearSelection does, so both count in SelectionCalls.
    void SelectComponent(const Ref<IDesignComponent>& component) override { SetSelection({component}); }
    void ClearSelection() override { SetSelection({}); }

    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                          const std::optional<TRect>&) override {
        // Add needs the concrete component, so the parent is looked up by identity in the list. A
        // null parent, or one that is not in the list, leaves owner null and the new component
        // lands on the root. The rectangle is ignored.
        Ref<TComponent> owner;
        for (const auto& component : Components)
            if (component == parent)
                owner = component;
        return Add(UniqueName(className), std::string(className), true, owner);
    }
    void Modified() override { ++ModifiedCount; }
    bool GetIsDormant() override { return false; }

    std::string CreateMethod(std::string_view name, const Ref<IEventInfo>&) override { return std::string(name); }
    TStrings GetMethods(const Ref<IEventInfo>&) override { return {}; }
    bool MethodExists(std::string_view) override { return false; }
    void RenameMethod(std::string_view, std::string_view) override {}
    void ShowMethod(std::string_view) override {}
    std::string GetMethodName(const Ref<IDesignComponent>&, std::string_view) override { return {}; }

    TEditState GetEditState() override { return EditState; }
    bool EditAction(TEditAction action) override {
        // Each action is recorded and reported as done, but Delete is the one that changes
        // anything.
        Actions.push_back(action);
        if (action == TEditAction::Delete) {
            // The selection is cleared after the erase because the predicate reads it. Clearing it
            // directly leaves SelectionCalls as it was. Children of a deleted component stay in
            // the list and keep their Parent.
            std::erase_if(Components, [&](const Ref<TComponent>& component) {
                return std::ranges::find(Selection, Ref<IDesignComponent>(component)) != Selection.end();
            });
            Selection.clear();
        }
        return true;
    }
    bool CanPaste() override { return false; }
    void Align(THorzAlign, TVertAlign) override {}
    void Size(TSizeChange, int, TSizeChange, int) override {}
    void Scale(int) override {}
    void AlignToGrid() override {}
    void BringToFront() override {}
    void SendToBack() override {}
    std::vector<Ref<IDesignComponent>> GetTabOrder(const Ref<IDesignComponent>&) override { return {}; }
    void SetTabOrder(const std::vector<Ref<IDesignComponent>>&) override {}
    bool GetLocked() override { return false; }
    void SetLocked(bool) override {}

    bool CanReparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent) override {
        // The parent must not be null. The root passes whatever its class; another parent needs
        // its class in Containers, so by default a TPanel is accepted and a TButton is refused.
        if (!parent->IsRoot() && IndexText(parent->GetClassName(), Containers) < 0)
            return false;
        // One non-visual component refuses the whole selection, while an empty selection is
        // accepted.
        return std::ranges::all_of(controls, [](const auto& control) { return control->IsControl(); });
    }
    void Reparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent) override {
        // Checked before the first Parent is changed, so a refused move leaves every component
        // where it was.
        if (!CanReparent(controls, parent))
            throw Exception("Cannot move there");
        for (const auto& control : controls)
            for (const auto& component : Components)
                if (component == control)
                    component->Parent = parent;
    }

    Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>& component) override;
    void FillLocalMenu(QMenu&) override {}
    QWidget* GetSurface() override { return nullptr; }
    Ref<IOTAStructureContext> GetStructureContext() override { return nullptr; }
};

/// Records the double clicks it is asked to handle.
class TComponentEditor : public IComponentEditor {
public:
    TComponentEditor(TDesigner& designer, std::string name) : FDesigner(designer), FName(std::move(name)) {}
    int GetVerbCount() override { return 0; }
    std::string GetVerb(int) override { return {}; }
    void ExecuteVerb(int) override {}
    void Edit() override { FDesigner.Edited.push_back(FName); }

private:
    // A reference, so the designer has to outlive the editor that writes to its Edited list.
    TDesigner& FDesigner;
    std::string FName;
};

// Defined down here because it needs TComponentEditor complete, which in turn uses TDesigner's
// members; inline lets several test sources include the header. Each call makes a new editor
// holding the name as it is at that moment, so a later rename does not change what Edit records.
inline Ref<IComponentEditor> TDesigner::GetComponentEditor(const Ref<IDesignComponent>& component) {
    return New<TComponentEditor>(*this, component->GetName());
}

}  // namespace fake
