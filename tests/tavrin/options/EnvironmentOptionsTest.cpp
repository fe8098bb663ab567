/*
 * Checks the shared environment options through their whole life: reading stored values,
 * announcing changes, replacing unusable fonts, choosing source options by file name and storing
 * all of it for the next session. EnvironmentOptions() hands every test the same process-wide
 * object, so TFreshOptions drops it before and after each test that changes it. Restart drops it
 * in the middle of a test to stand for a new session. Changes reach listeners by group, either at
 * once or when SendModified is called, and the editor font follows the same path.
 */
#include "tavrin/editor-core/options/EnvironmentOptions.h"

#include <gmock/gmock.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>

#include "base/Settings.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using namespace qvreditu;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::ThrowsMessage;

/// Each test starts from the stored defaults, and its options and the handlers it adds go with it.
struct TFreshOptions {
    // Settings is a member and so is built before this body runs: the options are dropped with the
    // user's settings already set aside.
    TFreshOptions() { DoneEnvironmentOptions(); }
    // The body runs before Settings is destroyed, so the options go while the test's own settings
    // are still in place.
    ~TFreshOptions() { DoneEnvironmentOptions(); }
    TScopedUserSettings Settings;
};

// GoogleTest builds a new fixture for each TEST_F, so Fresh encloses the whole test body.
struct SourceOptions : testing::Test {
    TFreshOptions Fresh;
};

// Use only the returned reference afterwards. One taken before the call, to the options or to
// their font, belongs to the session that has ended.
TEnvironmentOptions& Restart() {
    DoneEnvironmentOptions();
    return EnvironmentOptions();
}

TEST(EnvironmentOptions, TellTheEmbeddedDesignerSwitchedWhileItDiffersFromTheOneThisSessionStartedWith) {
    const TFreshOptions fresh;
    auto& options = EnvironmentOptions();
    std::vector<bool> told;
    options.EvEmbeddedDesignerSwitched.Add([&](bool embedded) { told.push_back(embedded); });
    const bool started = options.EmbeddedDesigner.Value();
    options.EmbeddedDesigner.Set(!started);
    options.EmbeddedDesigner.Set(started);
    // Two changes, one call: leaving the value that the session started with is told, returning to
    // it is not.
    EXPECT_THAT(told, ElementsAre(!started));
}

TEST(EnvironmentOptions, AnnouncesByGroupAtOnceOrWhenEditingEnds) {
    const TFreshOptions fresh;
    auto& options = EnvironmentOptions();
    // Sends whatever is still pending before the handlers are added, so that the log holds only
    // what this test causes.
    options.SendModified();
    TStrings log;
    options.EvEditorOptionsChanged.Add([&] { log.push_back("editor"); });
    options.EvKeyBindingChanged.Add([&] { log.push_back("keys"); });
    options.EvMiscOptionsChanged.Add([&] { log.push_back("misc"); });
    options.EvTypeLibOptionsChanged.Add([&] { log.push_back("typelib"); });

    options.MakeComponent.Set(false);
    options.ScopeSort.Set(false);
    options.SetEditorSpeedSetting(esBRIEF);
    // Outside editing the changes are announced without a call to SendModified. The exchange also
    // empties the log for the second half.
    EXPECT_THAT(std::exchange(log, {}), ElementsAre("misc", "keys", "editor"));
    EXPECT_FALSE(options.GetIsModified());
    options.MoveToOption(PascalSourceOptionID);
    // The speed setting reaches the source options too: Pascal now has the tab width and modes
    // that go with esBRIEF.
    EXPECT_EQ(options.GetTabRack().TabWidth, 3);
    EXPECT_TRUE(options.GetEditorModes().HasAll({TEdMode::KeepTrailingBlanks, TEdMode::SyntaxHighlight}));

    // From here on changes are collected until SendModified.
    options.Editing = true;
    options.RightMargin.Set(100);
    options.GutterWidth.Set(30);
    options.EditorEmulation.Set("Other");
    EXPECT_TRUE(log.empty());
    options.SendModified();
    // Three changes give two entries: a group is announced once however many of its options
    // changed. The margin was set first and yet "keys" leads, so the order of the groups does not
    // follow the order of the changes.
    EXPECT_THAT(log, ElementsAre("keys", "editor"));
}

TEST(EnvironmentOptions, AFreshHomeHasAnInstalledEditorFontAndAStoredMissingOneIsReplaced) {
    const TFreshOptions fresh;
    NeedApplication();
    // What plug-ins and stored settings see before any editor has made the font.
    EXPECT_EQ(EnvironmentOptions().EditorFont.Value(), "DejaVu Sans Mono");
    EXPECT_EQ(EnvironmentOptions().GetEdFont().Name(), "DejaVu Sans Mono");

    // Written past the options object, straight into the settings, so only a restart can pick it
    // up.
    UserSettings().Write(EnvironmentOptions().EditorOptions.KeyPath(), "Editor Font",
                         TSettingValue::String("Courier New"));
    auto& options = Restart();
    // The stored name stands until the font is asked for; GetEdFont then finds a replacement and
    // puts its name into EditorFont, as the last check shows.
    EXPECT_EQ(options.EditorFont.Value(), "Courier New");
    const TEditorFont& font = options.GetEdFont();
    EXPECT_GE(IndexText(font.Name(), FixedPitchFonts()), 0) << font.Name();
    // QFontInfo gives the family that Qt really uses. Were the name an alias or not installed, the
    // two would differ.
    EXPECT_EQ(FromQt(QFontInfo(font.FontRecord().Font({})).family()), font.Name());
    EXPECT_EQ(options.EditorFont.Value(), font.Name());
}

