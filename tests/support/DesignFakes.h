#pragma once

#include <vector>

#include "plugin-api/DesignIntf.h"

namespace design_testing {

/// Stand-ins for the form designer, for the tests of what surrounds it.

/// A root of a file, with an ancestor class; nothing else of it is asked.
struct TFakeRoot : IRoot {
    std::string FileName = "/project/Unit1.sfm";
    std::string Ancestor = "TForm";
    Ref<IDesigner> Designer;

    std::string GetName() override { return "Form1"; }
    void SetName(std::string_view) override {}
    std::string GetDesignClassName() override { return "TForm1"; }
    std::string GetAncestorClassName() override { return Ancestor; }
    std::string GetFileName() override { return FileName; }
    void SetFileName(std::string_view) override {}
    Ref<IDesigner> GetDesigner() override { return Designer; }
    Ref<IDesignerModule> GetModule() override { return nullptr; }
    std::string GetStream(bool) override { return {}; }
    void SetStream(std::string_view) override {}
    void Save() override {}
    void Close() override {}
    void Show() override {}
    void Hide() override {}
    void MakeDormant() override {}
    void Resurrect() override {}
    bool GetIsDormant() override { return false; }
    bool GetModified() override { return false; }
    TStrings GetUnitsNeeded() override { return {}; }
    TStrings GetLinkedRoots() override { return {}; }
    bool IsLinkedTo(std::string_view) override { return false; }
    void RemoveLinksTo(std::string_view) override {}
    void RootRenamed(std::string_view, std::string_view) override {}
    void AncestorChanged(std::string_view) override {}
};

/// A designer that records the components it is asked to make, and the edit commands.
struct TFakeDesigner : IDesigner {
    struct TCreated {
        std::string ClassName;
        Ref<IDesignComponent> Parent;
        std::optional<TRect> Rect;
    };
    Ref<TFakeRoot> Root = New<TFakeRoot>();
    std::vector<TCreated> Created;
    std::vector<std::string> Commands;
    std::vector<Ref<IDesignComponent>> TabOrder;

    Ref<IRoot> GetRoot() override { return Root; }
    Ref<IDesignComponent> GetRootComponent() override { return nullptr; }
    std::vector<Ref<IDesignComponent>> GetComponents() override { return {}; }
    Ref<IDesignComponent> FindComponent(std::string_view) override { return nullptr; }
    std::vector<Ref<IDesignComponent>> GetComponentsOfClass(std::string_view) override { return {}; }
    std::string UniqueName(std::string_view) override { return {}; }
    TDesignSelection GetSelection() override { return {}; }
    void SetSelection(const TDesignSelection&) override {}
    void SelectComponent(const Ref<IDesignComponent>&) override {}
    void ClearSelection() override {}
    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                          const std::optional<TRect>& rect) override {
        Created.push_back({std::string(className), parent, rect});
        return nullptr;
    }
    void Modified() override {}
    bool GetIsDormant() override { return false; }
    std::string CreateMethod(std::string_view, const Ref<IEventInfo>&) override { return {}; }
    TStrings GetMethods(const Ref<IEventInfo>&) override { return {}; }
    bool MethodExists(std::string_view) override { return false; }
    void RenameMethod(std::string_view, std::string_view) override {}
    void ShowMethod(std::string_view) override {}
    std::string GetMethodName(const Ref<IDesignComponent>&, std::string_view) override { return {}; }
    TEditState GetEditState() override { return {}; }
    bool EditAction(TEditAction) override { return false; }
    bool CanPaste() override { return false; }
    void Align(THorzAlign horizontal, TVertAlign vertical) override {
        Commands.push_back("Align " + std::to_string(int(horizontal)) + " " + std::to_string(int(vertical)));
    }
    void Size(TSizeChange width, int widthValue, TSizeChange height, int heightValue) override {
        Commands.push_back("Size " + std::to_string(int(width)) + " " + std::to_string(widthValue) + " " +
                           std::to_string(int(height)) + " " + std::to_string(heightValue));
    }
    void Scale(int percent) override { Commands.push_back("Scale " + std::to_string(percent)); }
    void AlignToGrid() override {}
    void BringToFront() override {}
    void SendToBack() override {}
    std::vector<Ref<IDesignComponent>> GetTabOrder(const Ref<IDesignComponent>&) override { return TabOrder; }
    void SetTabOrder(const std::vector<Ref<IDesignComponent>>& order) override { TabOrder = order; }
    bool GetLocked() override { return false; }
    void SetLocked(bool) override {}
    Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>&) override { return nullptr; }
    void FillLocalMenu(QMenu&) override {}
    QWidget* GetSurface() override { return nullptr; }
    Ref<IOTAStructureContext> GetStructureContext() override { return nullptr; }
};

/// The classes of a design library, as its description gives them.
struct TFakeClasses : IDesignClasses {
    std::vector<TClassDescription> Classes;
    const std::vector<TClassDescription>& GetClasses() override { return Classes; }
    const TClassDescription* FindClass(std::string_view name) override {
        for (const auto& description : Classes)
            if (SameText(description.Name, name))
                return &description;
        return nullptr;
    }
};

/// The designers with one in front.
struct TFakeDesigners : IComponentDesigners {
    Ref<IDesigner> Active;
    Ref<IDesignClasses> Classes;
    void Register(const Ref<IComponentDesigner>&) override {}
    void Unregister(const Ref<IComponentDesigner>&) override {}
    Ref<IComponentDesigner> Find(std::string_view) override { return nullptr; }
    TStrings GetExtensions() override { return {"sfm"}; }
    Ref<IDesignClasses> GetClasses() override { return Classes; }
    Ref<IDesigner> GetActiveDesigner() override { return Active; }
    void SetActiveDesigner(const Ref<IDesigner>& designer) override { Active = designer; }
    void Deactivate() override { Active = nullptr; }
};

inline TClassDescription Described(std::string name, std::string page, TStrings ancestors, bool control = true) {
    TClassDescription description;
    description.Name = std::move(name);
    description.UnitName = "StdCtrls";
    description.Page = std::move(page);
    description.Ancestors = std::move(ancestors);
    description.IsControl = control;
    return description;
}

}  // namespace design_testing
