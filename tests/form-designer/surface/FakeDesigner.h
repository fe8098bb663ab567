/*
 * Provides in-memory doubles of the designer, its components and the palette, for driving a design
 * surface and reading back what it did. The designer holds the components and the selection, and
 * passes selection changes on to the registered design notifications. Components keep their
 * properties as plain texts and log each successful write. A palette tool creates its component
 * through the designer it is handed, which adds and selects it. Calls that these doubles have no
 * use for do nothing or return an empty answer.
 */
#pragma once

#include <QMenu>
#include <QWidget>
#include <map>

#include "base/Errors.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"

namespace test {

// Components and designer refer to each other. This declaration is enough to store a pointer, but
// GetDesigner converts it to IDesigner and so is defined after the full class.
class TFakeDesigner;

/// A component whose properties are a table of texts, and which may have a widget that stands for it.
class TFakeComponent : public IDesignComponent {
public:
    TFakeComponent(TFakeDesigner& designer, std::string name, std::string className, Ref<IDesignComponent> parent,
                   bool control)
        : FDesigner(&designer), FName(std::move(name)), FClass(std::move(className)), FParent(std::move(parent)),
          FControl(control) {}

    std::string GetClassName() override { return FClass; }
    std::string GetNamePath() override { return FName; }
    // The list is empty, since nothing fills it; properties are reached by name through
    // GetPropValue.
    const std::vector<TPropertyDescription>& GetProperties() override { return FDescriptions; }
    // An absent property throws instead of reading as empty, so code that asks a non-visual
    // component for its Width shows up in the test.
    std::string GetPropValue(std::string_view path) override {
        const auto found = Values.find(std::string(path));
        if (found == Values.end())
            throw Exception("No such property: " + std::string(path));
        return found->second;
    }
    void SetPropValue(std::string_view path, std::string_view value) override;
    std::string GetName() override { return FName; }
    Ref<IDesignComponent> GetParentComponent() override { return FParent; }
    Ref<IDesigner> GetDesigner() override;
    // Having no parent is what makes a component the root, so a form is added with a null parent.
    bool IsRoot() override { return !FParent; }
    bool IsControl() override { return FControl; }
    bool GetInherited() override { return false; }
    Ref<IPersistentObject> GetPart(std::string_view) override { return nullptr; }
    QWidget* GetWidget() override { return Widget; }

    // Throws if the property is absent or does not start with a number.
    int Int(const std::string& name) { return std::stoi(Values.at(name)); }

    // The key is the whole path as given; a dotted path is not split.
    std::map<std::string, std::string> Values;
    /// Every property written, in order.
    std::vector<std::string> Writes;
    // Set by a test that wants a widget; the component does not delete it.
    QWidget* Widget = nullptr;
    /// Refuses negative numbers.
    bool Refuse = false;

private:
    // A plain pointer, because the designer already holds references to its components and a
    // counted one back would keep both alive.
    TFakeDesigner* FDesigner;
    std::string FName, FClass;
    Ref<IDesignComponent> FParent;
    bool FControl;
    std::vector<TPropertyDescription> FDescriptions;
};

class TFakeEditor : public IComponentEditor {
public:
    int GetVerbCount() override { return 0; }
    std::string GetVerb(int) override { return {}; }
    void ExecuteVerb(int) override {}
    void Edit() override { ++Edits; }
    // Counts the calls to Edit, which has no other effect.
    int Edits = 0;
};

/// Records what the surface asks of it; keeps its components, selection and lock.
class TFakeDesigner : public IDesigner {
public:
    // Fills Values directly, so preparing a form leaves Writes empty and notifies nobody. The
    // first component added must be the form, since GetRootComponent returns the first.
    Ref<TFakeComponent> Add(std::string name, std::string className, Ref<IDesignComponent> parent, TRect place,
                            bool control = true) {
        auto component = New<TFakeComponent>(*this, std::move(name), std::move(className), parent, control);
        component->Values = {{"Left", std::to_string(place.Left)}, {"Top", std::to_string(place.Top)}};
        // A non-visual component on a form has a position but no size; the root gets one even when
        // it is added as no control.
        if (control || !parent) {
            component->Values["Width"] = std::to_string(place.Width);
            component->Values["Height"] = std::to_string(place.Height);
        }
        Components.push_back(component);
        return component;
    }
    Ref<TFakeComponent> Component(std::string_view name) {
        // Names are not checked for duplicates: the first match in order of adding wins, and null
        // means none.
        for (const auto& each : Components)
            if (each->GetName() == name)
                return each;
        return nullptr;
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (const auto& each : Selection)
            names.push_back(each->GetName());
        return names;
    }
    // Tells the listeners that the form changed, as a test does after altering Values itself.
    // Modified, by contrast, only counts.
    void Changed() {
        for (const auto& notification : DesignNotifications())
            notification->ItemsModified(this);
    }