TEST(EnvironmentOptions, AStoredAliasOfAFontIsReplacedByAnInstalledFamily) {
    const TFreshOptions fresh;
    NeedApplication();
    UserSettings().Write(EnvironmentOptions().EditorOptions.KeyPath(), "Editor Font",
                         TSettingValue::String("monospace"));
    const TEditorFont& font = Restart().GetEdFont();
    // The alias would draw well enough, but it is not in the list of fixed pitch families, so a
    // real family name must take its place.
    EXPECT_NE(font.Name(), "monospace");
    EXPECT_GE(IndexText(font.Name(), FixedPitchFonts()), 0) << font.Name();
}

/// The cell holds every style that the colour table draws in, and a style that it does not use is still that style.
TEST(EditorFonts, TheCellHoldsTheStylesThatTheColourTableUses) {
    NeedApplication();
    TSyntaxAttributes attributes = GetColorSpeedSettingRecord(csDefault);
    const TFontStyles boldItalic{TFontStyle::Bold, TFontStyle::Italic};
    // The first pass leaves the colours as preset; the second has comments drawn in bold italic,
    // which the cell must then hold as well.
    for (const bool usesBoldItalic : {false, true}) {
        SCOPED_TRACE(usesBoldItalic);
        if (usesBoldItalic)
            attributes[aiComment].Modifier = boldItalic;
        const TEdFontRecord record = CreateFonts(attributes, "DejaVu Sans Mono", 14);
        // Holds in both passes: a style that the table does not use may not fall back to a plainer
        // font.
        EXPECT_TRUE(record.Font(boldItalic).bold() && record.Font(boldItalic).italic());
        for (const TFontStyles styles :
             {TFontStyles{}, TFontStyles{TFontStyle::Bold}, TFontStyles{TFontStyle::Italic}}) {
            const QFontMetricsF metrics(record.Font(styles));
            EXPECT_GE(record.AttrCharHeight, std::ceil(metrics.height()));
            // The height is rounded up, but the width only to the nearest pixel: an advance of 8.4
            // asks for a cell of 8, one of 8.6 for 9.
            EXPECT_GE(record.AttrCharWidth, qRound(metrics.horizontalAdvance('M')));
        }
        // In the first pass nothing is drawn in this style, so the cell is free to be lower than
        // it.
        if (usesBoldItalic)
            EXPECT_GE(record.AttrCharHeight, std::ceil(QFontMetricsF(record.Font(boldItalic)).height()));
    }
}

TEST(EnvironmentOptions, TheFontFollowsAcceptedChangesAndColoursRevert) {
    const TFreshOptions fresh;
    NeedApplication();
    auto& options = EnvironmentOptions();
    options.EditorFont.Set("No Such Font");
    TEditorFont& font = options.GetEdFont();
    EXPECT_TRUE(QFontInfo(font.FontRecord().Font({})).fixedPitch());
    EXPECT_EQ(options.EditorFont.Value(), font.Name());
    const int height = font.FontRecord().AttrCharHeight;
    int changes = 0;
    // Added after GetEdFont has made the font, so that replacing the missing one is not counted.
    font.EvChange.Add([&] { ++changes; });

    options.FontSize.Set(20);
    options.SetColorAttributes(GetColorSpeedSettingRecord(csTwilight));
    // The font waits for SendModified even though Editing is not set, and then takes the size and
    // the colours as one change.
    EXPECT_EQ(changes, 0);
    options.SendModified();
    EXPECT_EQ(changes, 1);
    EXPECT_GT(font.FontRecord().AttrCharHeight, height);
    EXPECT_EQ(options.GetEdColors(), GetColorSpeedSettingRecord(csTwilight));

    // Sending a change does not store it: loading again brings back the size and colours from
    // before, and the same font object follows.
    options.LoadOptions();
    EXPECT_EQ(font.Size(), 10);
    EXPECT_EQ(options.GetEdColors(), GetColorSpeedSettingRecord(csDefault));
    options.SetColorAttributes(GetColorSpeedSettingRecord(csOcean));
    // Colours that no LoadOptions takes back last into the next session.
    EXPECT_EQ(Restart().GetEdColors(), GetColorSpeedSettingRecord(csOcean));
}

