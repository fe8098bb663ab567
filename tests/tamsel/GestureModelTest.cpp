/*
 * Checks the gesture model by itself, with plain values and without a form or a design library:
 * collection text, names and identifiers, the exported Pascal unit, the editor's arithmetic and
 * the search for conflicts. Recorded gestures have negative identifiers and carry their own path,
 * while standard ones have positive identifiers and can be named in the text, as gidRight is. What
 * the model needs from outside is handed in: the standard gestures as a list, the identifiers in
 * use as a list that grows, and the recognizer as a function.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "tamsel/GestureModel.h"

namespace tamsel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

TEST(GestureModel, CollectionTextRoundTripsGesturesWithQuotesActionsAndNamedIdentifiers) {
    TGestureItem swipe;
    swipe.Id = -1;
    // The quote and the line break are the two things in this name that a Pascal string cannot
    // hold as they are.
    swipe.Name = "It's a\nswipe";
    swipe.Options = {"goUniDirectional"};
    swipe.Deviation = 12;
    swipe.ErrorMargin = 30;
    swipe.Points = {{0, 0}, {50, 10}, {100, 0}};
    swipe.Action = "Action1";
    // True writes the gestures in full. With false, as further down, the paths are left out.
    const auto text = GesturesToCollection({swipe}, true);
    EXPECT_EQ(GesturesFromCollection(text, {}), TGestureItems{swipe});

    // A control's gestures name theirs only; the design library writes standard identifiers by name.
    const std::vector<TGesture> standard{{.Id = 2, .Ident = "gidRight", .Name = "Right"}};
    // The first item has no name of its own: gidRight is looked up in the standard list, which
    // gives identifier 2 and the name Right. The action of the second lies on another form and
    // keeps its dotted name.
    const auto touch = GesturesFromCollection("<\n  item\n    GestureID = gidRight\n  end\n  item\n    Action = Form2.Zed"
                                              "\n    GestureID = -1\n    Name = 'Swipe'\n  end>",
                                              standard);
    ASSERT_EQ(touch.size(), 2u);
    EXPECT_EQ(touch[0].Id, 2);
    EXPECT_EQ(touch[0].Name, "Right");
    EXPECT_EQ(touch[1].Action, "Form2.Zed");
    EXPECT_THAT(GesturesToCollection(touch, false), Not(HasSubstr("Path")));
    // Character codes stand for characters, as in a form file, and a string may go on over lines.
    const auto named = GesturesFromCollection("<item Name = 'Caf'#233 +\n 'ina' end>", {});
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].Name, "Caf\u00e9ina");
    // Text without the angle brackets is refused, and so is an identifier that the standard list
    // does not know. Neither yields a partial list.
    EXPECT_THROW(GesturesFromCollection("item end", {}), Exception);
    EXPECT_THROW(GesturesFromCollection("<item GestureID = gidNowhere end>", standard), Exception);
}

TEST(GestureModel, NewGesturesGetTheFirstFreeNamesAndRecordedIdentifiers) {
    TGestureItems gestures;
    for (int i = 0; i < 3; ++i) {
        TGestureItem item;
        // Identifier and name are chosen before the item joins the list, so each round sees just
        // the earlier ones and the identifiers run -1, -2, -3.
        item.Id = UniqueGestureId(gestures);
        item.Name = UniqueGestureName("Untitled", gestures);
        gestures.push_back(item);
    }
    EXPECT_EQ(gestures[0].Name, "Untitled");
    EXPECT_EQ(gestures[1].Name, "Untitled1");
    EXPECT_EQ(gestures[2].Name, "Untitled2");
    EXPECT_EQ(gestures[2].Id, -3);
    // Without its first gesture the list holds -2 and -3. The next identifier is the free -1, not
    // -4.
    gestures.erase(gestures.begin());
    EXPECT_EQ(UniqueGestureId(gestures), -1);
}

TEST(GestureModel, IdentifiersOfExportedGesturesAreLettersAndLaterDigitsMadeUnique) {
    TStrings used;
    const struct {
        const char* Text;
        const char* Identifier;
    } cases[] = {
        {"2 Finger Tap!", "FingerTap"}, {"2 Finger Tap!", "FingerTap1"}, {"!!!", "Untitled"},
        {"fingertap", "fingertap2"},    {"Zig 2 Zag", "Zig2Zag"},        {"my_gestures", "mygestures"},
    };
    // The order of the cases matters, because each identifier handed out joins the used ones. "2
    // Finger Tap!" loses its leading digit, the spaces and the mark, and the second time it needs
    // a 1. "fingertap" differs from these in case alone, which Pascal ignores, so it gets a 2. In
    // "Zig 2 Zag" the digit follows a letter and stays, and "!!!" leaves nothing, so "Untitled"
    // takes its place.
    for (const auto& [text, identifier] : cases)
        EXPECT_EQ(GestureIdentifier(text, used), identifier) << text;
}

// The compiler looks a unit up by its file's name: the unit keeps that name, and a file that cannot hold a unit is
// refused rather than written with a unit nothing can use.
TEST(GestureModel, TheExportedUnitIsNamedLikeItsFileOrRefused) {
    // Case, underscores and inner dots of the file name are kept, and just the last extension is
    // cut off, in capitals or not.
    const struct {
        const char* File;
        const char* Unit;
    } named[] = {{"/home/user/my_gestures.pas", "my_gestures"}, {"MyGestures.PAS", "MyGestures"},
                 {"/p/_touch2.pas", "_touch2"},                  {"Touch.Gestures.pas", "Touch.Gestures"}};
    for (const auto& [file, unit] : named)
        EXPECT_EQ(GestureUnitName(file), unit) << file;
    // Refused are a hyphen, a leading digit, a reserved word, an empty part between dots, a letter
    // outside ASCII, a file with nothing before its extension, and the name controls.
    for (const char* file : {"my-gestures.pas", "2gestures.pas", "begin.pas", "a..b.pas", "Gesten\xc3\xbc.pas",
                             "/home/user/.pas", "controls.pas"})
        EXPECT_THROW(GestureUnitName(file), Exception) << file;
    // Writing the unit applies the same rule, so no text comes back for such a file.
    EXPECT_THROW(GestureUnitText("my gestures.pas", {}), Exception);

    // A gesture's declarations never repeat the unit's name.
    const auto text = GestureUnitText("GestureID_Tap.pas", {TGesture{.Name = "Tap"}, TGesture{.Name = "Tap"}});
    // The plain GestureID_Tap would be the unit's own name, so the first gesture already gets a 1
    // and the second, of the same name, a 2.
    EXPECT_THAT(text, HasSubstr("  GestureID_Tap1: TGestureID;\r\n  GestureID_Tap2: TGestureID;\r\n"));
    // A gesture named like the file keeps its own identifier: the unit name is no longer made unique against it.
    EXPECT_THAT(GestureUnitText("FingerTap.pas", {TGesture{.Name = "Finger Tap"}}),
                testing::AllOf(testing::StartsWith("unit FingerTap;"), HasSubstr("GestureID_FingerTap:")));
}

TEST(GestureModel, TheExportedUnitRegistersEachGestureAndQuotesItsNameSafely) {
    // The name contains quotes, a line break and words that would read as a statement if its quote
    // ended the literal. In the unit its quotes are doubled and the break is spelled #10.
    TGesture tap{.Name = "Tap';\n  DeleteFile('x');//", .Options = {"goRotate", "goUniDirectional"},
                 .Points = {{0, 0}, {10, 20}}};
    const auto text = GestureUnitText("/home/user/my_gestures.pas", {tap});
    EXPECT_THAT(text, testing::StartsWith("unit my_gestures;\r\n\r\ninterface\r\n"));
    EXPECT_THAT(text, HasSubstr("  GestureID_TapDeleteFilex: TGestureID;\r\n"));
    EXPECT_THAT(text, HasSubstr("TGesturePointArray.Create(Point(0, 0), Point(10, 20));\r\n"));
    // The options come out in a fixed order, not in the order they have in the gesture, where
    // goRotate is first.
    EXPECT_THAT(text, HasSubstr("  FGestureItem.Options := [goUniDirectional, goRotate];\r\n"));
    // The name stays one literal however it was typed or read from a file.
    EXPECT_THAT(text, HasSubstr("  FGestureItem.Name := 'Tap'';'#10'  DeleteFile(''x'');//';\r\n"));
    // Each gesture's class registers in the initialization section, so using the unit in a program
    // is enough to make its gestures known.
    EXPECT_THAT(text, HasSubstr("initialization\r\n  TTapDeleteFilexGestureItem.Register;\r\nend.\r\n"));

    // Long paths break after 25 characters, then after each further 70, and never end in a comma.
    TGesture line{.Name = "Line"};
    for (int i = 0; i < 12; ++i)
        line.Points.push_back({i * 10, 0});
    const auto points = GestureUnitText("l.pas", {line});
    // The first point with its comma and space is 13 characters long and the second 14. Together
    // they are 27, past the 25, so the first break follows the second point.
    EXPECT_THAT(points, HasSubstr("Create(Point(0, 0), Point(10, 0), \r\n    Point(20, 0), "));
    EXPECT_THAT(points, HasSubstr("Point(110, 0));"));
}

TEST(GestureModel, PascalLiteralsDoubleQuotesAndSpellControlCharacters) {
    // An empty name is still a literal, because an assignment needs something on its right side.
    EXPECT_EQ(PascalLiteral(""), "''");
    EXPECT_EQ(PascalLiteral("a'b"), "'a''b'");
    // Text of control characters alone gets no quotes. In mixed text the codes stand directly
    // against the quoted pieces, with no plus sign between them.
    EXPECT_EQ(PascalLiteral("\r\n"), "#13#10");
    EXPECT_EQ(PascalLiteral("x\ty"), "'x'#9'y'");
}

TEST(GestureModel, EditorGeometry) {
    // The result is the distance to the next multiple of 5 in the given direction: 7 - 2 = 5 and 7
    // + 3 = 10. A value already on a multiple moves a whole step, so 10 goes to 15 and -5 to -10.
    EXPECT_EQ(SnapOffset(7, -1), -2);
    EXPECT_EQ(SnapOffset(7, 1), 3);
    EXPECT_EQ(SnapOffset(10, 1), 5);
    EXPECT_EQ(SnapOffset(-3, 1), 3);
    EXPECT_EQ(SnapOffset(-5, -1), -5);

    const struct {
        int Position, ErrorMargin, Deviation;
    } sensitivities[] = {{80, 20, 20}, {100, 0, 6}, {1, 99, 46}};
    // The error margin is what the position lacks to 100, as 80 gives 20. The deviation also falls
    // as the position rises, but not in proportion: 46 at 1, 20 at 80 and 6 at 100.
    for (const auto& [position, margin, deviation] : sensitivities) {
        EXPECT_EQ(SensitivityTolerances(position).ErrorMargin, margin) << position;
        EXPECT_EQ(SensitivityTolerances(position).Deviation, deviation) << position;
    }

    // Halves go to the even neighbour, as Pascal's Round has it. std::round would make 3 of 2.5.
    EXPECT_EQ(RoundEven(2.5), 2);
    EXPECT_EQ(RoundEven(3.5), 4);
    EXPECT_EQ(SimulationStepDelay(30), 9);
    EXPECT_EQ(SimulationStepDelay(1), 200);
    // A gesture read from a file may have no points: nothing to play, and nothing to divide by.
    EXPECT_EQ(SimulationStepDelay(0), std::nullopt);

    TGesturePoints points{{10, 10}, {20, 40}, {40, 0}};
    EXPECT_EQ(InsertGesturePoint(points, 0), 0u);
    EXPECT_THAT(points, ElementsAre(TGesturePoint{0, 0}, TGesturePoint{10, 10}, TGesturePoint{20, 40},
                                    TGesturePoint{40, 0}));
    // The path is now (0, 0), (10, 10), (20, 40), (40, 0). A point inserted at index 2 lands
    // halfway between its neighbours (10, 10) and (20, 40), at (15, 25).
    EXPECT_EQ(InsertGesturePoint(points, 2), 2u);
    EXPECT_EQ(points[2], (TGesturePoint{15, 25}));
}

TEST(GestureModel, ScalingFitsTheLargerSideAndTreatsAThinGestureAsFiftyWide) {
    const auto vertical = ScaleGesture({{0, 0}, {0, 50}, {0, 100}}, 350, true, {});
    // The height decides: 350 / 100 = 3.5. The path has no width, so it is drawn down the middle,
    // at 350 / 2 = 175, and its last point lands at Y 100 * 3.5 = 350.
    EXPECT_DOUBLE_EQ(vertical.Scale, 3.5);
    EXPECT_EQ(vertical.CenterOffsetX, 175);
    EXPECT_EQ(vertical.Display.back(), (TGesturePoint{175, 350}));
    const auto flat = ScaleGesture({{0, 0}, {0, 0}}, 350, true, {});
    EXPECT_DOUBLE_EQ(flat.Scale, 7.0);  // 50 units wide and high
    // Without recalculation the offsets stay where they were.
    TGestureScaling before;
    before.CenterOffsetX = 11;
    // The first point is at zero, so what it shows is the offset alone, whatever the scale.
    EXPECT_EQ(ScaleGesture({{0, 0}, {100, 100}}, 350, false, before).Display.front(), (TGesturePoint{11, 0}));

    const TGesturePoints box{{0, 0}, {50, 50}, {100, 100}, {100, 0}};
    // The box runs from 0 to 100 both ways. Its corner at index 0 lies on the edge, while (50, 50)
    // touches no side.
    EXPECT_TRUE(IsBoundaryPoint(box, 0));
    EXPECT_FALSE(IsBoundaryPoint(box, 1));
}

TEST(GestureModel, ConflictsCompareBothWaysAndNeverTheGesturesOwnEarlierVersion) {
    const TGesture edited{.Id = -2, .Name = "Mine", .Points = {{0, 0}, {50, 0}, {100, 0}}};
    const TGesturePoints right{{0, 0}, {100, 0}}, line{{0, 0}, {100, 1}};
    std::vector<std::string> compared;
    // The recognizer, as a table: how much of a gesture a path matches.
    auto likeness = [&](const TGesturePoints& path, const TGesture& gesture) {
        // Noting whom the recognizer was asked about lets the test show that the earlier version
        // was never compared, not merely that it scored nothing.
        compared.push_back(gesture.Name);
        // The two directions differ on purpose. Right matches the edited gesture by 87.6 and the
        // reverse gives 0; Line gives 12 one way and 40.4 the other. The conflicts report 87.6 and
        // 40.4, so the larger of the two counts.
        if (path == right && gesture.Name == "Mine")
            return 87.6;
        if (path == edited.Points && gesture.Name == "Line")
            return 40.4;
        if (path == line && gesture.Name == "Mine")
            return 12.0;
        return 0.0;
    };
    const std::vector<TGesture> standard{{.Id = 2, .Name = "Right", .Points = right},
                                         {.Id = 3, .Name = "Up", .Points = {{0, 100}, {0, 0}}}};
    TGestureItems recorded(2);
    recorded[0].Id = -1, recorded[0].Name = "Line", recorded[0].Points = line;
    // The earlier version shares the identifier -2 with the edited gesture but not its name, so
    // the identifier must be what excludes it.
    recorded[1].Id = -2, recorded[1].Name = "Mine before";
    const auto conflicts = FindGestureConflicts(edited, standard, recorded, {}, likeness);
    // Up scores 0 both ways and is therefore no conflict.
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].Gesture.Name, "Right");
    EXPECT_DOUBLE_EQ(conflicts[0].Likeness, 87.6);
    EXPECT_EQ(conflicts[1].Type, TGestureType::Recorded);
    EXPECT_DOUBLE_EQ(conflicts[1].Likeness, 40.4);
    EXPECT_THAT(compared, Not(testing::Contains(HasSubstr("Mine before"))));
    EXPECT_EQ(LikenessText(87.6), "88%");
    EXPECT_EQ(ConflictWarningText(1), "1 potential conflict detected. Click here for details.");
    EXPECT_EQ(ConflictWarningText(2), "2 potential conflicts detected. Click here for details.");

    const TGesture twoPoints{.Id = -2, .Points = {{0, 0}, {100, 0}}};
    EXPECT_TRUE(FindGestureConflicts(twoPoints, standard, recorded, {}, likeness).empty());
}

}  // namespace
}  // namespace tamsel
