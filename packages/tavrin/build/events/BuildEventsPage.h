#pragma once

namespace tavrin {

/// Registers "TEditBuildEventsPage", a page of the project options.
void InitBuildEventsPage();
void DoneBuildEventsPage();

}  // namespace tavrin