    Ref<IRoot> GetRoot() override { return nullptr; }
    // Needs at least one component; front() on an empty list is undefined.
    Ref<IDesignComponent> GetRootComponent() override { return Components.front(); }
    std::vector<Ref<IDesignComponent>> GetComponents() override { return {Components.begin(), Components.end()}; }
    Ref<IDesignComponent> FindComponent(std::string_view name) override { return Component(name); }
    std::vector<Ref<IDesignComponent>> GetComponentsOfClass(std::string_view) override { return {}; }
    // Drops the first letter and appends 1, whatever names are in use: "TButton" gives "Button1".
    std::string UniqueName(std::string_view className) override { return std::string(className.substr(1)) + "1"; }
    TDesignSelection GetSelection() override { return Selection; }
    void SetSelection(const TDesignSelection& selection) override {
        // Stored before the notifications go out, so a listener that calls GetSelection already
        // sees the new one. Listeners are told even if the selection is the same as before.
        Selection = selection;
        for (const auto& notification : DesignNotifications())
            notification->SelectionChanged(this, Selection);
    }
    void SelectComponent(const Ref<IDesignComponent>& component) override { SetSelection({component}); }
    void ClearSelection() override { SetSelection({}); }
    // Without a rect the component lies at 0, 0 and measures 75 by 25. The new component is
    // selected, which notifies the listeners of the selection, but Modifications stays as it was.
    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                          const std::optional<TRect>& rect) override {
        auto made = Add(UniqueName(className), std::string(className), parent, rect.value_or(TRect{0, 0, 75, 25}));
        SelectComponent(made);
        return made;
    }
    void Modified() override { ++Modifications; }
    bool GetIsDormant() override { return false; }
    std::string CreateMethod(std::string_view name, const Ref<IEventInfo>&) override { return std::string(name); }
    TStrings GetMethods(const Ref<IEventInfo>&) override { return {}; }
    bool MethodExists(std::string_view) override { return false; }
    void RenameMethod(std::string_view, std::string_view) override {}
    void ShowMethod(std::string_view) override {}
    std::string GetMethodName(const Ref<IDesignComponent>&, std::string_view) override { return {}; }
    TEditState GetEditState() override { return {}; }
    // Only records the action and reports success; a Delete or Undo changes no component here.
    bool EditAction(TEditAction action) override {
        Actions.push_back(action);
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
    bool GetLocked() override { return Locked; }
    void SetLocked(bool locked) override { Locked = locked; }
    // One editor serves all components, so its Edits is a total over the whole form.
    Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>&) override { return Editor; }
    void FillLocalMenu(QMenu& menu) override;
    QWidget* GetSurface() override { return nullptr; }
    Ref<IOTAStructureContext> GetStructureContext() override { return nullptr; }

    // In order of adding, with the root first.
    std::vector<Ref<TFakeComponent>> Components;
    TDesignSelection Selection;
    std::vector<TEditAction> Actions;
    int Modifications = 0;
    bool Locked = false;
    Ref<TFakeEditor> Editor = New<TFakeEditor>();
};

inline void TFakeComponent::SetPropValue(std::string_view path, std::string_view value) {
    // The check comes before both updates, so a refused write leaves neither a value nor an entry
    // in Writes. With Refuse set, "-8" throws and "8" is stored.
    if (value.starts_with('-') && Refuse)
        throw Exception("Refused");
    // Adds the property if it is absent, where GetPropValue would throw.
    Values[std::string(path)] = std::string(value);
    Writes.push_back(std::string(path));
}

