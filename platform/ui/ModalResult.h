#pragma once

#include "base/FlagSet.h"

inline namespace tessel {

/// How a dialog ended, and the standard button that ends it so. Help is a button only.
enum class TModalResult { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll, Close, Help };
using TButtons = TFlagSet<TModalResult>;

inline constexpr TModalResult Ok = TModalResult::Ok, Cancel = TModalResult::Cancel, Help = TModalResult::Help,
                              Yes = TModalResult::Yes, No = TModalResult::No, YesToAll = TModalResult::YesToAll,
                              NoToAll = TModalResult::NoToAll;

constexpr TButtons operator|(TModalResult a, TModalResult b) {
    return {a, b};
}

}  // namespace tessel
