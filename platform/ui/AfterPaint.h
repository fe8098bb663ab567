#pragma once

#include <functional>

#include "base/Object.h"

inline namespace tessel {

/// Runs the call on the main thread once the windows that wait for a paint now are painted and on the screen, and
/// before the next input is handled, in the order of posting: for work that follows a key but need not stand between
/// the key and its picture. It is dropped if the receiver has died by then.
void PostAfterPaint(const TObject& receiver, std::function<void()> call);

/// Fills what a window shows once the main form's first frame is on the screen: the window's frame is in that frame,
/// what it holds comes after it, one fill a turn of the event loop in the order of posting, so that the keys that come
/// meanwhile are served first. Without a main form, or once its first frame is painted or given up (the form hidden
/// first, or never exposed), the fill runs at once, behind the receiver's fills that wait. A main form that is never
/// shown fills nothing but what is asked for. It is dropped if the receiver has died by then.
void FillAfterFirstFrame(const TObject& receiver, std::function<void()> fill);

/// Runs the fills that wait for the first frame for this receiver now, for a caller that needs what they fill.
void FillNow(const TObject& receiver);

/// Whether a fill for this receiver waits for the first frame.
bool WaitsToFill(const TObject& receiver);

}  // namespace tessel
