#pragma once

#include <functional>
#include <memory>

#include "compiler/insight/CompiledUnitSource.h"

#include "base/Object.h"

namespace pellam {

/// Tells when compiled units have been read that a question on the main thread had to go without: there a provider
/// answers only what it has ready and reads the rest behind, without a word when it is done. Each unit missed is
/// asked for once more from a worker, which waits for it; when it comes, `notice` runs on the main thread (dropped
/// once the receiver has died). Installs itself in front of the provider registered for all symbol browsers; with a
/// null receiver it takes itself out again.
void WatchArrivingUnits(const TObject* receiver, std::function<void()> notice);

/// The provider in front of `inner`, for a symbol browser of one's own.
std::shared_ptr<ormic::insight::ICompiledUnitSource> ArrivingUnitsSource(
    std::shared_ptr<ormic::insight::ICompiledUnitSource> inner, const TObject* receiver, std::function<void()> notice);

}  // namespace pellam
