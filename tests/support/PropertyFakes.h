/*
 * Builds property and class descriptions from short calls and keeps components whose values live
 * in a map keyed by property path. A value that was never set is answered from the description, so
 * a component reads sensibly as soon as it is made. The designer's Add makes a component that
 * points back to it, and lookups, the root component and the component lists all come from that
 * one list. What the code under test does is left in public members, such as counters, a log and
 * the selection, which a test reads or presets directly.
 */
#pragma once

#include <map>
#include <stdexcept>

#include "base/Errors.h"
#include "base/Format.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/EventInfo.h"

/// Components and a designer that keep their values in memory, for the code that stands over the designer.
namespace propfake {

// Without a fallback, Default stays empty, and a component then answers "0" for an Integer
// property and an empty text for a simple property of another kind.
inline TPropertyDescription Prop(std::string name, TPropertyKind kind, std::string type = {},
                                 std::optional<std::string> fallback = std::nullopt) {
    return {.Name = std::move(name), .Kind = kind, .TypeName = std::move(type), .Default = std::move(fallback)};
}

// The first name becomes the default, so the list must not be empty. It is copied into the
// property before the list itself is moved.
inline TPropertyDescription Enum(std::string name, std::string type, TStrings names) {
    auto property = Prop(std::move(name), TPropertyKind::Enumeration, std::move(type), names.front());
    property.Names = std::move(names);
    return property;
}

// Values and the fallback are texts in brackets, as in "[akLeft,akTop]"; the names list what may
// stand between them.
inline TPropertyDescription Set(std::string name, std::string type, TStrings names, std::string fallback = "[]") {
    auto property = Prop(std::move(name), TPropertyKind::Set, std::move(type), std::move(fallback));
    property.Names = std::move(names);
    return property;
}

// The one parameter is Sender, whatever event type is passed. There is no fallback, so an event
// without a handler reads as an empty text.
inline TPropertyDescription Event(std::string name, std::string type = "TNotifyEvent") {
    auto property = Prop(std::move(name), TPropertyKind::Method, std::move(type));
    property.Params = {{.Name = "Sender", .TypeName = "TObject"}};
    return property;
}

// The nested properties matter to GetPropValue: an unset Font reads as "(TFont)", while PopupMenu,
// of the same kind but with nothing nested, reads as an empty text.
inline TPropertyDescription FontProp() {
    auto font = Prop("Font", TPropertyKind::Class, "TFont");
    font.Properties = {Prop("Color", TPropertyKind::Integer, "TColor", "clWindowText"),
                       Prop("Name", TPropertyKind::String, "TFontName"),
                       Prop("Size", TPropertyKind::Integer, "Integer", "0"),
                       Set("Style", "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})};
    return font;
}

/// TButton, TEdit and TForm as a small design library would describe them.
inline TClassDescription ControlClass(std::string name) {
    TClassDescription control{.Name = std::move(name), .UnitName = "StdCtrls", .IsControl = true};
    control.Ancestors = {"TWinControl", "TControl", "TComponent", "TPersistent", "TObject"};
    control.Properties = {
        Set("Anchors", "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}, "[akLeft,akTop]"),
        Prop("Caption", TPropertyKind::String, "TCaption"),
        Prop("Color", TPropertyKind::Integer, "TColor", "clBtnFace"),
        Prop("Enabled", TPropertyKind::Boolean, "Boolean", "True"),
        FontProp(),
        Prop("Height", TPropertyKind::Integer, "Integer"),
        Prop("Left", TPropertyKind::Integer, "Integer"),
        Prop("Name", TPropertyKind::String, "TComponentName"),
        Enum("Align", "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}),
        Prop("PopupMenu", TPropertyKind::Class, "TPopupMenu"),
        Prop("Width", TPropertyKind::Integer, "Integer"),
        Event("OnClick"),
        Event("OnEnter"),
    };
    return control;
}

// Declared ahead because the component keeps a pointer to its designer, while the designer's Add
// makes components.
class TDesigner;

class TComponent : public IDesignComponent {
public:
    // The name is stored as the value of the property "Name", so GetName, GetPropValue and
    // SetPropValue share one place, and setting "Name" renames the component. Without a designer,
    // GetDesigner answers null.
    TComponent(std::string name, TClassDescription description, TDesigner* designer = nullptr)
        : FDescription(std::move(description)), FDesigner(designer) {
        FValues["Name"] = std::move(name);
    }

    std::string GetClassName() override { return FDescription.Name; }
    std::string GetNamePath() override { return GetName(); }
    const std::vector<TPropertyDescription>& GetProperties() override { return FDescription.Properties; }
    std::string GetPropValue(std::string_view path) override {
        // Counted before the path is looked up, so a read that throws counts too. GetName and
        // GetNamePath go past this counter.
        ++Reads;
        const auto* property = FDescription.FindProperty(path);
        if (!property)
            throw Exception(Format("%s has no property %s", FDescription.Name, path));
        // A value that was set wins over the class text and the default. The map compares paths
        // exactly, letter case included.
        if (const auto found = FValues.find(std::string(path)); found != FValues.end())
            return found->second;
        if (property->Kind == TPropertyKind::Class && !property->Properties.empty())
            return "(" + property->TypeName + ")";
        return property->Default.value_or(property->Kind == TPropertyKind::Integer ? "0" : "");
    }
    // Checks come before the store, so a refused value throws and leaves the earlier one in place.
    // The designer is not told: its ModifiedCount moves only when the caller calls Modified.
    void SetPropValue(std::string_view path, std::string_view value) override {
        const auto* property = FDescription.FindProperty(path);
        if (!property)
            throw Exception(Format("%s has no property %s", FDescription.Name, path));
        // Only the type named Integer has to parse as a number. Color is of the Integer kind too,
        // but its type is TColor, so "clBtnFace" is taken.
        if ((property->Kind == TPropertyKind::Integer && property->TypeName == "Integer" && !TryStrToInt64(value)) ||
            value == Refused)
            throw Exception(Format("'%s' is not a valid value for %s", value, property->Name));
        FValues[std::string(path)] = std::string(value);
    }

    std::string GetName() override { return FValues["Name"]; }
    Ref<IDesignComponent> GetParentComponent() override { return nullptr; }
    Ref<IDesigner> GetDesigner() override;
    bool IsRoot() override { return FDescription.IsRoot; }
    bool IsControl() override { return FDescription.IsControl; }
    bool GetInherited() override { return false; }
    Ref<IPersistentObject> GetPart(std::string_view) override { return nullptr; }
    bool CanRevert() override { return Inherited; }
    // Only the path is recorded; the stored value stays, and a later read still answers it.
    void RevertToInherited(std::string_view path) override { Reverted.emplace_back(path); }

    const TClassDescription& Description() const { return FDescription; }
    int Reads = 0;
    /// It comes from an ancestor form; the paths that went back to the ancestor's values.
    bool Inherited = false;
    TStrings Reverted;
    /// A value that this one takes for none of its properties.
    std::string Refused = "\x01";

private:
    TClassDescription FDescription;
    // A plain pointer, which does not keep the designer: a component held longer than its designer
    // must not be asked for it.
    TDesigner* FDesigner;
    // Holds the name and what was set; a path that is absent here falls back to the description.
    std::map<std::string, std::string> FValues;
};

/// Records what is asked of it; handlers are names in a list.
class TDesigner : public IDesigner {
public:
    // Names are not checked for duplicates; FindComponent answers the first of them in the order
    // of adding.
    Ref<TComponent> Add(std::string name, TClassDescription description) {
        auto component = New<TComponent>(std::move(name), std::move(description), this);
        Components.push_back(component);
        return component;
    }

    Ref<IRoot> GetRoot() override { return nullptr; }
    // The first component added counts as the root, whatever its description's IsRoot says.
    Ref<IDesignComponent> GetRootComponent() override { return Components.empty() ? nullptr : Components.front(); }
    std::vector<Ref<IDesignComponent>> GetComponents() override { return {Components.begin(), Components.end()}; }
    // Goes by the current name, so a component renamed through SetPropValue is found under its new
    // name alone.
    Ref<IDesignComponent> FindComponent(std::string_view name) override {
        for (const auto& component : Components)
            if (SameText(component->GetName(), name))
                return component;
        return nullptr;
    }
    std::vector<Ref<IDesignComponent>> GetComponentsOfClass(std::string_view className) override {
        std::vector<Ref<IDesignComponent>> found;
        for (const auto& component : Components)
            if (component->Description().InheritsFrom(className))
                found.push_back(component);
        return found;
    }
    // Drops the first letter and adds 1: "TButton" gives "Button1", whatever components there are.
    // An empty class name makes substr throw.
    std::string UniqueName(std::string_view className) override { return std::string(className.substr(1)) + "1"; }

    TDesignSelection GetSelection() override { return Selection; }
    void SetSelection(const TDesignSelection& selection) override { Selection = selection; }
    void SelectComponent(const Ref<IDesignComponent>& component) override { Selection = {component}; }
    void ClearSelection() override { Selection.clear(); }
    Ref<IDesignComponent> CreateComponent(std::string_view, const Ref<IDesignComponent>&,
                                          const std::optional<TRect>&) override {
        return nullptr;
    }
    void Modified() override { ++ModifiedCount; }
    bool GetIsDormant() override { return false; }

    // The event is ignored and the name is taken as it stands; creating the same name twice lists
    // it twice.
    std::string CreateMethod(std::string_view name, const Ref<IEventInfo>&) override {
        Methods.emplace_back(name);
        Log.push_back("create " + std::string(name));
        return std::string(name);
    }
    // Every method is offered for every event, since no signatures are kept.
    TStrings GetMethods(const Ref<IEventInfo>&) override { return Methods; }
    bool MethodExists(std::string_view name) override { return IndexText(name, Methods) >= 0; }
    void RenameMethod(std::string_view oldName, std::string_view newName) override {
        for (auto& method : Methods)
            if (SameText(method, oldName))
                method = newName;
        // Logged even when no method had the old name, so the log shows the request and Methods
        // shows its effect.
        Log.push_back(Concat({"rename ", oldName, " ", newName}));
    }
    void ShowMethod(std::string_view name) override { Log.push_back("show " + std::string(name)); }
    // Drops the first two letters of the event: "Button1" and "OnClick" give "Button1Click". An
    // event name shorter than two letters makes substr throw.
    std::string GetMethodName(const Ref<IDesignComponent>& component, std::string_view eventName) override {
        return component->GetName() + std::string(eventName.substr(2));
    }

    // The calls from here to GetStructureContext give fixed answers or do nothing, and leave no
    // trace in Log or ModifiedCount.
    TEditState GetEditState() override { return {}; }
    bool EditAction(TEditAction) override { return false; }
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
    Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>&) override { return nullptr; }
    void FillLocalMenu(QMenu&) override {}
    QWidget* GetSurface() override { return nullptr; }
    Ref<IOTAStructureContext> GetStructureContext() override { return nullptr; }

    // Kept by their own type rather than the interface, so that a test reaches Reads, Reverted or
    // Refused without a cast.
    std::vector<Ref<TComponent>> Components;
    TDesignSelection Selection;
    // Log holds creating, renaming and showing in the order of the calls, as in "create
    // Button1Click".
    TStrings Methods, Log;
    int ModifiedCount = 0;
};

// Defined down here because turning the pointer into a reference to IDesigner needs the whole of
// TDesigner.
inline Ref<IDesigner> TComponent::GetDesigner() { return FDesigner; }

}  // namespace propfake
