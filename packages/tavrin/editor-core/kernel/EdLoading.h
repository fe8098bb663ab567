#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "edit-engine/text/TextStore.h"

inline namespace tessel {
class TStream;
}

namespace tavrin {

using qvreditu::TTextStore;

/// From this size on a source is read on a thread of its own, behind a window that shows how far it has come.
inline constexpr int64_t LargeSourceSize = int64_t{16} << 20;

/// Reads the rest of the stream into a text for the editor while the window stays responsive: a window shows the
/// progress, and its Cancel throws EAbort. Called on the main thread.
TTextStore LoadShowingProgress(TStream& stream, std::string_view fileName);

}  // namespace tavrin
