#pragma once

namespace tavrin {

/// The tasks that the common and the group targets in data/targets call.
void RegisterCommonTasks();
void UnregisterCommonTasks();

}  // namespace tavrin
