/*
 * Tests build a root over a designer, fill it with components, and let the code under test work on
 * them through the plugin interfaces while they read and set the public members directly. Property
 * values travel as texts: a read takes a stored value first and a described default next, and a
 * write is checked before it is stored and recorded. The form designer makes such roots for module
 * code, which finds it by extension in the registry. The inspector's fakes serve rows and pass
 * selection changes on to listeners. Most fakes only record a request, so a test must not expect
 * effects beyond those coded here.
 */
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "plugin-api/Creators.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/EventInfo.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/StructureView.h"
#include "ui/Connect.h"

/// Stand-ins for the form designer, for the tests of what stands on it: a designer of one root whose components keep
/// their values as text in memory, the root, the designers by extension and the classes of a design library.
/// Each keeps what it is asked in members the test reads; where tests need different behaviour, a member says which.
/// Ownership runs one way only: a root holds its designer, the designer its components; the way back is weak or raw.
namespace fake {

/// A structure node's local menu: it keeps the items inserted into it, in order.
struct TStructureMenu : IOTAStructureNodeMenuItem {
    // The menu answers as a plain, enabled, visible item without a caption; what counts for the
    // tests is the list below.
    std::string GetCaption() override { return {}; }
    std::string GetName() override { return {}; }
    bool GetChecked() override { return false; }
    bool GetEnabled() override { return true; }
    bool GetVisible() override { return true; }
    std::string GetShortCut() override { return {}; }
    int GetImageIndex() override { return -1; }
    // The position asked for is ignored, and every item goes to the end.
    void InsertItem(int, const Ref<IOTAStructureNodeMenuItem>& item) override { Items.push_back(item); }
    void Invoke() override {}
    /// The item of that caption; null when there is none.
    Ref<IOTAStructureNodeMenuItem> Find(std::string_view caption) {
        // Captions are compared exactly, only among this menu's own items, and the first of
        // several equal ones wins.
        for (const auto& item : Items)
            if (item->GetCaption() == caption)
                return item;
        return nullptr;
    }
    std::vector<Ref<IOTAStructureNodeMenuItem>> Items;
};

// ---------------------------------------------------------------------------------------------------------------
// Descriptions

inline TPropertyDescription Prop(std::string name, TPropertyKind kind, std::string type = {},
                                 std::optional<std::string> fallback = std::nullopt) {
    // No default differs from an empty one: without a default an Integer property reads as "0",
    // with an empty default it reads as "".
    return {.Name = std::move(name), .Kind = kind, .TypeName = std::move(type), .Default = std::move(fallback)};
}

// The first name becomes the default, so the list must not be empty. For Align, whose names begin
// with alNone, an unset value reads as "alNone".
inline TPropertyDescription Enum(std::string name, std::string type, TStrings names) {
    auto property = Prop(std::move(name), TPropertyKind::Enumeration, std::move(type), names.front());
    // The names are moved only now, after the first of them has been copied as the default.
    property.Names = std::move(names);
    return property;
}

// The default is the set's text in brackets, "[]" for none, and it is not checked against the
// names.
inline TPropertyDescription Set(std::string name, std::string type, TStrings names, std::string fallback = "[]") {
    auto property = Prop(std::move(name), TPropertyKind::Set, std::move(type), std::move(fallback));
    property.Names = std::move(names);
    return property;
}

inline TPropertyDescription Event(std::string name, std::string type = "TNotifyEvent") {
    auto property = Prop(std::move(name), TPropertyKind::Method, std::move(type));
    // Every event gets the single parameter Sender, whatever type name is passed; a test of other
    // signatures has to replace Params.
    property.Params = {{.Name = "Sender", .TypeName = "TObject"}};
    return property;
}

inline TPropertyDescription FontProp() {
    // Because Font has properties of its own, reading "Font" gives "(TFont)", while "Font.Size"
    // gives "0" and "Font.Style" gives "[]".
    auto font = Prop("Font", TPropertyKind::Class, "TFont");
    font.Properties = {Prop("Color", TPropertyKind::Integer, "TColor", "clWindowText"),
                       Prop("Name", TPropertyKind::String, "TFontName"),
                       Prop("Size", TPropertyKind::Integer, "Integer", "0"),
                       Set("Style", "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})};
    return font;
}

/// A control class as a small design library would describe it: TButton, TEdit, TForm1.
inline TClassDescription ControlClass(std::string name) {
    TClassDescription control{.Name = std::move(name), .UnitName = "StdCtrls", .IsControl = true};
    // The nearest ancestor comes first, and the class itself is not in the list; InheritsFrom
    // compares its name separately.
    control.Ancestors = {"TWinControl", "TControl", "TComponent", "TPersistent", "TObject"};
    // The same properties serve every class name. Those without a default follow their kind: an
    // unset Height reads as "0", an unset Caption as "". PopupMenu is a class without parts of its
    // own, so it reads as "" and not as "(TPopupMenu)".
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

/// A class registered on a palette page.
inline TClassDescription Described(std::string name, std::string page, TStrings ancestors, bool control = true) {
    // No properties are described, so a component built from this description has nothing but its
    // name until a test adds some.
    return {.Name = std::move(name),
            .UnitName = "StdCtrls",
            .Ancestors = std::move(ancestors),
            .Page = std::move(page),
            .IsControl = control};
}

/// The classes of a design library, as its description gives them.
struct TClasses : IDesignClasses {
    TClasses() = default;
    explicit TClasses(std::vector<TClassDescription> classes) : Classes(std::move(classes)) {}
    // The caller gets the list itself and not a copy, so changes that a test makes to Classes show
    // at once.
    const std::vector<TClassDescription>& GetClasses() override { return Classes; }
    // Null when no class has the name. The pointer leads into Classes and is good only until that
    // list changes.
    const TClassDescription* FindClass(std::string_view name) override {
        const auto found = std::ranges::find_if(Classes, [&](const auto& each) { return SameText(each.Name, name); });
        return found == Classes.end() ? nullptr : &*found;
    }
    std::vector<TClassDescription> Classes;
};

// ---------------------------------------------------------------------------------------------------------------
// Components

/// A persistent part of a component (a collection or one of its items); it has no properties of its own.
struct TPart : IPersistentObject {
    // The path is a finished text such as "List1.Items[0]"; it does not follow a later rename of
    // the component.
    TPart(std::string className, std::string namePath) : ClassName(std::move(className)), NamePath(std::move(namePath)) {}
    std::string GetClassName() override { return ClassName; }
    std::string GetNamePath() override { return NamePath; }
    const std::vector<TPropertyDescription>& GetProperties() override { return Properties; }
    // Parts are never strict: any path reads as empty, and a write vanishes without an error or a
    // record.
    std::string GetPropValue(std::string_view) override { return {}; }
    void SetPropValue(std::string_view, std::string_view) override {}

    std::string ClassName, NamePath;
    std::vector<TPropertyDescription> Properties;
};

/// A component whose values are texts by path. A described property without a value answers its default.
class TComponent : public IDesignComponent {
public:
    // The designer may be null. It is kept as a raw pointer, since the designer owns its
    // components and a counted reference back would keep both alive for good.
    TComponent(IDesigner* designer, std::string name, std::string className, bool control = true)
        : Name(std::move(name)), ClassName(std::move(className)), Control(control), FDesigner(designer) {}
    TComponent(IDesigner& designer, std::string name, std::string className, bool control = true)
        : TComponent(&designer, std::move(name), std::move(className), control) {}
    /// Of a described class: only its properties exist.
    TComponent(std::string name, const TClassDescription& description, IDesigner* designer = nullptr)
        : TComponent(designer, std::move(name), description.Name, description.IsControl) {
        // The description is copied, so the component does not notice if the class description
        // changes later.
        Ancestors = description.Ancestors;
        Properties = description.Properties;
        Root = description.IsRoot;
        // Strict from the start: reading a path that the class does not describe throws, unless a
        // test has put a value for it in Values.
        Strict = true;
    }

    std::string Name, ClassName;
    TStrings Ancestors;
    // Root is only a flag that IsRoot returns; which component a designer treats as its root is
    // decided by its RootComponent.
    bool Control, Root = false, Inherited = false;
    /// The control it lies on; a parent does not hold its children, so this makes no cycle.
    Ref<IDesignComponent> Parent;
    // FindProperty hands out pointers into this list, so do not keep one across a change to it.
    std::vector<TPropertyDescription> Properties;
    // The keys are whole dotted paths such as "Font.Size". An entry here wins over the described
    // default and needs no description, even in a strict component.
    std::map<std::string, std::string, TLessText> Values;
    // The keys are paths such as "Items" for a collection and "Items[0]" for its first item.
    std::map<std::string, Ref<IPersistentObject>, TLessText> Parts;
    // Handed out as the test set it; the component neither makes nor deletes it.
    QWidget* Widget = nullptr;

    /// A property neither valued nor described throws instead of answering empty, and cannot be set.
    bool Strict = false;
    /// Reading the name throws, as a component of a library that fails does.
    bool NameReadable = true;
    /// A value it refuses for every property, with a message that names the property, as it refuses a text for an
    /// Integer.
    std::optional<std::string> Refused;
    /// It comes from an ancestor: the paths that went back to the ancestor's values.
    bool Revertible = false;
    // A revert is only noted here; the value in Values stays, so a test that needs the ancestor's
    // value must set it.
    TStrings Reverted;
    /// Every value set, as "path=value", and the count of reads.
    TStrings Writes;
    int Reads = 0;

    // Counts as a read. An unset Integer gives 0, and a text that does not begin with a number
    // makes std::stoi throw.
    int Int(std::string_view path) { return std::stoi(GetPropValue(path)); }

    /// A collection property whose items are parts "Name[i]".
    void AddCollection(const std::string& property, const std::string& itemClass, int count) {
        // Described without properties of its own, so a read gives the item text stored below and
        // not "(TCollection)".
        Properties.push_back({.Name = property, .Kind = TPropertyKind::Class, .TypeName = "TCollection"});
        // The text mimics a form file's collection: two items give "<", then "item" and "end"
        // twice, each on a line of its own, then ">". No items give "<>".
        std::string text = "<";
        for (int i = 0; i < count; ++i) {
            text += "\nitem\nend";
            const std::string item = property + "[" + std::to_string(i) + "]";
            // The key leaves out the component's name, while the path that the part reports begins
            // with it, as in "List1.Items[0]". A later rename does not reach it.
            Parts[item] = New<TPart>(itemClass, Name + "." + item);
        }
        // Stored directly and not through SetPropValue, so this setup does not show in Writes.
        Values[property] = text + ">";
        Parts[property] = New<TPart>("TCollection", Name + "." + property);
    }

    /// By dotted path, as the design library finds a property.
    const TPropertyDescription* FindProperty(std::string_view path) const { return FindIn(Properties, path); }
    // A class counts as inheriting from itself, so a search by exact class finds it too.
    bool InheritsFrom(std::string_view className) const {
        return SameText(ClassName, className) || IndexText(className, Ancestors) >= 0;
    }

    std::string GetClassName() override { return ClassName; }
    std::string GetNamePath() override { return Name; }
    const std::vector<TPropertyDescription>& GetProperties() override { return Properties; }
    // The name is answered first, then a stored value, then the description. A path that none of
    // them knows throws when strict and otherwise reads as empty.
    std::string GetPropValue(std::string_view path) override {
        // Counted before anything can throw, so failed reads are in the number too.
        ++Reads;
        // Name always comes from the member; an entry "Name" in Values would never be read.
        if (SameText(path, "Name")) {
            if (!NameReadable)
                throw Exception("Name cannot be read");
            return Name;
        }
        // Comes before the description, so a test can give a class property such as Font a text of
        // its own.
        if (const auto found = Values.find(path); found != Values.end())
            return found->second;
        const auto* property = FindProperty(path);
        if (!property) {
            if (Strict)
                throw Exception(Format("%s has no property %s", ClassName, path));
            return {};
        }
        // A class with parts shows its type in brackets, as "(TFont)" does, instead of a value.
        if (property->Kind == TPropertyKind::Class && !property->Properties.empty())
            return "(" + property->TypeName + ")";
        // For lack of a default, kinds other than Integer read as empty; a Boolean without one is
        // "" and not "False".
        return property->Default.value_or(property->Kind == TPropertyKind::Integer ? "0" : "");
    }
    // Every check comes before the first change, so a refused value leaves the name, Values and
    // Writes as they were.
    void SetPropValue(std::string_view path, std::string_view value) override {
        const auto* property = FindProperty(path);
        // A strict component accepts a path that is described, already has a value, or is Name.
        // That is why values placed by the designer before it turns strict can still be changed.
        if (!property && Strict && !Values.contains(path) && !SameText(path, "Name"))
            throw Exception(Format("%s has no property %s", ClassName, path));
        // The type name matters as well as the kind: a TColor is of kind Integer but takes
        // "clRed", while Height, an Integer, refuses it.
        const bool notNumber = property && property->Kind == TPropertyKind::Integer &&
                               property->TypeName == "Integer" && !TryStrToInt64(value);
        // While Refused is unset it equals no text, not even an empty one, so nothing is refused
        // on its account.
        if (notNumber || value == Refused) {
            // The message uses the described name, which for "Font.Size" is just "Size"; an
            // undescribed path appears whole.
            const std::string name = property ? property->Name : std::string(path);
            throw Exception(Format("'%s' is not a valid value for %s", value, name));
        }
        // Only the member changes. Neither the designer nor a module is told, so a test of a
        // rename has to tell them itself.
        if (SameText(path, "Name"))
            Name = value;
        else
            Values[std::string(path)] = std::string(value);
        // Recorded even when the value equals the old one, so needless writes show up.
        Writes.push_back(Concat({path, "=", value}));
    }

    // Does not look at NameReadable: only reading "Name" as a property fails, so the fakes
    // themselves can still find the component.
    std::string GetName() override { return Name; }
    Ref<IDesignComponent> GetParentComponent() override { return Parent; }
    // Null for a component made without a designer.
    Ref<IDesigner> GetDesigner() override { return FDesigner; }
    bool IsRoot() override { return Root; }
    bool IsControl() override { return Control; }
    bool GetInherited() override { return Inherited; }
    // Parts are found by whole path; one that was not added gives null, even if a property of that
    // name is described.
    Ref<IPersistentObject> GetPart(std::string_view path) override {
        const auto found = Parts.find(path);
        return found == Parts.end() ? nullptr : found->second;
    }
    QWidget* GetWidget() override { return Widget; }
    bool CanRevert() override { return Revertible; }
    void RevertToInherited(std::string_view path) override { Reverted.emplace_back(path); }

private:
    static const TPropertyDescription* FindIn(const std::vector<TPropertyDescription>& properties,
                                              std::string_view path) {
        // One step of the path is matched per call. "Font.Size" splits at the dot into "Font",
        // searched here, and "Size", searched in Font's own properties. Without a dot the whole
        // path is the name.
        const auto dot = path.find('.');
        for (const auto& property : properties)
            if (SameText(property.Name, path.substr(0, dot)))
                return dot == std::string_view::npos ? &property : FindIn(property.Properties, path.substr(dot + 1));
        return nullptr;
    }

    IDesigner* FDesigner;
};

// ---------------------------------------------------------------------------------------------------------------
// The designer

class TDesigner;

/// Records the double clicks it is asked to handle in its designer's Edited.
class TComponentEditor : public IComponentEditor {
public:
    // Keeps the component's name instead of the component, and a plain pointer to the designer,
    // which has to outlive it.
    TComponentEditor(TDesigner& designer, std::string name) : FDesigner(&designer), FName(std::move(name)) {}
    int GetVerbCount() override { return 0; }
    std::string GetVerb(int) override { return {}; }
    void ExecuteVerb(int) override {}
    // Defined below the designer, since it needs that class to be complete.
    void Edit() override;

private:
    TDesigner* FDesigner;
    std::string FName;
};

/// A designer of one root. Containers are the root and the components whose class is named in Containers.
class TDesigner : public IDesigner {
public:
    // Starts without a root, so GetRootComponent gives null until one is added.
    TDesigner() = default;
    /// With a root component of that name.
    explicit TDesigner(std::string rootName, std::string rootClass = {}) {
        AddRoot(std::move(rootName), std::move(rootClass));
    }

    // Rect is empty when the caller gave no place; the size that CreateComponent falls back on is
    // not written here.
    struct TCreated {
        std::string ClassName;
        Ref<IDesignComponent> Parent;
        std::optional<TRect> Rect;
    };

    // The root is also an entry of Components, usually the first.
    Ref<TComponent> RootComponent;
    std::vector<Ref<TComponent>> Components;
    TDesignSelection Selection;
    // Weak because the root holds its designer. GetRoot gives null once the root is gone or when
    // none was set.
    TWeak<IRoot> Root;
    // Only class names are matched, so a class derived from TPanel is no container unless it is
    // added here.
    std::vector<std::string> Containers{"TPanel", "TGroupBox"};

    // What the test chooses
    /// SetSelection tells every design notification, as the real designer does.
    bool NotifySelection = false;
    /// CreateComponent makes the component (and selects it when SelectCreated); else it only records.
    bool MakesComponents = true;
    // The selection goes through SetSelection, so it counts in SelectionCalls and reaches the
    // listeners when NotifySelection is set.
    bool SelectCreated = false;
    /// The Delete edit command removes the selection.
    bool DeleteRemoves = true;
    // Only stored and returned; no command in this fake is refused because of it.
    bool Locked = false;
    /// Made on the first GetSurface; while Closed it throws, as a closed or dormant form has none.
    std::function<QWidget*()> MakeSurface;
    // Looked at on every call, so closing a form hides even a surface that has been made already.
    bool Closed = false;
    // Becomes null by itself when the widget is deleted, after which GetSurface makes a new one.
    QPointer<QWidget> Surface;

    // What it was asked
    std::vector<TCreated> Created;
    std::vector<TEditAction> Actions;
    TEditState EditState;
    /// Align, Size and Scale commands, and "create", "rename" and "show" of methods.
    TStrings Log;
    TStrings Methods;
    // One order serves every parent; a test fills it, and SetTabOrder replaces it whole.
    std::vector<Ref<IDesignComponent>> TabOrder;
    /// The components whose editor was asked to edit, by name.
    TStrings Edited;
    // Only Modified raises ModifiedCount; Changed tells the listeners and leaves it alone.
    int ModifiedCount = 0, SelectionCalls = 0, GetComponentsCalls = 0;

    Ref<TComponent> AddRoot(std::string name, std::string className = {}) {
        // The class follows the name, so "Form1" becomes "TForm1". This must happen before the
        // name is moved into the component.
        if (className.empty())
            className = "T" + name;
        // A second call makes the new component the root but leaves the earlier one in Components.
        // The root gets no parent.
        RootComponent = New<TComponent>(*this, std::move(name), std::move(className), true);
        RootComponent->Root = true;
        Components.push_back(RootComponent);
        return RootComponent;
    }
    /// A component on parent, the root when null.
    Ref<TComponent> Add(std::string name, std::string className, bool control = true,
                        const Ref<IDesignComponent>& parent = nullptr) {
        // Not strict: unknown paths read as empty, unlike in the overloads that take a place or a
        // description.
        auto component = New<TComponent>(*this, std::move(name), std::move(className), control);
        // Stays null if there is no root yet, so add the root first.
        component->Parent = parent ? parent : Ref<IDesignComponent>(RootComponent);
        Components.push_back(component);
        return component;
    }
    /// A component at a place that its values hold, and nothing else: a non-visual one has no size. Without parent it
    /// is the root.
    Ref<TComponent> Add(std::string name, std::string className, const Ref<IDesignComponent>& parent, TRect place,
                        bool control = true) {
        // The choice of root depends on parent alone: when it is null, the control flag is ignored
        // and AddRoot makes a control.
        auto component = parent ? Add(std::move(name), std::move(className), control, parent)
                                : AddRoot(std::move(name), std::move(className));
        // Written straight into Values, so the setup leaves no trace in Writes.
        component->Values["Left"] = std::to_string(place.Left);
        component->Values["Top"] = std::to_string(place.Top);
        // A non-visual component gets Left and Top only. As it then turns strict, reading the
        // Width of a TTimer added this way throws.
        if (control || !parent) {
            component->Values["Width"] = std::to_string(place.Width);
            component->Values["Height"] = std::to_string(place.Height);
        }
        // Set after the place is stored, so from now on only Name and these coordinates exist
        // unless the test adds more.
        component->Strict = true;
        return component;
    }
    /// A component of a described class; the first one is the root.
    Ref<TComponent> Add(std::string name, const TClassDescription& description) {
        // No parent is set here, not even the root; a test that needs one assigns it.
        auto component = New<TComponent>(std::move(name), description, this);
        // The first component becomes the designer's root even if its description is not marked
        // so; IsRoot still answers by the description.
        if (!RootComponent)
            RootComponent = component;
        Components.push_back(component);
        return component;
    }
    // Gives the concrete fake, so tests can reach its members; null when no component has the
    // name.
    Ref<TComponent> Component(std::string_view name) {
        for (const auto& each : Components)
            if (SameText(each->Name, name))
                return each;
        return nullptr;
    }
    // In the order of the selection, which need not be that of the components.
    TStrings SelectedNames() {
        TStrings names;
        for (const auto& each : Selection)
            names.push_back(each->GetName());
        return names;
    }
    /// Tells every design notification that components changed.
    void Changed() {
        for (const auto& notification : DesignNotifications())
            notification->ItemsModified(this);
    }

    Ref<IRoot> GetRoot() override { return Root.Get(); }
    Ref<IDesignComponent> GetRootComponent() override { return RootComponent; }
    std::vector<Ref<IDesignComponent>> GetComponents() override {
        ++GetComponentsCalls;
        // A fresh list for each call, so a caller may add or delete components while walking it.
        return {Components.begin(), Components.end()};
    }
    Ref<IDesignComponent> FindComponent(std::string_view name) override { return Component(name); }
    // Takes the class itself and those that name it among their ancestors. Components added by
    // name only have no ancestors and match by their own class alone.
    std::vector<Ref<IDesignComponent>> GetComponentsOfClass(std::string_view className) override {
        std::vector<Ref<IDesignComponent>> found;
        for (const auto& component : Components)
            if (component->InheritsFrom(className))
                found.push_back(component);
        return found;
    }
    // Drops the first letter and adds "1", so "TButton" gives "Button1". Existing names are not
    // consulted, and an empty class name makes substr throw.
    std::string UniqueName(std::string_view className) override { return std::string(className.substr(1)) + "1"; }

    TDesignSelection GetSelection() override { return Selection; }
    void SetSelection(const TDesignSelection& selection) override {
        ++SelectionCalls;
        // Stored before the listeners are told, so one that asks for the selection in its handler
        // gets the new one.
        Selection = selection;
        if (NotifySelection)
            for (const auto& notification : DesignNotifications())
                notification->SelectionChanged(this, Selection);
    }
    // Like ClearSelection, it goes through SetSelection, so both are counted and notified in the
    // same way.
    void SelectComponent(const Ref<IDesignComponent>& component) override { SetSelection({component}); }
    void ClearSelection() override { SetSelection({}); }

    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                          const std::optional<TRect>& rect) override {
        // Recorded before anything else, so the request is kept even when no component is made.
        Created.push_back({std::string(className), parent, rect});
        if (!MakesComponents)
            return nullptr;
        // A parent that is null or not of this designer is replaced by the root.
        const auto owner = std::ranges::find(Components, parent);
        // Uses the overload with a place, so the new component is strict and knows only Name and
        // its coordinates. Without a rectangle it gets 0, 0, 75, 25. In a designer without a root
        // it becomes the root.
        auto made = Add(UniqueName(className), std::string(className),
                        owner == Components.end() ? Ref<IDesignComponent>(RootComponent) : parent,
                        rect.value_or(TRect{0, 0, 75, 25}));
        if (SelectCreated)
            SelectComponent(made);
        return made;
    }
    void Modified() override { ++ModifiedCount; }
    bool GetIsDormant() override { return false; }

    // The name is taken as it is, without a check for an existing one, and the event is ignored.
    std::string CreateMethod(std::string_view name, const Ref<IEventInfo>&) override {
        Methods.emplace_back(name);
        Log.push_back("create " + std::string(name));
        return std::string(name);
    }
    TStrings GetMethods(const Ref<IEventInfo>&) override { return Methods; }
    bool MethodExists(std::string_view name) override { return IndexText(name, Methods) >= 0; }
    // Logged even when no method had the old name. The events of components that refer to the
    // method keep their values.
    void RenameMethod(std::string_view oldName, std::string_view newName) override {
        for (auto& method : Methods)
            if (SameText(method, oldName))
                method = newName;
        Log.push_back(Concat({"rename ", oldName, " ", newName}));
    }
    void ShowMethod(std::string_view name) override { Log.push_back("show " + std::string(name)); }
    // Cuts the first two letters, the "On", off the event: Button1 with OnClick gives
    // "Button1Click". An event name shorter than two letters makes substr throw.
    std::string GetMethodName(const Ref<IDesignComponent>& component, std::string_view eventName) override {
        return component->GetName() + std::string(eventName.substr(2));
    }

    TEditState GetEditState() override { return EditState; }
    // Every action is recorded and reported as done, but only Delete changes anything here.
    bool EditAction(TEditAction action) override {
        Actions.push_back(action);
        if (action == TEditAction::Delete && DeleteRemoves) {
            // Only the selected components go; those that lie on them stay in the list. A selected
            // root leaves the list too, while RootComponent still holds it.
            std::erase_if(Components, [&](const Ref<TComponent>& component) {
                return std::ranges::find(Selection, Ref<IDesignComponent>(component)) != Selection.end();
            });
            // Cleared directly and not through SetSelection, so the listeners are not told and
            // SelectionCalls does not grow.
            Selection.clear();
        }
        return true;
    }
    bool CanPaste() override { return false; }
    // Logged by enumeration numbers, horizontal first; a test compares the whole text. No
    // component moves.
    void Align(THorzAlign horizontal, TVertAlign vertical) override {
        Log.push_back("Align " + std::to_string(int(horizontal)) + " " + std::to_string(int(vertical)));
    }
    // The order is width change, width value, height change, height value, so changes that set a
    // value are told apart by their numbers.
    void Size(TSizeChange width, int widthValue, TSizeChange height, int heightValue) override {
        Log.push_back("Size " + std::to_string(int(width)) + " " + std::to_string(widthValue) + " " +
                      std::to_string(int(height)) + " " + std::to_string(heightValue));
    }
    void Scale(int percent) override { Log.push_back("Scale " + std::to_string(percent)); }
    void AlignToGrid() override {}
    void BringToFront() override {}
    void SendToBack() override {}
    std::vector<Ref<IDesignComponent>> GetTabOrder(const Ref<IDesignComponent>&) override { return TabOrder; }
    void SetTabOrder(const std::vector<Ref<IDesignComponent>>& order) override { TabOrder = order; }
    bool GetLocked() override { return Locked; }
    void SetLocked(bool locked) override { Locked = locked; }

    // The parent must not be null. An empty list of controls can go to any container, since no
    // control in it objects.
    bool CanReparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent) override {
        if (!parent->IsRoot() && IndexText(parent->GetClassName(), Containers) < 0)
            return false;
        return std::ranges::all_of(controls, [](const auto& control) { return control->IsControl(); });
    }
    void Reparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent) override {
        // All controls are checked before the first one moves, so a refusal leaves every parent as
        // it was.
        if (!CanReparent(controls, parent))
            throw Exception("Cannot move there");
        // Controls that are not in this designer are skipped silently. The moved ones keep their
        // Left and Top as they are.
        for (const auto& control : controls)
            if (const auto found = std::ranges::find(Components, control); found != Components.end())
                (*found)->Parent = parent;
    }

    // A new editor for each request; what it is asked is kept in the designer's Edited, so it
    // outlasts the editor.
    Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>& component) override {
        return New<TComponentEditor>(*this, component->GetName());
    }
    /// An item for each selected component, which edits it.
    void FillLocalMenu(QMenu& menu) override {
        for (const auto& each : Selection) {
            QAction* item = menu.addAction(QString::fromStdString("Edit " + each->GetName()));
            // All items share this object name, so a test tells them apart by their text.
            item->setObjectName("LocalEditItem");
            // The name is copied, so the item still edits the right component after the selection
            // has changed.
            Connect(item, &QAction::triggered, item, [this, name = each->GetName()] { Edited.push_back(name); });
        }
    }
    QWidget* GetSurface() override {
        if (Closed)
            throw Exception("The form is closed");
        // Made once and then reused. Without MakeSurface the result is null and not an error.
        if (!Surface && MakeSurface)
            Surface = MakeSurface();
        return Surface;
    }
    // Null stands for a designer that offers no structure of its own.
    Ref<IOTAStructureContext> GetStructureContext() override { return nullptr; }
};

