/*
 * Implements the plugin API's design interfaces with just enough state to follow a form through
 * creation, loading, drops, renames, saving and closing. TFakeDesigners finds a form designer by
 * extension, the form designer makes a root for a module, and the root owns the components and the
 * designer that looks them up. The links back, from designer to root and from root to module, are
 * weak, so ownership runs one way. Operations that need no state return an empty value or do
 * nothing, and public members such as Closed, Loads and LastRoot tell a caller what has happened.
 */
#pragma once

#include <functional>
#include <map>

#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

namespace pellam::test {

/// The least a form designer can be for a unit's module handler: components with a name, a class, a caption and an
/// OnClick event, kept in memory; the form file is written as the components' names.
class TFakeComponent : public IDesignComponent {
public:
    TFakeComponent(std::string name, std::string className, bool isRoot)
        : FName(std::move(name)), FClassName(std::move(className)), FIsRoot(isRoot) {}

    std::string GetClassName() override { return FClassName; }
    // The path is just the name, since no component here has a parent.
    std::string GetNamePath() override { return FName; }
    const std::vector<TPropertyDescription>& GetProperties() override;
    std::string GetPropValue(std::string_view path) override;
    void SetPropValue(std::string_view path, std::string_view value) override;
    std::string GetName() override { return FName; }
    Ref<IDesignComponent> GetParentComponent() override { return {}; }
    // A component does not lead back to its designer; that is reached through the root.
    Ref<IDesigner> GetDesigner() override { return {}; }
    bool IsRoot() override { return FIsRoot; }
    // Everything but the form counts as a control, whatever its class name says.
    bool IsControl() override { return !FIsRoot; }
    bool GetInherited() override { return false; }
    Ref<IPersistentObject> GetPart(std::string_view) override { return {}; }

    // The transparent comparison lets GetPropValue look up a string_view without building a
    // string. The name is not kept here: SetPropValue puts it in FName.
    std::map<std::string, std::string, std::less<>> Values;

private:
    std::string FName, FClassName;
    bool FIsRoot;
};

// Declared ahead because the designer points to the root, and the root holds the designer.
class TFakeRoot;

// A view of the root's components. It keeps no list of its own, so a component added by Drop is
// found at once; selection, methods, editing and layout have no effect.
class TFakeDesigner : public IDesigner {
public:
    // Takes only the root's address. TFakeRoot calls this from its initializer list, when
    // Components is still empty, so nothing may be read from the root here.
    explicit TFakeDesigner(TFakeRoot& root) : FRoot(&root) {}

    Ref<IRoot> GetRoot() override;
    Ref<IDesignComponent> GetRootComponent() override;
    std::vector<Ref<IDesignComponent>> GetComponents() override;
    Ref<IDesignComponent> FindComponent(std::string_view name) override;
    // Empty even when the form has components of the class asked for.
    std::vector<Ref<IDesignComponent>> GetComponentsOfClass(std::string_view) override { return {}; }
    std::string UniqueName(std::string_view) override { return {}; }
    TDesignSelection GetSelection() override { return {}; }
    void SetSelection(const TDesignSelection&) override {}
    void SelectComponent(const Ref<IDesignComponent>&) override {}
    void ClearSelection() override {}
    Ref<IDesignComponent> CreateComponent(std::string_view, const Ref<IDesignComponent>&,
                                          const std::optional<TRect>&) override {
        return {};
    }
    void Modified() override {}
    bool GetIsDormant() override { return false; }
    // Writes no method into the unit and gives back an empty name, in line with MethodExists,
    // which finds none.
    std::string CreateMethod(std::string_view, const Ref<IEventInfo>&) override { return {}; }
    TStrings GetMethods(const Ref<IEventInfo>&) override { return {}; }
    bool MethodExists(std::string_view) override { return false; }
    void RenameMethod(std::string_view, std::string_view) override {}
    void ShowMethod(std::string_view) override {}
    std::string GetMethodName(const Ref<IDesignComponent>&, std::string_view) override { return {}; }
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
    Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>&) override { return {}; }
    void FillLocalMenu(QMenu&) override {}
    QWidget* GetSurface() override { return nullptr; }
    Ref<IOTAStructureContext> GetStructureContext() override { return {}; }

private:
    // Weak because the root holds this designer: a strong reference would close a cycle that keeps
    // both alive. The lookups dereference it directly, so they need a living root.
    TWeak<TFakeRoot> FRoot;
};

