#pragma once

/// The "Event Log" window, under View > Debug Windows: what the debuggers have logged.
namespace tavrin {

void InitEventLogView();
void DoneEventLogView();

}  // namespace tavrin