// Placed here because it uses a member of the designer, which is now fully declared.
inline void TComponentEditor::Edit() { FDesigner->Edited.push_back(FName); }

// ---------------------------------------------------------------------------------------------------------------
// Roots and designers by extension

/// A root over its designer; its name is the root component's. Drop adds a component and tells the module as a
/// drop on the form does; the form file holds a line "Name Class OnClick" per component.
class TRoot : public IRoot {
public:
    explicit TRoot(Ref<TDesigner> designer, std::string fileName = "/project/Unit1.sfm",
                   const Ref<IDesignerModule>& module = nullptr)
        : Designer(std::move(designer)), FileName(std::move(fileName)), Module(module.Get()) {
        // Gives the designer its weak way back. A designer serves one root: handing it to another
        // makes GetRoot answer the later one.
        Designer->Root = this;
    }
    /// A form of the unit's module, with a designer of its own.
    TRoot(const Ref<IDesignerModule>& module, std::string fileName, std::string name)
        : TRoot(New<TDesigner>(std::move(name), "TForm"), std::move(fileName), module) {
        // The root component starts with the class "TForm" and gets the properties that a module
        // reads, so GetStream finds its OnClick described.
        Designer->RootComponent->Properties = UnitProperties();
    }

    /// What the unit's module handler reads of every component: its name, its caption and its OnClick event.
    static std::vector<TPropertyDescription> UnitProperties() {
        // None has a default, so an unset OnClick reads as an empty text.
        return {Prop("Name", TPropertyKind::String, "TComponentName"), Prop("Caption", TPropertyKind::String, "TCaption"),
                Event("OnClick")};
    }

