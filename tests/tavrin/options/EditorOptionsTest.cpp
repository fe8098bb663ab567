/*
 * Checks how editor options are read and preset: tab stops parsed from text, file names matched
 * against extension lists or pattern files, and the speed settings for modes and colours. The
 * tests call free functions; only the matching test touches the disk.
 */
#include "tavrin/editor-core/options/EditorOptions.h"

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Scope.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

using qvreditu::TTabRack;

TEST(EditorOptions, ParsesTabStops) {
    // TabWidth is the last gap: 14 - 8 = 6 in the second row. A lone 8 is a width, with its stop
    // at 9. Numbers take C prefixes, so 010 is 8, and 09 is refused because 9 is no octal digit.
    // Stops must rise and be above zero.
    const std::pair<const char*, std::optional<TTabRack>> cases[] = {
        {"8", TTabRack{8, {9}}},
        {"4 8,14", TTabRack{6, {4, 8, 14}}},
        {"010/0x10", TTabRack{8, {8, 16}}},
        {"4,4", {}},
        {"8 4", {}},
        {"4x", {}},
        {"09", {}},
        {"0", {}},
        {"", {}},
        {"-4", {}},
        {"99999999999", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseTabRack(text), expected) << text;
}

TEST(EditorOptions, MatchesExtensionsAndPatternFiles) {
    EXPECT_TRUE(MatchExtensions("/a/UNIT.PAS", "spr; pas"));
    // The dot belongs to a folder, so the file has no extension, and the empty entries after "pas"
    // match nothing.
    EXPECT_FALSE(MatchExtensions("/a.pas/unit", "pas;;"));
    // The last pattern file found is kept for the session: a run of the test again has a file of its own.
    static int runs = 0;
    const std::string masks = "masks" + std::to_string(++runs) + ".txt", token = "&" + masks;
    // A miss while the file is absent is not kept: the same token matches once the file exists.
    EXPECT_FALSE(MatchExtensions("a.inc", token));
    WriteFile(fnAppDataDir() + masks, "\n.*\\.inc$\r\n");
    const TFinally removed([&masks] { DeleteFile(fnAppDataDir() + masks); });
    EXPECT_TRUE(MatchExtensions("a.inc", token));
    EXPECT_FALSE(MatchExtensions("a.incx", token));
}

TEST(EditorOptions, SpeedSettingsHaveTheirStoredModes) {
    EXPECT_EQ(GetEdSpeedSettingRecord(esInvalid).EdModes.Bits(), 0x00100583u);
    EXPECT_EQ(GetEdSpeedSettingRecord(esClassic).EdModes.Bits(), 0x00100383u);
    EXPECT_EQ(GetEdSpeedSettingRecord(esBRIEF).EdModes.Bits(), 0x001200A3u);
}

TEST(EditorOptions, EverySchemeIsLegibleAndElementsMapBack) {
    for (const auto scheme : {csDefault, csClassic, csTwilight, csOcean, csVisualStudio}) {
        const TSyntaxAttributes colors = GetColorSpeedSettingRecord(scheme);
        for (const TColorElement& element : ColorElements()) {
            const TSyntaxAttribute& attribute = colors[element.Attribute];
            EXPECT_NE(attribute.Foreground(), attribute.Background()) << scheme << element.Name;
            // Addresses are compared, so an attribute must lead back to the very element that
            // names it, and no two elements may share one.
            EXPECT_EQ(&ColorElements()[AttributeToElement(element.Attribute)], &element);
        }
    }
    EXPECT_EQ(GetColorSpeedSettingRecord(csInvalid)[aiComment],
              (TSyntaxAttribute{TFontStyle::Italic, 0xC0C0C0, 0x800000}));
}

}  // namespace
}  // namespace tavrin
