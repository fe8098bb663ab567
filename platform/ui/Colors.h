#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline namespace tessel {

/// A colour as settings and interfaces hold it: $00BBGGRR, or $FF0000nn for a colour of the desktop's palette.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;
inline constexpr TColor clWindow = 0xFF000005, clWindowText = 0xFF000008, clHighlight = 0xFF00000D,
                        clHighlightText = 0xFF00000E, clBtnFace = 0xFF00000F, clBtnShadow = 0xFF000010,
                        clGrayText = 0xFF000011, clBtnText = 0xFF000012, clBtnHighlight = 0xFF000014,
                        clInfoText = 0xFF000017, clInfoBk = 0xFF000018, clHotLight = 0xFF00001A;
inline constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

/// Reads a name such as "clRed", or a number.
std::optional<TColor> TryStringToColor(std::string_view text);
/// The colour's name if it has one, else "$00BBGGRR".
std::string ColorToString(TColor color);

}  // namespace tessel