inline Ref<IDesigner> TFakeComponent::GetDesigner() { return FDesigner; }

inline void TFakeDesigner::FillLocalMenu(QMenu& menu) {
    // One entry per selected component, such as "Edit Button1", and none for an empty selection.
    // The shared object name lets a test find these entries among the menu's others.
    for (const auto& each : Selection)
        menu.addAction(QString::fromStdString("Edit " + each->GetName()))->setObjectName("LocalEditItem");
}

/// A palette item that makes components of one class through the designer, and remembers where.
class TFakeTool : public IOTABasePaletteItem, public IInternalPaletteItem {
public:
    // The class name serves as the tool's ID and display name too.
    explicit TFakeTool(std::string className) : FClass(std::move(className)) {}
    bool GetCanDelete() override { return false; }
    std::string GetHelpName() override { return {}; }
    std::string GetHintText() override { return {}; }
    std::string GetIDString() override { return FClass; }
    std::string GetName() override { return FClass; }
    bool GetVisible() override { return true; }
    void SetHelpName(const std::string&) override {}
    void SetName(const std::string&) override {}
    void SetVisible(bool) override {}
    void SetHintText(const std::string&) override {}
    void Execute() override {}
    void Delete() override {}
    Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent,
                                          const TRect& rect) override {
        // Parent and Rect keep what the caller passed, before any default size is put in, so a
        // test can tell a click from a drawn rectangle.
        Parent = parent;
        Rect = rect;
        // An empty rect keeps its corner and gets the default size: one at 40, 24 becomes 40, 24,
        // 75, 25.
        return designer->CreateComponent(FClass, parent, rect.Empty() ? TRect{rect.Left, rect.Top, 75, 25} : rect);
    }

    Ref<IDesignComponent> Parent;
    TRect Rect;

private:
    std::string FClass;
};

/// The palette's selected tool and drag acceptors, as the surface sees them through the IDE's services.
class TFakePalette : public IQuorvelIDEServices, public IOTAPaletteServices {
public:
    Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
    // Keeps the tool for GetSelectedTool and tells nobody, as AddNotifier stores no notifier.
    void SetSelectedTool(const Ref<IOTABasePaletteItem>& tool) override { Tool = tool; }
    Ref<IOTAPaletteGroup> GetBaseGroup() override { return nullptr; }
    Ref<IOTABasePaletteItem> GetSelectedTool() override { return Tool; }
    int AddNotifier(const Ref<IOTANotifier>&) override { return 0; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void ItemAdded(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override {}
    void ItemRemoved(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override {}
    void Modified() override {}
    // The result is the acceptor's place in the list, to be handed to UnRegisterDragAcceptor
    // later.
    int RegisterDragAcceptor(const Ref<IOTAPaletteDragAcceptor>& acceptor) override {
        Acceptors.push_back(acceptor);
        return static_cast<int>(Acceptors.size()) - 1;
    }
    // Empties the slot rather than erasing it, so indices given out earlier stay right: after 1 is
    // dropped from three, 2 still names the third. The index must come from RegisterDragAcceptor,
    // as it is not checked.
    void UnRegisterDragAcceptor(int index) override { Acceptors[index] = nullptr; }
    // The list may hold null entries for acceptors that were unregistered, so a caller has to skip
    // them.
    std::vector<Ref<IOTAPaletteDragAcceptor>> GetDragAcceptors() override { return Acceptors; }
    int RegisterColorScheme(const Ref<IOTAPaletteColorScheme>&) override { return 0; }
    void UnRegisterColorScheme(int) override {}
    std::vector<Ref<IOTAPaletteColorScheme>> GetColorSchemes() override { return {}; }
    void RemoveNotifier(int) override {}
    void AddPaletteState(const std::string&) override {}
    void RemovePaletteState(const std::string&) override {}
    void AddPaletteDesignerState(const std::string&) override {}
    bool ContainsPaletteState(const std::string&) override { return false; }
    std::string GetPaletteState() override { return {}; }

    Ref<IOTABasePaletteItem> Tool;
    std::vector<Ref<IOTAPaletteDragAcceptor>> Acceptors;
};

}  // namespace test
