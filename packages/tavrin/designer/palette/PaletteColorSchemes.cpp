/*
 * Supplies the palette's built-in colour schemes and the colour arithmetic behind them. A scheme
 * is a small object that answers with category colours by index, button colours and options, and
 * falls back on the base class for what it does not override. To lighten or darken, a desktop
 * colour is first resolved to plain RGB, turned into hue, luminance and saturation, shifted in
 * luminance and turned back. Schemes hold no changing state, so they can be asked in any order;
 * only their registration order matters.
 */
#include "tavrin/designer/palette/PaletteColorSchemes.h"

#include <algorithm>
#include <array>

#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int HLSMax = 240;
constexpr int RGBMax = 255;

// Red sits in the lowest byte and blue in the third, so 0xE8BBA2 is red 0xA2, green 0xBB, blue
// 0xE8.
int Red(TColor color) { return color & 0xFF; }
int Green(TColor color) { return (color >> 8) & 0xFF; }
int Blue(TColor color) { return (color >> 16) & 0xFF; }
TColor RGB(int red, int green, int blue) {
    return static_cast<TColor>(std::clamp(red, 0, 255) | std::clamp(green, 0, 255) << 8 |
                               std::clamp(blue, 0, 255) << 16);
}

/// A colour of the desktop's palette as the desktop shows it now; a fixed colour as it is.
TColor ToRGB(TColor color) {
    // A non-zero top byte means the low bytes are not red, green and blue, so the colour must be
    // resolved before any arithmetic on its parts.
    if ((color & 0xFF000000) == 0)
        return color;
    return FromQColor(ToQColor(color)) & 0xFFFFFF;
}

// One colour part for a hue: it climbs from n1 over hues 0 to 40, stays at n2 up to 120, falls
// until 160 and then rests at n1. With n1 = 0 and n2 = 240, hue 20 gives (240 * 20 + 20) / 40 =
// 120. The caller shifts a hue by 80 at most, so wrapping once is enough.
int HueToRGB(int n1, int n2, int hue) {
    if (hue < 0)
        hue += HLSMax;
    if (hue > HLSMax)
        hue -= HLSMax;
    if (hue < HLSMax / 6)
        return n1 + ((n2 - n1) * hue + HLSMax / 12) / (HLSMax / 6);
    if (hue < HLSMax / 2)
        return n2;
    if (hue < HLSMax * 2 / 3)
        return n1 + ((n2 - n1) * (HLSMax * 2 / 3 - hue) + HLSMax / 12) / (HLSMax / 6);
    return n1;
}

TColor ChangeLuminance(TColor color, int steps) {
    THLS hls = ColorToHLS(ToRGB(color));
    // A grey of 240 has luminance 226: 15 steps up stop at 240, which is white, and 25 steps down
    // give 201, a grey of 213.
    hls.Luminance = std::clamp(hls.Luminance + steps, 0, HLSMax);
    return ColorHLSToRGB(hls);
}

// Differs from the base class's default buttons in the first colour only, so a change to the other
// two has to be made in both places.
constexpr TOTAPaletteButtonColors PlainButtons{clNone, 0xEFBEC6, 0xEFD3C6};

/// A scheme of one category colour set for every category.
class TSingleColorScheme : public TBasePaletteColorScheme {
public:
    TSingleColorScheme(std::string name, std::string id, TOTAPaletteColorItem color)
        : TBasePaletteColorScheme(std::move(name), std::move(id)), FColor(color) {}
    TOTAPaletteColorItem GetColor(int) override { return FColor; }
    int GetCount() override { return 1; }

private:
    TOTAPaletteColorItem FColor;
};

/// As above, with buttons of no colour of their own.
class TPlainButtonsColorScheme : public TSingleColorScheme {
public:
    using TSingleColorScheme::TSingleColorScheme;
    TOTAPaletteButtonColors GetButtonColors() override { return PlainButtons; }
};

class TGrayColorScheme : public TPlainButtonsColorScheme {
public:
    TGrayColorScheme()
        : TPlainButtonsColorScheme("Gray Color Scheme", "GrayColorScheme", {clBtnFace, clWindow, clWindowText}) {}
};

