#pragma once

#include <functional>

#include "base/Object.h"

inline namespace tessel {

/// Runs the call on the main thread once the windows that wait for a paint now are painted and on the screen, and
/// before the next input is handled, in the order of posting: for work that follows a key but need not stand between
/// the key and its picture. It is dropped if the receiver has died by then.
void PostAfterPaint(const TObject& receiver, std::function<void()> call);

}  // namespace tessel
