#pragma once

namespace tavrin {

/// The debugger's windows: their desktop classes and procedures, and their items under View > Debug Windows.
void InitDebugViews();
void DoneDebugViews();

}  // namespace tavrin