    // The only strong link between the two; dropping the root lets the designer go unless a test
    // holds it.
    Ref<TDesigner> Designer;
    std::string FileName;
    // Weak, so a root does not keep its module alive. Without a module, SetName still works but
    // Drop must not be called.
    TWeak<IDesignerModule> Module;
    std::string Ancestor = "TForm";
    TStrings UnitsNeeded;
    // Closed is only noted by Close; it does not set the designer's own Closed, which makes
    // GetSurface throw.
    bool Dormant = false, Closed = false;
    // Counts the calls of Show; Hide does not lower it.
    int Shown = 0;

    Ref<TComponent> Drop(std::string name, std::string className) {
        // The names are copied here, not moved, because the module is told of them below.
        auto component = Designer->Add(name, className);
        // Given before the module hears of the component, so a handler that reads its properties
        // at once finds them described.
        component->Properties = UnitProperties();
        // The empty old name marks a component that is new and not renamed.
        Module->RenameComponent("", name, className);
        Module->RootModified();
        return component;
    }

    /// Until the test adds the root component, "Form1".
    std::string GetName() override { return Designer->RootComponent ? Designer->RootComponent->Name : "Form1"; }
    void SetName(std::string_view name) override {
        // Read before the change, because the module needs both names. It is told afterwards, so
        // it finds the root already renamed.
        const std::string old = GetName();
        Designer->RootComponent->Name = name;
        if (Module)
            Module->RenameRoot(old, name);
    }
    // Built from the current name, so it follows a rename at once; the root component's ClassName
    // stays as it was made.
    std::string GetDesignClassName() override { return "T" + GetName(); }
    std::string GetAncestorClassName() override { return Ancestor; }
    std::string GetFileName() override { return FileName; }
    void SetFileName(std::string_view fileName) override { FileName = fileName; }
    Ref<IDesigner> GetDesigner() override { return Designer; }
    Ref<IDesignerModule> GetModule() override { return Module.Get(); }
    // The argument is ignored. Reading OnClick goes through GetPropValue, so it adds to Reads and
    // throws for a strict component that does not know the event. A button with a handler gives
    // "Button1 TButton Button1Click".
    std::string GetStream(bool) override {
        TStrings lines;
        for (const auto& component : Designer->Components)
            lines.push_back(Concat({component->Name, " ", component->ClassName, " ", component->GetPropValue("OnClick")}));
        return Join(lines, "\n");
    }
    // Ignored, so a stream set here does not come back from GetStream; that is always built from
    // the components.
    void SetStream(std::string_view) override {}
    // Writes a real file, so a test that saves must give a file name in a folder of its own.
    void Save() override { WriteFile(FileName, GetStream(false)); }
    void Close() override { Closed = true; }
    void Show() override { ++Shown; }
    void Hide() override {}
    // Only this root's flag changes; the designer keeps answering that it is not dormant.
    void MakeDormant() override { Dormant = true; }
    void Resurrect() override { Dormant = false; }
    bool GetIsDormant() override { return Dormant; }
    // Never modified, whatever the test changes; a test that needs a modified form has to look to
    // the module.
    bool GetModified() override { return false; }
    TStrings GetUnitsNeeded() override { return UnitsNeeded; }
    TStrings GetLinkedRoots() override { return {}; }
    bool IsLinkedTo(std::string_view) override { return false; }
    void RemoveLinksTo(std::string_view) override {}
    void RootRenamed(std::string_view, std::string_view) override {}
    void AncestorChanged(std::string_view) override {}
};

