#pragma once

namespace tavrin {

/// Offers IOTADebuggerServices, from when the IDE's services are created until they end.
void InitDebuggerServices();
void DoneDebuggerServices();

}  // namespace tavrin
