#pragma once

namespace tavrin {

/// Offers IOTACompileServices.
void InitCompileServices();
void DoneCompileServices();

}  // namespace tavrin