/// Loads any form file as a root named after its first line, or throws what LoadError holds.
class TFormDesigner : public IComponentDesigner {
public:
    // Without a dot, the form in which the registry compares extensions.
    std::string GetFormExtension() override { return "sfm"; }
    Ref<IRoot> CreateRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                          const Ref<IOTACreator>& creator) override {
        ++Creates;
        // A creator that is no module creator, or has none of its own name to give, leads to a
        // plain "Form1".
        const auto named = Supports<IOTAModuleCreator>(creator);
        return LastRoot = MakeRoot(module, fileName, named ? named->GetFormName() : "Form1");
    }
    Ref<IRoot> LoadRoot(const Ref<IDesignerModule>& module, std::string_view fileName, std::string_view) override {
        // Counted before the error, so failed loads are included; LastRoot then stays at the root
        // before.
        ++Loads;
        if (!LoadError.empty())
            throw Exception(LoadError);
        TStringList lines;
        lines.SetText(ReadFile(fileName));
        // An empty file has no first line and gives "Form1".
        return LastRoot = MakeRoot(module, fileName, lines.Count() ? lines[0] : "Form1");
    }

    std::string LoadError;
    // Keeps the last root alive after the module has let it go, so a test can still look at it.
    Ref<TRoot> LastRoot;
    int Loads = 0, Creates = 0;

