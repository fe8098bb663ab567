#pragma once

#include <QPixmap>

/// The product's own pictures and notices, for the splash screen and the about box.
namespace tavrin {

inline constexpr char ProductIconName[] = "lintera";
inline constexpr char CopyrightNotice[] = "Copyright © 2026 Olvanta. All rights reserved.";

QPixmap DefaultSplashPicture();
QPixmap DefaultBannerPicture();

}  // namespace tavrin
