#pragma once

#include <functional>
#include <string>

#include "design-runtime/DesignAbi.h"

namespace design {

/// Hands segmentation faults and arithmetic faults in code of the library mapped at `base` to that library's own
/// handler, which turns them into an exception the library answers as an error, so that a component's fault does
/// not end the IDE. Faults elsewhere go on to the handler that was there before. Installs the process's handlers
/// on the first call.
void HandFaultsTo(const void* base, abi::TFault handler);

/// Where a design library's report goes when a component's code fails in a call from the window system (painting
/// it, say): one message that names the component, its class and its package. The handler runs on the application's
/// thread, inside that call: it must not wait or show a window there, only post. Without a handler the message goes
/// to the standard error.
void OnComponentFault(std::function<void(const std::string& message)> handler);
/// What the design libraries are given to report to that handler.
void ReportComponentFault(void* context, const char* text, int32_t length);

}  // namespace design
