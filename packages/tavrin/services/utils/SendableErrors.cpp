#include "tavrin/services/utils/SendableErrors.h"

#include "plugin-api/Services.h"
#include "ui/Dialogs.h"

namespace tavrin {

void GenerateSendableError(std::string_view message, int code, const void* address, const void* frame) {
    if (const auto errors = Service<ISendableErrors>())
        errors->ShowSendableError(message, code, frame ? frame : __builtin_frame_address(0),
                                  address ? address : __builtin_return_address(0));
    else
        ShowMessage(message);
}

void GetCurrentStackTrace(TStrings& lines, const void* address, const void* frame) {
    if (const auto errors = Service<ISendableErrors>())
        errors->GetCurrentStackTrace(lines, address ? address : __builtin_return_address(0),
                                     frame ? frame : __builtin_frame_address(0));
}

void GenerateSendableErrorWithLastException(std::string_view message, uint32_t value1, int value2) {
    if (const auto errors = Service<ISendableErrors>())
        errors->ShowSendableErrorWithLastException(message, value1, value2);
}

}  // namespace tavrin
