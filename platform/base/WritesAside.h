#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Streams.h"

/// Files that the main thread writes without waiting for the disk. The bytes are in a TSafeFileStream's temporary
/// file already; one thread of its own then makes them durable and gives the file its name, one write after another
/// in the order they came, so that a crash leaves either the whole new file or the old one, and the last write of a
/// file is the one that stands. Until a write has ended, what the file is about to hold is known here, for whoever
/// reads the file back. A write that fails is shown on the main thread.
inline namespace tessel {

/// What becomes of a write aside that fails: it is shown, or, for a cache that only costs its work again, let go.
enum class TAsideFailure { Shown, Ignored };

/// Hands the written file over. `first` runs on the writing thread just before the file replaces the old one (for
/// a backup of the old one, say).
void CommitAside(std::unique_ptr<TSafeFileStream> file, std::string bytes, std::function<void()> first = {},
                 TAsideFailure failure = TAsideFailure::Shown);
/// What the file will hold once the writes aside that have not ended yet are done; nothing when none is under way.
std::optional<std::string> PendingWrite(std::string_view fileName);
/// Waits for the last write aside: for the end of the process.
void FinishWritesAside();

}  // namespace tessel
