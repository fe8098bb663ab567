#pragma once

#include "plugin-api/IDEInsight.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"

/// The IDE's search as plug-ins and packages reach it, and the command that opens it. Main thread only.
namespace tavrin {

/// Keeps the categories that the user switched off under "IDEInsight".
class TIDEInsightManager : public TBaseIDEInsightManager {
public:
    TIDEInsightManager() { ReadCategoryStates(); }
    std::string GetSettingsSection() override { return "IDEInsight"; }
};

/// The service face of a manager, which it does not own.
class TIDEInsightService : public IOTAIDEInsightService, public INTAIDEInsightService {
public:
    explicit TIDEInsightService(TBaseIDEInsightManager& manager) : FManager(manager) {}

    void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) override;
    void RemoveItem(const Ref<INTAIDEInsightItem>& item) override { FManager.RemoveItem(item); }
    int AddNotifier(const Ref<IOTAIDEInsightNotifier>& notifier) override { return FManager.AddNotifier(notifier); }
    void RemoveNotifier(int index) override { FManager.RemoveNotifier(index); }
    int CategoryCount() override { return FManager.CategoryCount(); }
    Ref<IOTAIDEInsightCategory> GetCategory(int index) override { return FManager.GetCategoryIntf(index); }
    Ref<IOTAIDEInsightCategory> GetCategory(std::string_view name, bool create) override;
    /// Runs the picked items after the window is gone, then lets the notifiers know that the items are let go.
    void Invoke() override;

    int AddActionList(TActionList* actionList, std::string_view titlePrefix, std::string_view category) override;
    void RemoveActionList(int index) override { FManager.RemoveActionList(index); }

private:
    TBaseIDEInsightManager& FManager;
};

/// The manager of the IDE's own search; made on first use, ended by DoneIDEInsightService.
TIDEInsightManager& IDEInsightManager();

/// Offers IOTAIDEInsightService and INTAIDEInsightService through the services object.
void InitIDEInsightService();
void DoneIDEInsightService();
/// Puts the search on the Search menu, on its keys, and registers the built-in sources, once the main window exists.
void InitIDEInsightCommands();
void DoneIDEInsightCommands();

}  // namespace tavrin