private:
    // Uses the constructor for a module's form, so each root gets a designer of its own and the
    // properties that a unit reads.
    static Ref<TRoot> MakeRoot(const Ref<IDesignerModule>& module, std::string_view fileName, std::string name) {
        return New<TRoot>(module, std::string(fileName), std::move(name));
    }
};

/// The designers registered, the classes and the designer in front.
class TDesigners : public IComponentDesigners {
public:
    // Duplicates are not refused: Find gives the first one registered, and Unregister removes
    // every entry of that designer.
    void Register(const Ref<IComponentDesigner>& designer) override { Registered.push_back(designer); }
    void Unregister(const Ref<IComponentDesigner>& designer) override { std::erase(Registered, designer); }
    Ref<IComponentDesigner> Find(std::string_view extension) override {
        // With or without the dot is the same, so ".sfm" and "sfm" find the same designer.
        if (extension.starts_with('.'))
            extension.remove_prefix(1);
        for (const auto& designer : Registered)
            if (SameText(designer->GetFormExtension(), extension))
                return designer;
        return nullptr;
    }
    // In the order of registration, without dots, and with repeats if two designers share an
    // extension.
    TStrings GetExtensions() override {
        TStrings extensions;
        for (const auto& designer : Registered)
            extensions.push_back(designer->GetFormExtension());
        return extensions;
    }
    Ref<IDesignClasses> GetClasses() override { return Classes; }
    Ref<IDesigner> GetActiveDesigner() override { return Active; }
    void SetActiveDesigner(const Ref<IDesigner>& designer) override { Active = designer; }
    // Counted even when no designer was active. Setting a null designer through SetActiveDesigner
    // has the same effect but is not counted.
    void Deactivate() override {
        Active = nullptr;
        ++Deactivations;
    }