class TBluePaletteColorScheme : public TPlainButtonsColorScheme {
public:
    TBluePaletteColorScheme()
        : TPlainButtonsColorScheme("Blue Color Scheme", "BlueColorScheme", {0xFFFFFF, 0xE8BBA2, clWindowText}) {}
};

class TLtGrayPaletteColorScheme : public TSingleColorScheme {
public:
    TLtGrayPaletteColorScheme()
        : TSingleColorScheme("Light Gray Color Scheme", "LightGrayColorScheme", {0xE7E7E7, clWindow, clWindowText}) {}
};

class TPurplePaletteColorScheme : public TPlainButtonsColorScheme {
public:
    TPurplePaletteColorScheme()
        : TPlainButtonsColorScheme("Purple Color Scheme", "PurpleColorScheme", {0xEBB8C5, 0xFAF4FF, 0x800080}) {}
};

class TModernColorScheme : public TBasePaletteColorScheme {
public:
    TModernColorScheme() : TBasePaletteColorScheme("Modern Color Scheme", "ModernColorScheme") {}
    // Worked out on each call, so the shade follows a change of the desktop's colours.
    TOTAPaletteColorItem GetColor(int) override { return {GetShadowColor(clBtnFace, -25), clBtnFace, clBtnText}; }
    int GetCount() override { return 1; }
    TOTAPaletteButtonColors GetButtonColors() override { return PlainButtons; }
    TOTAPaletteOptions GetOptions() override { return {clBtnFace, 0xF2F8F9, true, true, true, 1, 0}; }
};

/// Ten light colours, one for each category in turn.
class TRainbowColorScheme : public TBasePaletteColorScheme {
public:
    TRainbowColorScheme() : TRainbowColorScheme("Rainbow Color Scheme", "DefaultColorScheme") {}
    TOTAPaletteColorItem GetColor(int index) override {
        static constexpr std::array<TColor, 10> Starts{clRed,  clBlue,    clPurple, clWhite, clGreen,
                                                       clMaroon, clFuchsia, clNavy,   clOlive, clTeal};
        // The clamp keeps at() from throwing: an index below 0 takes the first colour, one above 9
        // the last.
        THLS hls = ColorToHLS(Starts.at(std::clamp(index, 0, 9)));
        // Only the hue and saturation of the start colour survive: red 255, 0, 0 becomes 255, 202,
        // 202. White has no saturation and comes out as a grey of 228.
        hls.Luminance = 215;
        return {ColorHLSToRGB(hls), clWindow, clWindowText};
    }
    int GetCount() override { return 10; }

protected:
    TRainbowColorScheme(std::string name, std::string id) : TBasePaletteColorScheme(std::move(name), std::move(id)) {}
};

class TTransRainbowPaletteColorScheme : public TRainbowColorScheme {
public:
    TTransRainbowPaletteColorScheme()
        : TRainbowColorScheme("Transparent Rainbow Color Scheme", "TransRainbowColorScheme") {}
    TOTAPaletteButtonColors GetButtonColors() override { return PlainButtons; }
};

class TGrayPaletteColorScheme : public TBasePaletteColorScheme {
public:
    // It shares the plain gray scheme's id, so a look-up by id finds the plain one first.
    TGrayPaletteColorScheme() : TBasePaletteColorScheme("Gray Gradient Color Scheme", "GrayColorScheme") {}
    TOTAPaletteColorItem GetColor(int index) override {
        static constexpr std::array<TColor, 6> Grays{0xE7E7E7, 0xDADADA, 0xCFCFCF, 0xC0C0C0, 0xCFCFCF, 0xDADADA};
        return {Grays.at(std::clamp(index, 0, 5)), 0xFFFFFF, clWindowText};
    }
    int GetCount() override { return 6; }
};

class TVSPaletteColorScheme : public TSingleColorScheme {
public:
    TVSPaletteColorScheme()
        : TSingleColorScheme("Visual Studio Color Scheme", "VisualStudioScheme",
                             {clBtnFace, clBtnFace, clWindowText}) {}
    TOTAPaletteButtonColors GetButtonColors() override { return {clNone, clBtnHighlight, clBtnFace}; }
};

}  // namespace

TBasePaletteColorScheme::TBasePaletteColorScheme(std::string name, std::string idString)
    : FName(std::move(name)), FIDString(std::move(idString)) {}

