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
    /// Runs the picked items after the window is gone, then lets the notifiers know that the items are let go.
    void Invoke() override;
};

/// Offers IOTAIDEInsightService and INTAIDEInsightService through the services object, over the manager of the IDE's
/// own search, which lives as long as they are offered.
void InitIDEInsightService();
void DoneIDEInsightService();
/// Puts the search on the Search menu, on its keys, and registers the built-in sources, once the main window exists.
void InitIDEInsightCommands();
void DoneIDEInsightCommands();

}  // namespace tavrin
