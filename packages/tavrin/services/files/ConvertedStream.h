#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Streams.h"

namespace tavrin {

/// For a filter that converts a file as a whole: holds the converted text, and converts it back at Commit.
class TConvertedStream : public TMemoryStream {
public:
    using TConversion = std::function<std::string(std::string_view)>;

    /// Converts the rest of `stored` at once. `toText` is not asked about an empty file.
    TConvertedStream(Ref<TStream> stored, const TConversion& toText, TConversion toStored);

    void Commit() override;

private:
    Ref<TStream> FStored;
    TConversion FToStored;
};

}  // namespace tavrin