TOTAPaletteButtonColors TBasePaletteColorScheme::GetButtonColors() {
    return {GetHighLightColor(clBtnFace, 15), 0xEFBEC6, 0xEFD3C6};
}

TOTAPaletteOptions TBasePaletteColorScheme::GetOptions() { return {}; }

TColor GetHighLightColor(TColor color, int luminance) { return ChangeLuminance(color, luminance); }
TColor GetShadowColor(TColor color, int luminance) { return ChangeLuminance(color, luminance); }

// Takes plain RGB only; a desktop colour has to pass through ToRGB first. Red 255, 0, 0 gives
// luminance 61455 / 510 = 120, saturation 240 and hue 0; pure green lies at hue 80 and pure blue
// at 160.
THLS ColorToHLS(TColor color) {
    const int red = Red(color), green = Green(color), blue = Blue(color);
    const int most = std::max({red, green, blue}), least = std::min({red, green, blue});
    THLS hls;
    hls.Luminance = ((most + least) * HLSMax + RGBMax) / (2 * RGBMax);
    if (most == least) {
        hls.Hue = HLSMax * 2 / 3;  // no hue: that of blue, by convention
        return hls;
    }
    const int range = most - least;
    // Neither divisor can be zero: most and least differ here, so their sum lies between 1 and
    // 509. Half the divisor is added to round.
    hls.Saturation = hls.Luminance <= HLSMax / 2
                         ? (range * HLSMax + (most + least) / 2) / (most + least)
                         : (range * HLSMax + (2 * RGBMax - most - least) / 2) / (2 * RGBMax - most - least);
    auto delta = [&](int part) { return ((most - part) * (HLSMax / 6) + range / 2) / range; };
    if (red == most)
        hls.Hue = delta(blue) - delta(green);
    else if (green == most)
        hls.Hue = HLSMax / 3 + delta(red) - delta(blue);
    else
        hls.Hue = HLSMax * 2 / 3 + delta(green) - delta(red);
    // Happens only when red is the strongest part: magenta 255, 0, 255 gives 0 - 40, which wraps
    // to 200.
    if (hls.Hue < 0)
        hls.Hue += HLSMax;
    if (hls.Hue > HLSMax)
        hls.Hue -= HLSMax;
    return hls;
}

TColor ColorHLSToRGB(const THLS& hls) {
    if (hls.Saturation == 0) {
        const int gray = hls.Luminance * RGBMax / HLSMax;
        return RGB(gray, gray, gray);
    }
    const int high = hls.Luminance <= HLSMax / 2
                         ? (hls.Luminance * (HLSMax + hls.Saturation) + HLSMax / 2) / HLSMax
                         : hls.Luminance + hls.Saturation - (hls.Luminance * hls.Saturation + HLSMax / 2) / HLSMax;
    const int low = 2 * hls.Luminance - high;
    // Red, green and blue read the same curve, each 80 steps of hue from the next.
    auto part = [&](int hue) { return (HueToRGB(low, high, hue) * RGBMax + HLSMax / 2) / HLSMax; };
    return RGB(part(hls.Hue + HLSMax / 3), part(hls.Hue), part(hls.Hue - HLSMax / 3));
}

// The order counts beyond the first entry: the plain gray scheme must precede the gradient one,
// which has the same id. The returned indexes are dropped, so nothing here can unregister a
// built-in scheme later.
void RegisterBuiltInColorSchemes(IOTAPaletteServices& services) {
    services.RegisterColorScheme(New<TModernColorScheme>());
    services.RegisterColorScheme(New<TTransRainbowPaletteColorScheme>());
    services.RegisterColorScheme(New<TRainbowColorScheme>());
    services.RegisterColorScheme(New<TGrayColorScheme>());
    services.RegisterColorScheme(New<TBluePaletteColorScheme>());
    services.RegisterColorScheme(New<TGrayPaletteColorScheme>());
    services.RegisterColorScheme(New<TLtGrayPaletteColorScheme>());
    services.RegisterColorScheme(New<TPurplePaletteColorScheme>());
    services.RegisterColorScheme(New<TVSPaletteColorScheme>());
}

}  // namespace tavrin
