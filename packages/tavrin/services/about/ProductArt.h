#pragma once

#include <QPixmap>
#include <string_view>

/// The product's own pictures and notices, for the splash screen and the about box.
namespace tavrin {

inline constexpr char ProductIconName[] = "lintera";
inline constexpr char CopyrightNotice[] = "Copyright © 2026 Olvanta. All rights reserved.";

QPixmap DefaultSplashPicture();
/// The default splash picture as drawn before, from a file: drawing it waits on the icon and the fonts, reading it
/// does not. A file drawn for another version, scale or font, or a damaged one, is drawn again and replaced when the
/// application is next idle.
QPixmap KeptSplashPicture(std::string_view fileName);
QPixmap DefaultBannerPicture();

}  // namespace tavrin