TEST(EnvironmentOptions, UpgradesOldSettings) {
    const TFreshOptions fresh;
    // The old form of the setting is a number; after the restart it is read as the name of a speed
    // setting.
    UserSettings().Write(EnvironmentOptions().EditorOptions.KeyPath(), "Editor SpeedSetting",
                         TSettingValue::Integer(0x82));
    EnvironmentOptions().AdvancedSearch = asFileMask;
    EXPECT_EQ(Restart().EditorSpeedSetting.Value(), "Quorvel.Brief");
    EXPECT_EQ(EnvironmentOptions().AdvancedSearch, asFileMask);
}

TEST_F(SourceOptions, AreChosenByFileName) {
    auto& options = EnvironmentOptions();
    options.AddCodeInsightLanguage("Quorvel.EditOptions.SQL");
    options.AddCodeInsightLanguage(PascalSourceOptionID);
    const int make = options.AddEditorSourceOption("Make");
    // An entry can be a whole file name: "/a/makefile" below has no extension and is found by it,
    // whatever the letter case.
    options.FileExtensions.SetValueAt(make, "mk;Makefile");
    options.SourceOptionName.SetValueAt(make, "Make");
    const struct {
        const char *File, *Option;
        int Insight;
    } cases[] = {
        {"/a/Unit1.PAS", "Pascal", 1}, {"b.sql", "SQL", 0},      {"HIGHLITE.PAS", "Pascal", 0}, {"b.pas", "Pascal", 1},
        {"/a/makefile", "Make", 1},    {"README", "Default", 1}, {"a.zzz", "Default", 1},       {"", "Default", 1},
    };
    // The rows run in order on one options object, each starting from where the row before left
    // it. HIGHLITE.PAS gets the Pascal options, but not the insight index 1 that other Pascal
    // files get.
    for (const auto& [file, option, insight] : cases) {
        options.MoveToOptionsForFileType(file);
        EXPECT_EQ(options.SourceOptionName.Value(), option) << file;
        EXPECT_EQ(options.CodeInsight.KeyIndex(), insight) << file;
    }
    options.MoveToOptionsForFileType("a.zzz");
    options.FileExtensions.SetValueAt(make, "zzz");
    // The same name was looked up just before and gave Default, so an earlier answer must not
    // outlive a change of the extensions.
    options.MoveToOptionsForFileType("a.zzz");
    EXPECT_EQ(options.SourceOptionName.Value(), "Make");
}

TEST_F(SourceOptions, RefuseWhatWouldBreakThem) {
    auto& options = EnvironmentOptions();
    options.MoveToOption("Quorvel.EditOptions.SQL");
    // One taken extension refuses the whole value: ddl is free, yet the list is still "sql" at the
    // end.
    EXPECT_THAT([&] { options.FileExtensions.Set("ddl;PAS"); },
                ThrowsMessage<EOptionError>("Ambiguous file extension - pas already exists in the group Pascal"));
    EXPECT_THROW(options.FileExtensions.Set(" "), EOptionError);
    // The user is told why, and the value stays.
    NeedApplication();
    std::string told;
    // Has to be set up before the change, because the message appears while Set is still running.
    AnswerNextMessage("OKButton", &told);
    // The second stop lies before the first. The exception is EAbort, since the message has
    // already told the user the reason.
    EXPECT_THROW(options.TabStops.Set("8 4"), EAbort);
    EXPECT_EQ(told, "Invalid tab stop");
    EXPECT_THROW(options.DeleteEditorSourceOption(0), EOptionError);
    EXPECT_THROW(options.AddEditorSourceOption("../x"), EOptionError);
    EXPECT_EQ(options.FileExtensions.Value(), "sql");
    EXPECT_EQ(options.GetTabRack().TabWidth, 2);
}

TEST_F(SourceOptions, SurviveARestartWithTheirPairs) {
    auto& options = EnvironmentOptions();
    options.DeleteEditorSourceOption(12);
    EXPECT_EQ(options.EditorSourceOptions.KeyIndex(), 0);
    options.LoadPairTable(options.AddEditorSourceOption("Mine"), {"2,1,2,<%,%>", "0,0,1,`,`"});

    auto& again = Restart();
    // One option was deleted and one added, so the count is back at 13. The deleted one must not
    // return with the built-in defaults.
    EXPECT_EQ(again.EditorSourceOptions.SubKeyCount(), 13);
    EXPECT_EQ(again.GetExtensionsForTypeID("Quorvel.EditOptions.PHP"), "");
    again.MoveToOption("mine");
    // Two-character marks fill all four characters, '<' '%' and '%' '>'. Single ones take the
    // first and last place and leave 0 in the two between.
    EXPECT_THAT(again.GetPairTable(),
                ElementsAre(TPairDesc{2, true, true, '<', '%', '%', '>'}, TPairDesc{0, false, false, '`', 0, 0, '`'}));
    again.MoveToOption(PascalSourceOptionID);
    EXPECT_THAT(again.GetPairTable(), ElementsAreArray(PairTableP()));
}

}  // namespace
}  // namespace tavrin
