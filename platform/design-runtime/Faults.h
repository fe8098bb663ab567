#pragma once

#include "design-runtime/DesignAbi.h"

namespace design {

/// Hands segmentation faults and arithmetic faults in code of the library mapped at `base` to that library's own
/// handler, which turns them into an exception the library answers as an error, so that a component's fault does
/// not end the IDE. Faults elsewhere go on to the handler that was there before. Installs the process's handlers
/// on the first call.
void HandFaultsTo(const void* base, abi::TFault handler);

}  // namespace design
