/*
 * Turns colours into the text that settings hold and back again. One constant table of names and
 * values serves both directions: reading looks a name up in a hash map built from the table and
 * falls back to parsing a number, while writing searches the table by value and falls back to
 * hexadecimal. A colour added to the table is therefore known to both at once.
 */
#include "ui/Colors.h"

#include "base/Text.h"
#include "base/TextHash.h"

inline namespace tessel {
namespace {

// Values here are distinct, so a named colour written out and read back is the same colour. If two
// names shared a value, both would be read, but only the earlier would be written. A constant
// declared in the header but not listed here is written as a number, and its name is not found.
constexpr std::pair<std::string_view, TColor> ColorNames[] = {{"clBlack", clBlack},
                                                              {"clMaroon", clMaroon},
                                                              {"clGreen", clGreen},
                                                              {"clOlive", clOlive},
                                                              {"clNavy", clNavy},
                                                              {"clPurple", clPurple},
                                                              {"clTeal", clTeal},
                                                              {"clGray", clGray},
                                                              {"clSilver", clSilver},
                                                              {"clRed", clRed},
                                                              {"clLime", clLime},
                                                              {"clYellow", clYellow},
                                                              {"clBlue", clBlue},
                                                              {"clFuchsia", clFuchsia},
                                                              {"clAqua", clAqua},
                                                              {"clWhite", clWhite},
                                                              {"clMoneyGreen", clMoneyGreen},
                                                              {"clSkyBlue", clSkyBlue},
                                                              {"clCream", clCream},
                                                              {"clMedGray", clMedGray},
                                                              {"clWindow", clWindow},
                                                              {"clWindowText", clWindowText},
                                                              {"clHighlight", clHighlight},
                                                              {"clHighlightText", clHighlightText},
                                                              {"clBtnFace", clBtnFace},
                                                              {"clBtnShadow", clBtnShadow},
                                                              {"clGrayText", clGrayText},
                                                              {"clBtnText", clBtnText},
                                                              {"clBtnHighlight", clBtnHighlight},
                                                              {"clInfoText", clInfoText},
                                                              {"clInfoBk", clInfoBk},
                                                              {"clHotLight", clHotLight},
                                                              {"clNone", clNone},
                                                              {"clDefault", clDefault}};

}  // namespace

// The map is filled from the table on the first call and kept for later ones, so each further name
// costs one hash look-up instead of a pass over the table.
std::optional<TColor> TryStringToColor(std::string_view text) {
    // The settings give a colour by its name thousands of times as the IDE starts.
    static const TTextHashMap<TColor> byName(std::begin(ColorNames), std::end(ColorNames));
    // A miss is not yet a failure, since the text may still be a number.
    if (const auto found = byName.find(text); found != byName.end())
        return found->second;
    return TryStrToInt(text);
}

// Compares the whole 32-bit value, palette marker included: 0xFF000005 gives "clWindow", but
// 0x00000005 matches no entry and gives "$00000005".
std::string ColorToString(TColor color) {
    for (const auto& [name, named] : ColorNames)
        if (named == color)
            return std::string(name);
    // Eight digits keep the leading zeros: blue 0x12, green 0x34 and red 0x56 give "$00123456".
    return "$" + IntToHex(color, 8);
}

}  // namespace tessel
