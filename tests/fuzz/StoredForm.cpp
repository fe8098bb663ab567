#include <cstdint>
#include <cstdlib>

#include "base/Errors.h"
#include "base/forms/FormStreams.h"

/// Any bytes are converted or refused, and a text that is taken survives the way there and back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(data, data + size);
    try {
        ObjectResourceToText(input);
    } catch (const EConvertError&) {
    }
    try {
        const std::string binary = ObjectTextToBinary(input);
        if (ObjectTextToBinary(ObjectBinaryToText(binary)) != binary)
            std::abort();
    } catch (const EConvertError&) {
    }
    return 0;
}
