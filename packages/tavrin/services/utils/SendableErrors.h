#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/Text.h"

/// Lets a package turn internal errors into reports that the user can send.
namespace tavrin {

extern std::function<void(std::string_view message, int code, const void* frame, const void* address)>
    ShowSendableErrorProc;
extern std::function<void(TStrings& lines, const void* address, const void* frame)> GetCurrentStackTraceProc;
extern std::function<void(std::string_view message, uint32_t value1, int value2)>
    ShowSendableErrorWithLastExceptionProc;

/// Without its hook this shows a plain message, and the other two do nothing. A place left out is that of the call.
void GenerateSendableError(std::string_view message, int code, const void* address = nullptr,
                           const void* frame = nullptr);
void GetCurrentStackTrace(TStrings& lines, const void* address = nullptr, const void* frame = nullptr);
void GenerateSendableErrorWithLastException(std::string_view message, uint32_t value1, int value2);

}  // namespace tavrin