// The form of one module, named by its first component. Setting Name on that component changes
// GetName but leaves the module untold, so a rename the module should follow has to go through
// SetName.
class TFakeRoot : public IRoot {
public:
    TFakeRoot(Ref<IDesignerModule> module, std::string fileName, std::string name);

    /// Adds a component and tells the module, as a drop does.
    Ref<TFakeComponent> Drop(std::string name, std::string className);

    std::string GetName() override { return Components.front()->GetName(); }
    void SetName(std::string_view name) override;
    // Worked out on each call, so it follows a rename: MainForm gives TMainForm. The first
    // component's own GetClassName stays TForm.
    std::string GetDesignClassName() override { return Concat({"T", GetName()}); }
    std::string GetAncestorClassName() override { return "TForm"; }
    std::string GetFileName() override { return FFileName; }
    void SetFileName(std::string_view fileName) override { FFileName = fileName; }
    Ref<IDesigner> GetDesigner() override { return FDesigner; }
    Ref<IDesignerModule> GetModule() override { return FModule.Get(); }
    std::string GetStream(bool) override;
    void SetStream(std::string_view) override {}
    void Save() override;
    // Only recorded; the components and the file stay as they are.
    void Close() override { Closed = true; }
    void Show() override {}
    void Hide() override {}
    void MakeDormant() override {}
    void Resurrect() override {}
    bool GetIsDormant() override { return false; }
    // False even after a drop or a rename; those reach the module through its own calls.
    bool GetModified() override { return false; }
    TStrings GetUnitsNeeded() override { return UnitsNeeded; }
    TStrings GetLinkedRoots() override { return {}; }
    bool IsLinkedTo(std::string_view) override { return false; }
    void RemoveLinksTo(std::string_view) override {}
    void RootRenamed(std::string_view, std::string_view) override {}
    void AncestorChanged(std::string_view) override {}

    // The form comes first and dropped components follow in the order of their drops, which is
    // also the order of the lines in GetStream.
    std::vector<Ref<TFakeComponent>> Components;
    // Filled in by the caller and handed out by GetUnitsNeeded unchanged; Drop adds nothing to it.
    TStrings UnitsNeeded;
    bool Closed = false;

private:
    // Does not keep the module alive. Drop and SetName call through it unchecked, so they need a
    // module that still exists.
    TWeak<IDesignerModule> FModule;
    std::string FFileName;
    Ref<TFakeDesigner> FDesigner;
};

/// Loads any form file as a root named after its first line, or throws what `LoadError` holds.
class TFakeFormDesigner : public IComponentDesigner {
public:
    // Written without a dot, as Find strips a leading one before it compares.
    std::string GetFormExtension() override { return "sfm"; }
    Ref<IRoot> CreateRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                          const Ref<IOTACreator>& creator) override;
    Ref<IRoot> LoadRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                        std::string_view fileSystemId) override;

    // Empty lets a load go ahead. A text set here fails each LoadRoot until it is cleared;
    // CreateRoot does not look at it.
    std::string LoadError;
    // Keeps the newest root alive for inspection, even when its module has let go of it.
    Ref<TFakeRoot> LastRoot;
    int Loads = 0, Creates = 0;
};

// Keeps designers in the order they were registered. A designer registered twice is listed twice
// by GetExtensions, and Unregister leaves the list as it is.
class TFakeDesigners : public IComponentDesigners {
public:
    void Register(const Ref<IComponentDesigner>& designer) override { FDesigners.push_back(designer); }
    void Unregister(const Ref<IComponentDesigner>&) override {}
    Ref<IComponentDesigner> Find(std::string_view extension) override;
    TStrings GetExtensions() override;
    Ref<IDesignClasses> GetClasses() override { return {}; }
    Ref<IDesigner> GetActiveDesigner() override { return {}; }
    void SetActiveDesigner(const Ref<IDesigner>&) override {}
    void Deactivate() override {}

private:
    std::vector<Ref<IComponentDesigner>> FDesigners;
};

}  // namespace pellam::test