    std::vector<Ref<IComponentDesigner>> Registered;
    // Null until a test gives the classes.
    Ref<IDesignClasses> Classes;
    Ref<IDesigner> Active;
    int Deactivations = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// The Object Inspector's side

/// A selection of rows as a designer's would be, and services that hand it to the Object Inspector.
namespace inspector {

/// A property: a number refuses what is not one, as the designer's editors do.
struct TRow : IProperty, IPropertyTypeName {
    TRow(std::string name, std::string value, bool number = false)
        : Name(std::move(name)), Value(std::move(value)), Number(number) {}

    std::string GetName() override { return Name; }
    // The attribute follows Children, so a row turns expandable as soon as a test gives it some.
    TPropertyAttributes GetAttributes() override { return Children.empty() ? TPropertyAttributes() : TPropertyAttribute::SubProperties; }
    std::optional<std::string> GetEditValue() override { return Value; }
    void SetValue(std::string_view value) override {
        // Thrown before anything is stored, so after a refusal such as "abc" for a number both
        // Value and Stored are unchanged.
        if (Number && !TryStrToInt(value))
            throw Exception("'" + std::string(value) + "' is not a valid integer value for property " + Name);
        Value = value;
        // Also counts a value equal to the old one, which shows an inspector that stores without
        // need.
        ++Stored;
    }
    TIPropertyArray GetProperties() override { return Children; }
    std::string GetDescription() override { return "About " + Name; }
    std::string GetPropTypeName() override { return Number ? "Integer" : "string"; }

