#pragma once

#include <QPointer>
#include <algorithm>
#include <functional>

#include "plugin-api/DesignIntf.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/Modules.h"
#include "tests/form-designer/surface/FakeDesigner.h"

namespace test {

/// A unit, with or without a form; it counts the notifiers that watch it.
class TFakeModule : public IOTAModule, public IOTAModuleData, public pellam::ISarvikModHandler {
public:
    TFakeModule(std::string fileName, bool hasForm) : FFileName(std::move(fileName)), FHasForm(hasForm) {}

    int AddNotifier(Ref<IOTANotifier> notifier) override {
        Notifiers.push_back(notifier);
        return static_cast<int>(Notifiers.size()) - 1;
    }
    void RemoveNotifier(int index) override {
        Removed.push_back(index);
        Notifiers.at(index) = nullptr;
    }
    /// The module goes: its notifiers hear of it.
    void Destroy() {
        for (const auto& notifier : std::vector(Notifiers))
            if (notifier)
                notifier->Destroyed();
    }
    int Watching() const { return static_cast<int>(std::ranges::count_if(Notifiers, [](const Ref<IOTANotifier>& each) { return bool(each); })); }

    bool HasObjects() override { return FHasForm; }
    tavrin::TDocModule* GetAncestorModule() override { return nullptr; }
    std::string GetFormClassName() override { return "TForm1"; }
    Ref<tavrin::IFormUpdater> GetFormUpdater() override { return nullptr; }
    void ResurrectForm() override { ++Resurrections; }
    void UpdateAncestor() override {}
    int Resurrections = 0;
    std::string GetFileName() override { return FFileName; }
    void SetFileName(std::string_view) override {}
    std::string GetFileSystem() override { return {}; }
    void SetFileSystem(std::string_view) override {}
    TStrings GetAssociatedFilesFromModule() override { return {}; }
    int GetModuleFileCount() override { return 0; }
    Ref<IOTAEditor> GetModuleFileEditor(int) override { return nullptr; }
    Ref<IOTAEditor> GetCurrentEditor() override { return nullptr; }
    int GetOwnerCount() override { return 0; }
    Ref<IOTAProject> GetOwner(int) override { return nullptr; }
    Ref<IOTAModule> GetOwnerModule(int) override { return nullptr; }
    void MarkModified() override {}
    bool Save(bool, bool) override { return true; }
    bool Close() override { return true; }
    bool CloseModule(bool) override { return true; }
    void Refresh(bool) override {}
    void Show() override {}
    void ShowFilename(std::string_view) override {}

    std::vector<Ref<IOTANotifier>> Notifiers;
    std::vector<int> Removed;

private:
    std::string FFileName;
    bool FHasForm;
};

class TFakeRoot;

/// A designer whose root and surface the test makes.
class TRootedDesigner : public TFakeDesigner {
public:
    Ref<IRoot> GetRoot() override;
    QWidget* GetSurface() override {
        if (Closed)
            throw Exception("The form is closed");
        if (!Surface)
            Surface = MakeSurface ? MakeSurface() : new QWidget;
        return Surface;
    }
    std::function<QWidget*()> MakeSurface;
    /// Like a designer whose form is closed or dormant, it has no surface to give.
    bool Closed = false;
    QPointer<QWidget> Surface;
    TWeak<TFakeRoot> Root;
};

class TFakeRoot : public IRoot {
public:
    TFakeRoot(Ref<TRootedDesigner> designer, std::string fileName)
        : FDesigner(std::move(designer)), FFileName(std::move(fileName)) {
        FDesigner->Root = this;
    }

    std::string GetName() override { return "Form1"; }
    void SetName(std::string_view) override {}
    std::string GetDesignClassName() override { return "TForm1"; }
    std::string GetAncestorClassName() override { return "TForm"; }
    std::string GetFileName() override { return FFileName; }
    void SetFileName(std::string_view) override {}
    Ref<IDesigner> GetDesigner() override { return FDesigner; }
    Ref<IDesignerModule> GetModule() override { return nullptr; }
    std::string GetStream(bool) override { return {}; }
    void SetStream(std::string_view) override {}
    void Save() override {}
    void Close() override {}
    void Show() override {}
    void Hide() override {}
    void MakeDormant() override { Dormant = true; }
    void Resurrect() override { Dormant = false; }
    bool GetIsDormant() override { return Dormant; }
    bool GetModified() override { return false; }
    TStrings GetUnitsNeeded() override { return {}; }
    TStrings GetLinkedRoots() override { return {}; }
    bool IsLinkedTo(std::string_view) override { return false; }
    void RemoveLinksTo(std::string_view) override {}
    void RootRenamed(std::string_view, std::string_view) override {}
    void AncestorChanged(std::string_view) override {}

    bool Dormant = false;

private:
    Ref<TRootedDesigner> FDesigner;
    std::string FFileName;
};

inline Ref<IRoot> TRootedDesigner::GetRoot() { return Root.Get(); }

/// Counts how often the designer in front is put back.
class TFakeDesigners : public IComponentDesigners {
public:
    void Register(const Ref<IComponentDesigner>&) override {}
    void Unregister(const Ref<IComponentDesigner>&) override {}
    Ref<IComponentDesigner> Find(std::string_view) override { return nullptr; }
    TStrings GetExtensions() override { return {"sfm"}; }
    Ref<IDesignClasses> GetClasses() override { return nullptr; }
    Ref<IDesigner> GetActiveDesigner() override { return Active; }
    void SetActiveDesigner(const Ref<IDesigner>& designer) override { Active = designer; }
    void Deactivate() override {
        Active = nullptr;
        ++Deactivations;
    }
    Ref<IDesigner> Active;
    int Deactivations = 0;
};

}  // namespace test
