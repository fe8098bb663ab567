#pragma once

#include <QRect>
#include <optional>
#include <string_view>

inline namespace tessel {

class TCustomIniFile;

/// The sections "DockHosts" and "DockSite0" onwards: the hosts with more than one form. A form that floats alone is
/// stored in its own section. Loading empties the hosts that exist, and skips what it cannot use.
void SaveDockHosts(TCustomIniFile& desktop);
void LoadDockHosts(const TCustomIniFile& desktop);

/// "Left", "Top", "Width" and "Height", as percentages of the screen if "PercentageSizes" is on: read, of the screen
/// that shows the window they open from. What is read lies on a screen; nothing is when there is no size.
void WriteWindowBounds(TCustomIniFile& ini, std::string_view section, const QRect& bounds);
std::optional<QRect> ReadWindowBounds(const TCustomIniFile& ini, std::string_view section);

}  // namespace tessel
