#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "design-runtime/CallWatch.h"
#include "design-runtime/DesignAbi.h"
#include "design-runtime/DesignError.h"

/// How the calls of the design library's interface hand over text and errors.
namespace design::calls {

inline void PutText(void* context, const char* text, int32_t length) {
    static_cast<std::string*>(context)->assign(text, size_t(std::max(length, 0)));
}

/// Joins the pieces of a stream into the string at `context`, which takes room for them all at once.
inline void PutParts(void* context, int64_t total, int32_t count, const abi::TPart* parts) {
    auto& joined = *static_cast<std::string*>(context);
    joined.clear();
    joined.reserve(size_t(std::max<int64_t>(total, 0)));
    for (int32_t index = 0; index < count; ++index)
        joined.append(parts[index].Data, size_t(std::max<int64_t>(parts[index].Size, 0)));
}

inline int32_t Length(std::string_view text) {
    if (text.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw EDesignError("The text is too long for the design library");
    return int32_t(text.size());
}

/// Runs one call of the library's interface, and throws its error text; that of a call that the watchdog stopped
/// says so, where the library's own would tell of the signal that stopped it, naming the component's call within it
/// that the library found.
template <class F>
void Call(F&& call) {
    std::string error;
    if (call(&PutText, static_cast<void*>(&error)) == 0)
        return;
    if (auto stopped = TakeStoppedDesignCall())
        throw EDesignError(StoppedWithin(std::move(*stopped), error));
    throw EDesignError(error.empty() ? "The design library refused the call without saying why" : error);
}

}  // namespace design::calls
