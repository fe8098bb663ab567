#pragma once

/// The tool window that shows the group's projects with their active configurations, and changes many at once.
namespace tavrin {

void ShowConfigurationManager();

void InitConfigMgr();
void DoneConfigMgr();

}  // namespace tavrin