    std::string Name, Value;
    bool Number;
    TIPropertyArray Children;
    int Stored = 0;
};

// Each entry is a category's name and whether it is shown. Indexes are not checked, so they must
// lie below GetCount.
struct TCategories : IOTAPropInspCategories {
    int GetCount() override { return static_cast<int>(Entries.size()); }
    // Name and state in one text, as a string list has them: a shown category "Layout" reads
    // "Layout=1".
    std::string GetItem(int index) override { return Entries[index].first + "=" + GetValueFromIndex(index); }
    std::string GetName(int index) override { return Entries[index].first; }
    std::string GetValueFromIndex(int index) override { return Entries[index].second ? "1" : "0"; }
    // Only "1" shows the category; any other text, even "True", hides it.
    void SetValueFromIndex(int index, std::string_view value) override { Entries[index].second = value == "1"; }
    void ViewAll() override {
        for (auto& entry : Entries)
            entry.second = true;
    }
    // Turns each entry round by itself, so a mixed state stays mixed.
    void ToggleAll() override {
        for (auto& entry : Entries)
            entry.second = !entry.second;
    }
    void ViewNone() override {
        for (auto& entry : Entries)
            entry.second = false;
    }
    std::vector<std::pair<std::string, bool>> Entries;
};

struct TPages : IOTAPropInspPages {
    int GetCount() override { return static_cast<int>(Captions.size()); }
    std::string GetItem(int index) override { return Captions[index]; }
    int GetPageIndex() override { return Page; }
    // Taken without a check against the captions and without telling a listener.
    void SetPageIndex(int index) override { Page = index; }

