#pragma once

namespace tavrin {

/// The first work at start-up: loads the user's settings and fills them from the defaults, opens AppIniFile, sets the
/// title and the environment, and shows the splash screen. A second call does nothing.
///
/// A settings file that is damaged or cannot be written is reported, and the start-up goes on.
void InitAppConfig();

}  // namespace tavrin
