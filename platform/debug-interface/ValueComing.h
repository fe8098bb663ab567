#pragma once

namespace vorn {

/// What a call's header shows for an argument whose value is still being read (IVornThread::PeekCallHeader), as the
/// windows show a value that is still being evaluated.
inline constexpr char CallValueComing[] = "[Evaluating...]";

}  // namespace vorn
