#pragma once

#include <algorithm>

#include "plugin-api/DesignIntf.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/Modules.h"

namespace test {

/// A unit, with or without a form; it counts the notifiers that watch it.
class TFakeModule : public IOTAModule, public IOTAModuleData, public pellam::ISarvikModHandler {
public:
    TFakeModule(std::string fileName, bool hasForm) : FFileName(std::move(fileName)), FHasForm(hasForm) {}

    int AddNotifier(Ref<IOTANotifier> notifier) override {
        Notifiers.push_back(notifier);
        // The index is the slot's position: the first notifier gets 0, the second 1.
        return static_cast<int>(Notifiers.size()) - 1;
    }
    void RemoveNotifier(int index) override {
        Removed.push_back(index);
        // The slot is emptied, not erased, so the indexes handed out for later slots stay right.
        // An index outside the list makes at() throw.
        Notifiers.at(index) = nullptr;
    }
    /// The module goes: its notifiers hear of it.
    void Destroy() {
        // The loop runs over a copy, since a notifier may add or remove notifiers from within
        // Destroyed and so change the list.
        for (const auto& notifier : std::vector(Notifiers))
            if (notifier)
                notifier->Destroyed();
    }
    // Emptied slots are not counted: two added and one removed gives 1.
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

}  // namespace test
