/*
 * Tests what the design library answers about touch gestures: recognising a drawn path,
 * normalising one, writing and reading gesture files, and keeping gestures in a form. Drawn paths
 * are made from stored ones by enlarging and shifting them, so that a match has to rest on the
 * shape. An id tells the kind of result: standard gestures have 1 to 34, recorded ones here are
 * negative, and 0 means that nothing matched.
 */
#include "tests/design-runtime/Fixture.h"

namespace design {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::ThrowsMessage;

/// The path as the mouse draws it: larger, elsewhere, with a point every few pixels.
std::vector<TGesturePoint> Scaled(const std::vector<TGesturePoint>& points, int factor, int dx, int dy) {
    // Puts seven points between each two corners, so n points become 8 * (n - 1) + 1. With factor
    // 3, dx 40 and dy 25, the line from 0,0 to 100,0 runs from 40,25 to 340,25, and its first step
    // lies at 40 + 300 * 1 / 8 = 77, as the division drops the fraction. An empty path gives an
    // empty one.
    std::vector<TGesturePoint> result;
    for (size_t i = 0; i < points.size(); ++i) {
        const TGesturePoint to{points[i].X * factor + dx, points[i].Y * factor + dy};
        if (i > 0) {
            // A copy, not a reference: the push_back calls below may move the vector's memory.
            const TGesturePoint from = result.back();
            for (int step = 1; step < 8; ++step)
                result.push_back({from.X + (to.X - from.X) * step / 8, from.Y + (to.Y - from.Y) * step / 8});
        }
        result.push_back(to);
    }
    return result;
}

TEST_F(DesignLibraryTest, ListsTheStandardGesturesAndRecognisesThemAsTheRunTimeDoes) {
    const auto& library = Runtime.Library();
    const auto standard = library.StandardGestures();
    ASSERT_EQ(standard.size(), 34u);
    EXPECT_EQ(standard.front().Id, 1);
    EXPECT_EQ(standard.front().Ident, "gidLeft");
    EXPECT_EQ(standard.front().Name, "Left");
    EXPECT_EQ(standard.back().Id, 34);
    for (const auto& gesture : standard) {
        SCOPED_TRACE(gesture.Name);
        EXPECT_GE(gesture.Points.size(), 2u);
        // Drawn three times as large, somewhere on the screen: the same gesture, wholly.
        const auto match = library.RecognizeGesture(Scaled(gesture.Points, 3, 40, 25), {}, true);
        EXPECT_EQ(match.Id, gesture.Id);
        EXPECT_EQ(match.Name, gesture.Name);
        EXPECT_GT(match.Likeness, 95.0);

        // A shaky hand: still the gesture, by less.
        auto shaky = Scaled(gesture.Points, 3, 40, 25);
        // Shifts every point by 9 each way, with different rhythms for X and Y: the first four
        // move by 9,9, then -9,-9, then 9,-9, then -9,9. The error so changes direction along the
        // path and does not merely move it as a whole.
        for (size_t i = 0; i < shaky.size(); ++i) {
            shaky[i].X += (i % 2 == 0 ? 9 : -9);
            shaky[i].Y += (i % 3 == 0 ? 9 : -9);
        }
        const auto noisy = library.RecognizeGesture(shaky, {}, true);
        EXPECT_EQ(noisy.Id, gesture.Id);
        EXPECT_LT(noisy.Likeness, match.Likeness);
        EXPECT_GT(noisy.Likeness, 80.0);
    }
}

TEST_F(DesignLibraryTest, RecognisesRecordedGesturesOnlyAmongThoseGiven) {
    const auto& library = Runtime.Library();
    const std::vector<TGesturePoint> drawn{{10, 10}, {60, 90}, {110, 12}, {160, 88}};
    TGesture recorded{.Id = -1, .Name = "Zed", .Points = library.NormalizeGesture(drawn)};
    // The least X and the least Y, both 10, are at the first point, which so becomes 0,0. The last
    // point has the greatest X, 160, which becomes 100; its Y of 88 is not the greatest, so only
    // its X is checked.
    EXPECT_EQ(recorded.Points.front(), (TGesturePoint{0, 0}));
    EXPECT_EQ(recorded.Points.back().X, 100);

    // With false only the recorded gestures given are candidates; with true the standard ones join
    // them.
    const auto alone = library.RecognizeGesture(Scaled(drawn, 2, 5, 5), {recorded}, false);
    EXPECT_EQ(alone.Id, -1);
    EXPECT_EQ(alone.Name, "Zed");
    // A click, or a stroke too short to be one, is no gesture.
    EXPECT_EQ(library.RecognizeGesture({{5, 5}, {8, 6}, {9, 9}}, {recorded}, true).Id, 0);
    // An upward stroke is none of the recorded ones.
    EXPECT_EQ(library.RecognizeGesture({{50, 200}, {50, 120}, {50, 40}}, {recorded}, false).Id, 0);
    EXPECT_THAT([&] { library.NormalizeGesture({}); }, Not(testing::Throws<EDesignError>()));
}

TEST_F(DesignLibraryTest, WritesAndReadsGestureFiles) {
    const auto& library = Runtime.Library();
    const std::vector<TGesture> gestures{
        {.Id = -1, .Name = "It's \"quoted\"", .Options = {"goUniDirectional", "goRotate"}, .Deviation = 12,
         .ErrorMargin = 30, .Points = {{0, 0}, {50, 100}, {100, 0}}},
        {.Id = -2, .Name = "Zwei Grüße", .Points = {{0, 100}, {100, 100}}},
        // Ten bytes of name: its length is a line end in the file, which the request carries as it stands.
        {.Id = -3, .Name = "TenLetters", .Points = {{0, 0}, {100, 100}}}};
    const std::string file = library.WriteGestureFile(gestures);
    // The collection value marker opens the file: no header before it.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], '\x0E');
    auto read = library.ReadGestureFile(file);
    ASSERT_EQ(read.size(), 3u);
    // The gestures written set no Ident, so whatever the reader puts there is cleared, and the
    // comparison covers the remaining fields.
    for (auto& gesture : read)
        gesture.Ident.clear();
    EXPECT_EQ(read, gestures);

    EXPECT_THAT([&] { library.ReadGestureFile("TPF0junk"); }, ThrowsMessage<EDesignError>(HasSubstr("no gestures")));
    // Half a file still starts with the right marker, so the error has to come from reading on
    // until the data runs out.
    EXPECT_THAT([&] { library.ReadGestureFile(file.substr(0, file.size() / 2)); }, testing::Throws<EDesignError>());
    EXPECT_THAT([&] { library.RecognizeGesture({{0, 0}, {1, 1}}, {{.Id = -1, .Options = {"goSideways"}}}, false); },
                ThrowsMessage<EDesignError>(HasSubstr("goSideways")));
}

TEST_F(DesignLibraryTest, TheLibraryItselfAnswersOnlyTheRequestsItKnows) {
    const auto& library = Runtime.Library();
    EXPECT_THAT([&] { library.Request("GestureSideways"); },
                ThrowsMessage<EDesignError>(HasSubstr("no request 'GestureSideways'")));
    EXPECT_THAT([&] { library.Request(""); }, ThrowsMessage<EDesignError>(HasSubstr("no request")));
    EXPECT_THAT(library.KeyboardLayouts(), testing::Contains("Standard"));
}

TEST_F(DesignLibraryTest, AGestureManagersGesturesAndAControlsTouchAreEditedAndStoredWithTheForm) {
    const auto& library = Runtime.Library();
    const THandle form = library.CreateRoot("TForm", "TForm1", &Host);
    const THandle manager = library.CreateComponent(form, "TGestureManager");
    const THandle button = library.CreateComponent(form, "TButton");
    // Gets the name Action1, by which the button's gestures refer to it below, so it has to exist
    // before they are set.
    library.CreateComponent(form, "TAction");
    library.SetCollection(manager, "Gestures", "<item\n Name = 'Zed'\n GestureID = -1\n Path = '0,0 100,0 0,100 100,100'\n end>");
    library.SetProperty(button, "Touch.GestureManager", "GestureManager1");
    library.SetCollection(button, "Touch.Gestures",
                        "<item\n Name = 'Zed'\n GestureID = -1\n Action = Action1\n end\n item\n GestureID = gidCheck\n end>");
    // An item's action is a component of the form, named in the collection's text as in the form file.
    EXPECT_THAT([&] { library.SetCollection(button, "Touch.Gestures", "<item\n GestureID = -1\n Action = Nowhere\n end>"); },
                ThrowsMessage<EDesignError>(HasSubstr("Nowhere")));
    EXPECT_THAT([&] { library.SetCollection(button, "Touch.Gestures", "<item\n GestureID = -1\n Action = Button1\n end>"); },
                ThrowsMessage<EDesignError>(HasSubstr("TBasicAction")));

    // The copy is made in the same library with handles of its own, so its manager and button are
    // found by their names; a handle of 0 means that none was found.
    const THandle copy = library.Load("TForm", library.Save(form), &Host);
    THandle copiedManager = 0, copiedButton = 0;
    for (const auto& component : library.ListComponents(copy)) {
        if (component.Name == "GestureManager1")
            copiedManager = component.Handle;
        if (component.Name == "Button1")
            copiedButton = component.Handle;
    }
    ASSERT_NE(copiedManager, 0u);
    EXPECT_THAT(library.GetProperty(copiedManager, "Gestures"), HasSubstr("Path = '0,0 100,0 0,100 100,100'"));
    EXPECT_EQ(library.GetProperty(copiedButton, "Touch.GestureManager"), "GestureManager1");
    // A control's gestures name the gesture; the path stays with the manager.
    const std::string touch = library.GetProperty(copiedButton, "Touch.Gestures");
    EXPECT_THAT(touch, HasSubstr("GestureID = gidCheck"));
    EXPECT_THAT(touch, HasSubstr("GestureID = -1"));
    EXPECT_THAT(touch, HasSubstr("Action = Action1"));
    EXPECT_THAT(touch, Not(HasSubstr("Path")));
    EXPECT_THAT([&] { library.SetCollection(manager, "Gestures", "<item\n Path = '1,2 x'\n end>"); },
                ThrowsMessage<EDesignError>(HasSubstr("1,2 x")));
    // Text that is no collection never reaches the library, and the library reads no collection's text.
    EXPECT_THAT([&] { library.SetCollection(manager, "Gestures", "<item Name = end>"); },
                ThrowsMessage<EDesignError>(HasSubstr("Gestures")));
    EXPECT_THAT([&] { library.SetCollection(manager, "Gestures", "'Zed'"); },
                ThrowsMessage<EDesignError>(HasSubstr("no collection")));
    EXPECT_THAT([&] { library.SetProperty(manager, "Gestures", "<item\n Name = 'Other'\n end>"); },
                ThrowsMessage<EDesignError>(HasSubstr("form stream")));
    // None of the four texts refused just before replaced the collection: the gesture set at the
    // start is still there.
    EXPECT_THAT(library.GetProperty(manager, "Gestures"), HasSubstr("Zed"));
}

}  // namespace
}  // namespace design
