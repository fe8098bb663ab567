#pragma once

#include <string>

#include "plugin-api/PaletteAPI.h"

namespace tavrin {

/// What every colour scheme shares: its name and id, the default options (a plain window background, no gradient,
/// no bold or bordered captions) and the default button colours.
class TBasePaletteColorScheme : public virtual IOTAPaletteColorScheme {
public:
    TBasePaletteColorScheme(std::string name, std::string idString);

    TOTAPaletteButtonColors GetButtonColors() override;
    std::string GetIDString() override { return FIDString; }
    std::string GetName() override { return FName; }
    TOTAPaletteOptions GetOptions() override;

private:
    std::string FName;
    std::string FIDString;
};

/// The colour lightened (positive steps) or darkened (negative) by that many steps of luminance on a scale of 0 to
/// 240. A colour of the desktop's palette is taken as the desktop shows it now.
TColor GetHighLightColor(TColor color, int luminance = 19);
TColor GetShadowColor(TColor color, int luminance = -50);

/// Hue, luminance and saturation, each on a scale of 0 to 240.
struct THLS {
    int Hue = 0;
    int Luminance = 0;
    int Saturation = 0;
};
THLS ColorToHLS(TColor color);
TColor ColorHLSToRGB(const THLS& hls);

/// Registers the built-in schemes with the palette services, the first of them the one a new user starts with.
void RegisterBuiltInColorSchemes(IOTAPaletteServices& services);

}  // namespace tavrin