    TStrings Captions = {"Properties", "Events"};
    int Page = 0;
};

struct TInstances : IOTAPropInspInstanceList {
    int GetCount() override { return static_cast<int>(Entries.size()); }
    std::string GetName(int index) override { return Entries[index].first; }
    std::string GetClassName(int index) override { return Entries[index].second; }
    int GetItemIndex() override { return Index; }
    // Only records the choice. Index stays, so the active name does not change until the test
    // moves it, as a real selection would after the pick.
    void SetItemIndex(int index) override { Picked.push_back(index); }
    std::string GetDropDownHint() override { return "Hint"; }
    // An index of -1 stands for no active instance and gives an empty name and value.
    std::string GetActiveName() override { return Index >= 0 ? Entries[Index].first : ""; }
    std::string GetActiveValue() override { return Index >= 0 ? Entries[Index].second : ""; }

    std::vector<std::pair<std::string, std::string>> Entries;
    int Index = -1;
    std::vector<int> Picked;
};

/// Its pages and instance list answer for it, as delegates.
struct TSelection : IOTAPropInspSelection {
    int GetCount() override { return static_cast<int>(Rows.size()); }
    Ref<IProperty> GetItem(int index) override { return Rows[index]; }
    Ref<IProperty> GetCurrentSubItem() override { return Current; }
    void SetCurrentSubItem(const Ref<IProperty>& item) override { Current = item; }
    // Without a current row there are no sub-items. Callers of GetSubItem rely on this zero, since
    // that one needs a current row.
    int GetSubItemCount() override { return Current ? static_cast<int>(Current->GetProperties().size()) : 0; }
    Ref<IProperty> GetSubItem(int index) override { return Current->GetProperties()[index]; }
    std::string GetActiveItem() override { return Active; }
    // The active item is a path kept as text; it is independent of the current sub-item and is not
    // checked against the rows.
    void SetActiveItem(std::string_view path) override { Active = path; }
    bool GetExpandAll() override { return false; }
    std::string GetExpandedItems() override { return Expanded; }
    void SetExpandedItems(std::string_view paths) override { Expanded = paths; }
    TInspArrangeMode GetArrangeMode() override { return Mode; }
    void SetArrangeMode(TInspArrangeMode mode) override { Mode = mode; }
    bool GetShowDescriptionPane() override { return true; }
    bool GetShowHotCommands() override { return false; }
    std::string GetStatusText() override { return Status; }
    Ref<IOTAPropInspCategories> GetCategories() override { return Categories; }
    // A null property, meaning help without a row, is kept as an empty name.
    void InvokeHelp(const Ref<IProperty>& property) override { Helped.push_back(property ? property->GetName() : ""); }
    bool IsExpandable(const Ref<IProperty>&) override { return true; }
    void HandleActivation() override {}

    // Asked for an interface it lacks, the selection offers its pages first and its instance list
    // next, and stops at the first that fits.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Pages) || query.Ask(Instances); }

    TIPropertyArray Rows;
    Ref<IProperty> Current;
    std::string Active, Expanded, Status;
    TInspArrangeMode Mode = TInspArrangeMode::ByName;
    Ref<TCategories> Categories;
    Ref<TPages> Pages;
    Ref<TInstances> Instances;
    TStrings Helped;
};

/// Tells its listeners as the IDE's services do: the place in the old selection is kept before the new one shows.
struct TServices : IOTAPropInspServices {
    Ref<IOTAPropInspSelection> GetSelection() override { return Selection; }
    void SetSelection(const Ref<IOTAPropInspSelection>& selection) override {
        // Setting the same selection again counts as a change of its values: listeners get
        // Modified and neither UpdateState nor SelectionChanged.
        if (selection == Selection)
            return Modified();
        // Must come before the assignment: a listener that saves its place asks for the selection
        // and has to get the old one.
        UpdateState();
        Selection = selection;
        // Sent after the assignment, so that listeners find the new selection in place.
        for (const auto& notifier : Notifiers)
            if (notifier)
                notifier->SelectionChanged(selection);
    }
    void Modified() override {
        // Counted even without listeners; setting the same selection again raises it too.
        ++ModifiedCount;
        for (const auto& notifier : Notifiers)
            if (notifier)
                notifier->Modified();
    }
    void UpdateState() override {
        for (const auto& notifier : Notifiers)
            if (notifier)
                notifier->UpdateState();
    }
    // The index returned is the key for RemoveNotifier and stays good for the life of the
    // services.
    int AddNotifier(const Ref<IOTASelectionNotifier>& notifier) override {
        Notifiers.push_back(notifier);
        return static_cast<int>(Notifiers.size()) - 1;
    }
    // The place is emptied and not erased, so the other indexes hold: after removing 1 of 0, 1 and
    // 2, the last is still 2. This is why every loop above skips null entries.
    void RemoveNotifier(int index) override { Notifiers[index] = nullptr; }
    // Locking has no effect here: a selection set while locked reaches the listeners at once.
    void LockSelection() override {}
    void UnlockSelection() override {}

    Ref<IOTAPropInspSelection> Selection;
    std::vector<Ref<IOTASelectionNotifier>> Notifiers;
    int ModifiedCount = 0;
};

}  // namespace inspector

}  // namespace fake
