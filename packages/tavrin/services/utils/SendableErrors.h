#pragma once

#include <cstdint>
#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

/// Lets a package turn internal errors into reports that the user can send.
namespace tavrin {

/// What a package offers, as `Service<ISendableErrors>()`, that makes the reports.
struct ISendableErrors : virtual IInterface {
    virtual void ShowSendableError(std::string_view message, int code, const void* frame, const void* address) = 0;
    virtual void GetCurrentStackTrace(TStrings& lines, const void* address, const void* frame) = 0;
    virtual void ShowSendableErrorWithLastException(std::string_view message, uint32_t value1, int value2) = 0;
};

/// Without the service this shows a plain message, and the other two do nothing. A place left out is that of the
/// call.
void GenerateSendableError(std::string_view message, int code, const void* address = nullptr,
                           const void* frame = nullptr);
void GetCurrentStackTrace(TStrings& lines, const void* address = nullptr, const void* frame = nullptr);
void GenerateSendableErrorWithLastException(std::string_view message, uint32_t value1, int value2);

}  // namespace tavrin
