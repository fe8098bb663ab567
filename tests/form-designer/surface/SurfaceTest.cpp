/*
 * Drives a form designer's surface with synthetic Qt mouse, key, drag-and-drop and menu events and
 * checks what reaches a fake designer: selection, property writes, created components and edit
 * actions. Most tests use a fixture that builds a small form, offers a fake palette as the global
 * IDE services and creates the surface on first use. Events go to the surface's overlay widget, so
 * points are overlay coordinates, with the form's corner at 0, 0. Other tests call the layout,
 * guideline, grid and icon geometry directly, without a surface. Values changed behind the
 * designer's back need designer->Changed() before the surface is used again.
 */
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Scope.h"
#include "form-designer/surface/DesignSurface.h"
#include "plugin-api/DesignEditors.h"
#include "tests/support/Gui.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/DesignRegistries.h"

using namespace design;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

/// A palette item that makes components of one class through the designer, and remembers where.
class TFakeTool : public IOTABasePaletteItem, public IInternalPaletteItem {
public:
    explicit TFakeTool(std::string className) : FClass(std::move(className)) {}
    bool GetCanDelete() override { return false; }
    std::string GetHelpName() override { return {}; }
    std::string GetHintText() override { return {}; }
    std::string GetIDString() override { return FClass; }
    std::string GetName() override { return FClass; }
    bool GetVisible() override { return true; }
    void SetHelpName(const std::string&) override {}
    void SetName(const std::string&) override {}
    void SetVisible(bool) override {}
    void SetHintText(const std::string&) override {}
    void Execute() override {}
    void Delete() override {}
    Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent,
                                          const TRect& rect) override {
        // Parent and Rect keep the arguments of the latest call as the surface passed them, so a
        // test can tell a plain click, which gives a rectangle without size, from a dragged
        // rectangle.
        Parent = parent;
        Rect = rect;
        // An empty rectangle is replaced by one of 75 x 25 at the same corner for the component
        // alone; Rect above still holds the zero size that the tests compare.
        return designer->CreateComponent(FClass, parent, rect.Empty() ? TRect{rect.Left, rect.Top, 75, 25} : rect);
    }

    Ref<IDesignComponent> Parent;
    TRect Rect;

private:
    std::string FClass;
};

/// The palette's selected tool and drag acceptors, as the surface sees them through the IDE's services.
class TFakePalette : public IQuorvelIDEServices, public IOTAPaletteServices, public IComponentIconPainter {
public:
    Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
    void SetSelectedTool(const Ref<IOTABasePaletteItem>& tool) override { Tool = tool; }
    Ref<IOTAPaletteGroup> GetBaseGroup() override { return nullptr; }
    Ref<IOTABasePaletteItem> GetSelectedTool() override { return Tool; }
    int AddNotifier(const Ref<IOTANotifier>&) override { return 0; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void ItemAdded(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override {}
    void ItemRemoved(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override {}
    void Modified() override {}
    // The returned index is the acceptor's place in the vector and serves as its registration
    // handle.
    int RegisterDragAcceptor(const Ref<IOTAPaletteDragAcceptor>& acceptor) override {
        Acceptors.push_back(acceptor);
        return static_cast<int>(Acceptors.size()) - 1;
    }
    // The slot is emptied rather than erased, so indexes handed out earlier still point at their
    // own acceptors. A list read after this can therefore hold null entries and keeps its length.
    void UnRegisterDragAcceptor(int index) override { Acceptors[index] = nullptr; }
    std::vector<Ref<IOTAPaletteDragAcceptor>> GetDragAcceptors() override { return Acceptors; }
    int RegisterColorScheme(const Ref<IOTAPaletteColorScheme>&) override { return 0; }
    void UnRegisterColorScheme(int) override {}
    std::vector<Ref<IOTAPaletteColorScheme>> GetColorSchemes() override { return {}; }
    void RemoveNotifier(int) override {}
    void AddPaletteState(const std::string&) override {}
    void RemovePaletteState(const std::string&) override {}
    void AddPaletteDesignerState(const std::string&) override {}
    bool ContainsPaletteState(const std::string&) override { return false; }
    std::string GetPaletteState() override { return {}; }

    // Interfaces that this class does not implement itself are looked for in the inspector first
    // and then in the options; the first that answers ends the query. This is how the surface
    // reaches both objects through the one services pointer.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Inspector) || query.Ask(Options); }
    bool PaintComponentIcon(QPainter& painter, std::string_view className, int x, int y, int size) override {
        // An empty function counts as having no icon, so tests that set no PaintIcon get false
        // here instead of an exception from calling an empty std::function.
        return PaintIcon && PaintIcon(painter, className, x, y, size);
    }

    Ref<IOTABasePaletteItem> Tool;
    /// The palette's icons of the classes; none until a test gives them.
    std::function<bool(QPainter&, std::string_view className, int x, int y, int size)> PaintIcon;
    // Grows with each registration. Tests expect exactly one entry once the surface exists and
    // take it from index 0.
    std::vector<Ref<IOTAPaletteDragAcceptor>> Acceptors;
    /// What the Object Inspector shows: the designer's selection.
    Ref<fake::inspector::TServices> Inspector = New<fake::inspector::TServices>();
    /// What the form designer offers of the environment options.
    Ref<TSurfaceOptions> Options = New<TSurfaceOptions>();
};


/// Form1 (400 x 300) holds Button1, Panel1 and the non-visual Timer1; Panel1 holds Button2.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because no QWidget may be made before there is a QApplication.
        NeedApplication();
        // The grid of 8 is behind most expected numbers below: a dragged edge goes to the nearest
        // multiple of 8, so 23 becomes 24 and 17 becomes 16.
        palette->Options->SetGrid({.X = 8, .Y = 8, .Snap = true, .Show = true});
        designer->NotifySelection = designer->SelectCreated = true;
        designer->DeleteRemoves = false;
        // The order of these calls gives the components their indexes, 0 for the form to 4 for the
        // timer, and some tests rely on them. Places are relative to the parent, so Button2 at 8,
        // 8 on Panel1 at 100, 100 lies at 108, 108 on the form.
        form = designer->Add("Form1", "TForm", nullptr, {0, 0, 400, 300});
        button1 = designer->Add("Button1", "TButton", form, {10, 10, 75, 25});
        panel1 = designer->Add("Panel1", "TPanel", form, {100, 100, 200, 150});
        button2 = designer->Add("Button2", "TButton", panel1, {8, 8, 75, 25});
        timer1 = designer->Add("Timer1", "TTimer", form, {320, 16, 0, 0}, false);
        QuorvelIDEServices = palette;
    }
    void TearDown() override {
        // The surface goes while the services are still set, so its destructor runs with the same
        // palette and options that it worked with.
        surface.reset();
        QuorvelIDEServices = nullptr;
    }

    // Makes the surface on the first call and returns the same one afterwards. Tests can thus add
    // components or set options before it exists. At 500 x 400 it leaves a margin beyond the 400 x
    // 300 form.
    TDesignSurface& Surface() {
        if (!surface) {
            surface = std::make_unique<TDesignSurface>(designer);
            surface->resize(500, 400);
            surface->show();
        }
        return *surface;
    }
    // Sends one event straight to the overlay, without the window system, so that it is handled
    // before the call returns. For a hover, pass Qt::NoButton as the button.
    void Mouse(QEvent::Type type, QPoint point, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton) {
        QWidget* overlay = Surface().Overlay();
        // Follows Qt's rules for the two button fields: a release no longer counts the released
        // button among those held, and a move names no button as its cause but still reports the
        // held one. With these mixed up, a drag would look like a hover.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, point, overlay->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, modifiers);
        QApplication::sendEvent(overlay, &event);
    }
    void Click(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
        Mouse(QEvent::MouseButtonPress, point, modifiers);
        Mouse(QEvent::MouseButtonRelease, point, modifiers);
    }
    // Goes by way of the midpoint, so the surface sees two moves between press and release. A test
    // that must look at the state in the middle of a drag sends the events one by one with Mouse
    // instead.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        Mouse(QEvent::MouseButtonPress, from, modifiers);
        Mouse(QEvent::MouseMove, (from + to) / 2, modifiers);
        Mouse(QEvent::MouseMove, to, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, modifiers);
    }
    // QTest::keyClick offers the key as a shortcut before it delivers the press, so the shortcuts
    // of the window around the surface compete for it as they do for a real key.
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Surface().Overlay(), static_cast<Qt::Key>(key), modifiers); }
    /// A window around the surface, which has the focus and goes with the window; the window's own action has the key
    /// for its shortcut, and counts how often it ran.
    struct TShortcutWindow {
        TShortcutWindow(SurfaceTest& test, Qt::Key key) : Test(test) {
            auto* action = new QAction(&Window);
            action->setShortcut(key);
            Window.addAction(action);
            QObject::connect(action, &QAction::triggered, [this] { ++Runs; });
            // From here the window is the surface's Qt parent and will delete it, while the
            // fixture's unique_ptr still points to it. The destructor below settles that double
            // ownership.
            test.Surface().setParent(&Window);
            Window.show();
            test.Surface().Overlay()->setFocus();
        }
        // Gives up the fixture's pointer without deleting. The Window member is destroyed right
        // after this body and deletes the surface as its child; without the release, TearDown
        // would delete it a second time. A later call of Surface() would make a new one.
        ~TShortcutWindow() { std::ignore = Test.surface.release(); }

        SurfaceTest& Test;
        QWidget Window;
        int Runs = 0;
    };

    Ref<fake::TDesigner> designer = New<fake::TDesigner>();
    Ref<TFakePalette> palette = New<TFakePalette>();
    Ref<fake::TComponent> form, button1, panel1, button2, timer1;
    // Declared last, so it would be destroyed before the designer and palette that it uses, even
    // without the reset in TearDown.
    std::unique_ptr<TDesignSurface> surface;
};

// Turns the index of a hit into a name for comparison. A negative index, which stands for nothing
// found, gives the empty string that the tables use for points beyond the form.
std::string NameAt(const TSurfaceLayout& layout, int index) {
    return index < 0 ? "" : layout.Items()[index].Component->GetName();
}

TEST_F(SurfaceTest, FindsTheComponentUnderAPointByGeometry) {
    // Made after the button that lies on it: its place must still come first.
    auto panel2 = designer->Add("Panel2", "TPanel", form, {0, 200, 90, 90});
    auto button3 = designer->Add("Button3", "TButton", panel2, {5, 5, 40, 20});
    // SetUp added five components, so Panel2 and Button3 are at 5 and 6. The swap lists the child
    // before its parent, and Build has to place the button correctly all the same: 0 + 5 and 200 +
    // 5 make it start at 5, 205, under the point 10, 210.
    std::swap(designer->Components[5], designer->Components[6]);
    TSurfaceLayout layout;
    layout.Build(*designer);

    const struct { TPoint point; std::string hit, container; } cases[] = {
        {{20, 20}, "Button1", "Form1"},
        {{112, 112}, "Button2", "Panel1"},  // inside the panel's client area
        {{150, 200}, "Panel1", "Panel1"},
        {{50, 150}, "Form1", "Form1"},
        {{330, 30}, "Timer1", "Form1"},  // non-visual, a box at its place
        {{10, 210}, "Button3", "Panel2"},
        {{450, 20}, "", ""},  // beyond the form
    };
    for (const auto& [point, hit, container] : cases) {
        EXPECT_EQ(NameAt(layout, layout.HitTest(point)), hit) << point.X << "," << point.Y;
        EXPECT_EQ(NameAt(layout, layout.ContainerAt(point)), container) << point.X << "," << point.Y;
    }
}

// Panel3 at 100, 60 on Panel1 covers 200 to 280 across and 160 to 220 down on the form, so 220,
// 170 lies on both panels. When Panel1 itself moves, it and what it holds must be passed over, or
// it could become its own descendant's child.
TEST_F(SurfaceTest, ControlsLetGoOverAContainerGoOntoItButNeverOntoThemselves) {
    auto panel3 = designer->Add("Panel3", "TPanel", panel1, {100, 60, 80, 60});
    TSurfaceLayout layout;
    layout.Build(*designer);
    const struct { Ref<fake::TComponent> moving; TPoint point; std::string container; } cases[] = {
        {button1, {150, 150}, "Panel1"},
        {button1, {220, 170}, "Panel3"},  // the deepest
        {panel1, {150, 150}, "Form1"},    // where it lay itself
        {panel1, {220, 170}, "Form1"},    // on a panel that lies on it
        {button2, {50, 250}, "Form1"},
        {button1, {450, 20}, ""},  // beyond the form
    };
    for (const auto& [moving, point, container] : cases) {
        const int index = layout.IndexOf(moving);
        // DropContainerAt takes a list of moving items, here a span over the single index. A
        // control found at the point but contained in a moving one is no valid target either.
        EXPECT_EQ(NameAt(layout, layout.DropContainerAt(point, std::span(&index, 1))), container)
            << moving->GetName() << " at " << point.X << "," << point.Y;
    }
}

TEST(SurfaceLayoutOfAModule, ARootWithoutASizeIsAsLargeAsItsComponentsNeedAndNoSmallerThanAnEmptyForm) {
    // With Left at 16 the minimum width can decide, with 600 the component's own reach may; the
    // maximum in the check covers both, whatever the minimum is.
    for (const int left : {16, 600}) {
        const auto designer = New<fake::TDesigner>();
        designer->AddRoot("DataModule1", "TDataModule");
        const auto dataSet = designer->Add("Table1", "TTable", designer->RootComponent, {left, 400, 0, 0}, false);
        TSurfaceLayout layout;
        layout.Build(*designer);
        const TRect root = layout.Items()[0].Bounds, box = layout.Find(dataSet)->Bounds;
        EXPECT_GE(root.Width, std::max(MinimumRootWidth, box.Left + box.Width)) << left;
        EXPECT_GE(root.Height, box.Top + box.Height) << left;
        // The root is item 0 and the table item 1, so a point two pixels inside the box must hit
        // the component rather than the root around it.
        EXPECT_EQ(layout.HitTest({box.Left + 2, box.Top + 2}), 1) << left;
    }
}

TEST_F(SurfaceTest, AClickTakesTheControlThatLiesOnTopAsItsWidgetsAreStacked) {
    // Covers 0 to 60 in both directions and Button1 starts at 10, 10, so the click at 20, 20 lies
    // on both and the stacking alone decides.
    auto cover = designer->Add("Cover", "TPanel", form, {0, 0, 60, 60});  // made last, so first on top
    QWidget host;
    auto* below = new QWidget(&host);
    // Qt puts a later sibling on top of an earlier one, so this widget starts above the other
    // without a call of raise().
    auto* above = new QWidget(&host);
    cover->Widget = below;
    button1->Widget = above;  // brought to front
    Click({20, 20});
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Button1"));
    below->raise();  // and the panel back above it
    // Raising a widget changes no component property. The call tells the surface that its layout
    // is out of date, so that the next click sees the new stacking.
    designer->Changed();
    Click({20, 20});
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Cover"));
}

TEST_F(SurfaceTest, NonVisualComponentsWithoutAPlaceShowApartFromControlsAndEachOtherInsideTheForm) {
    palette->Options->SetShowsCaptions(false);
    // At the form's corner is where a component lands that was never given one; one whose place cannot be read at
    // all shows the same way but stays put.
    std::vector<Ref<fake::TComponent>> unplaced;
    for (int index = 1; index <= 6; ++index)
        unplaced.push_back(designer->Add("ImageList" + std::to_string(index), "TImageList", form, {}, false));
    // ImageList6 loses its stored values, so its place cannot be read; the other five have a
    // readable place of 0, 0. Both kinds are laid out, but they differ below when dragged.
    unplaced.back()->Values.clear();
    // The items of a menu are no boxes of their own.
    const auto menu = designer->Add("MainMenu1", "TMainMenu", form, {}, false);
    designer->Add("FileItem", "TMenuItem", menu, {}, false);
    const TSurfaceLayout& layout = Surface().Layout();
    EXPECT_TRUE(layout.Find(menu));
    EXPECT_FALSE(layout.Find(designer->Component("FileItem")));
    std::vector<TRect> footprints{NonVisualFootprint({320, 16})};  // Timer1 keeps its own place
    for (const auto& each : unplaced) {
        const TRect box = layout.Find(each)->Bounds;
        const TRect footprint = NonVisualFootprint({box.Left, box.Top});
        // Checks the first and the last pixel, hence the - 1. The height is the footprint's and
        // the width the box's own.
        EXPECT_TRUE(Contains(layout.Root().Bounds, {box.Left, box.Top}) &&
                    Contains(layout.Root().Bounds, {box.Left + box.Width - 1, footprint.Top + footprint.Height - 1}))
            << each->Name << " inside the form";
        for (const auto& control : {button1, panel1})
            EXPECT_FALSE(Intersects(footprint, layout.Find(control)->Bounds)) << each->Name << " on " << control->Name;
        for (const TRect& other : footprints)
            EXPECT_FALSE(Intersects(footprint, other)) << each->Name << " on another box or its name";
        // Each footprint joins the list after its own checks, so every later box is compared with
        // Timer1 and with all boxes before it, and none with itself.
        footprints.push_back(footprint);
    }
    EXPECT_EQ(layout.Find(timer1)->Bounds.Left, 320);

    // A copy, since the drag below is measured from where the box was shown before it. Grabbed 4
    // pixels inside and pulled 36 both ways, then pushed with an arrow key, the component must get
    // no write and the designer no modification.
    const TRect fixed = layout.Find(unplaced.back())->Bounds;
    designer->SelectComponent(unplaced.back());
    Drag({fixed.Left + 4, fixed.Top + 4}, {fixed.Left + 40, fixed.Top + 40});
    Key(Qt::Key_Right);
    EXPECT_THAT(unplaced.back()->Writes, IsEmpty());
    EXPECT_EQ(designer->ModifiedCount, 0);

    // Moved, it takes the place it was moved to, both halves of it, though only one changed.
    const TRect first = Surface().Layout().Find(unplaced.front())->Bounds;
    designer->SelectComponent(unplaced.front());
    // The drag is purely vertical, by 48 pixels or six grid steps. Left must be written too: its
    // stored value is still 0 while the box is shown elsewhere, and writing Top alone would make
    // it jump sideways.
    Drag({first.Left + 4, first.Top + 4}, {first.Left + 4, first.Top + 4 + 48});
    EXPECT_EQ(unplaced.front()->Int("Left"), first.Left);
    EXPECT_EQ(unplaced.front()->Int("Top"), first.Top + 48);
    EXPECT_EQ(designer->ModifiedCount, 1);
}

TEST_F(SurfaceTest, NonVisualComponentsMoveWithTheMouseAndTheArrowsAndNeverLieOnEachOther) {
    palette->Options->SetShowsCaptions(false);
    auto list = designer->Add("ImageList1", "TImageList", form, {320, 120}, false);
    designer->SelectComponent(timer1);
    // The box starts at 320, 16 and is pulled by 24 and 56, which gives 344 and 72. Both are
    // multiples of 8, so the grid changes nothing.
    Drag({330, 26}, {330 + 24, 26 + 56});
    EXPECT_EQ(timer1->Int("Left"), 344);
    EXPECT_EQ(timer1->Int("Top"), 72);
    timer1->Writes.clear();

    // Dropped on the other box, it lies beside it.
    Drag({350, 78}, {330, 122});
    const TRect moved = NonVisualFootprint({timer1->Int("Left"), timer1->Int("Top")});
    EXPECT_FALSE(Intersects(moved, NonVisualFootprint({320, 120})));
    EXPECT_LE(std::abs(moved.Left - 320) + std::abs(moved.Top - 120), 2 * NonVisualSize) << "and near the drop";

    // In each row the timer starts at 200, 10 and the image list at 172, 10. Ctrl adds a whole
    // grid step to the present value and does not round it: 10 becomes 18, not 16. A step to the
    // left would bring the timer to 199 and onto the list's box, so it stays at 200.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::string property;
        int expected;
    } moves[] = {
        {Qt::Key_Right, {}, "Left", 201},
        {Qt::Key_Down, Qt::ControlModifier, "Top", 18},  // by the grid
        {Qt::Key_Right, Qt::ShiftModifier, "Left", 200},  // a box has no size to change
        {Qt::Key_Left, {}, "Left", 200},  // it would lie on the image list
    };
    for (const auto& [key, modifiers, property, expected] : moves) {
        // Every row starts from fresh values, written past the designer; Changed() then makes the
        // surface read them before the key arrives. Without it the key would act on the layout of
        // the row before.
        timer1->Values = {{"Left", "200"}, {"Top", "10"}};
        list->Values = {{"Left", "172"}, {"Top", "10"}};
        designer->Changed();
        designer->SelectComponent(timer1);
        Key(key, modifiers);
        EXPECT_EQ(timer1->Int(property), expected) << property;
    }

    // Two that a paste left on one place show side by side.
    list->Values = {{"Left", "200"}, {"Top", "10"}};
    designer->Changed();
    const TRect a = Surface().Layout().Find(timer1)->Bounds, b = Surface().Layout().Find(list)->Bounds;
    EXPECT_FALSE(Intersects(NonVisualFootprint({a.Left, a.Top}), NonVisualFootprint({b.Left, b.Top})));
}

TEST_F(SurfaceTest, TheNamesUnderTheBoxesAreNeverWrittenOverEachOther) {
    auto first = designer->Add("ConnectionToTheCustomerDatabase", "TDatabase", form, {}, false);
    auto second = designer->Add("ConnectionToTheOrdersDatabase", "TDatabase", form, {}, false);
    const QFontMetrics metrics = Surface().Overlay()->fontMetrics();
    const TRect a = Surface().Layout().Find(first)->Bounds, b = Surface().Layout().Find(second)->Bounds;
    // Names are centred under their boxes, so the room they need is measured between box centres:
    // two names of 200 and 160 pixels, for instance, need centres 180 apart, half of each. Boxes
    // in different rows pass, since their names are at different heights.
    const int apart = std::abs((a.Left + a.Width / 2) - (b.Left + b.Width / 2));
    const int wide = (metrics.horizontalAdvance("ConnectionToTheCustomerDatabase") +
                      metrics.horizontalAdvance("ConnectionToTheOrdersDatabase")) / 2;
    EXPECT_TRUE(a.Top != b.Top || apart >= wide) << apart << " apart, names " << wide << " wide";
}

TEST(SurfaceGuidelines, AnEdgeNearAnEdgeOfAControlBesideItTakesThatEdge) {
    const auto designer = New<fake::TDesigner>();
    const auto form = designer->Add("Form1", "TForm", nullptr, {0, 0, 400, 300});
    designer->Add("Button1", "TButton", form, {10, 10, 75, 25});
    const auto panel = designer->Add("Panel1", "TPanel", form, {100, 100, 200, 150});
    designer->Add("Button2", "TButton", panel, {8, 8, 75, 25});
    TSurfaceLayout layout;
    layout.Build(*designer);
    // x and y are the shifts that bring an edge onto a neighbour's edge, empty where none is in
    // reach. A line holds whether it is vertical, its position, and its two ends. An offset of 4
    // is still taken, while in the third row the right edge, 90 against 85, is not. In the last
    // row the left edge takes the panel's right one, and the horizontal line ends at 330, the
    // right edge after the shift: 304 - 4 + 30.
    const struct {
        TRect moved;
        std::optional<int> x, y;
        std::vector<TGuideline> lines;
    } cases[] = {
        {{103, 40, 75, 25}, -3, std::nullopt, {{true, 100, 40, 250}}},  // left to left
        {{14, 60, 80, 25}, -4, std::nullopt, {{true, 10, 10, 85}}},      // within reach, just
        {{0, 12, 90, 20}, std::nullopt, -2, {{false, 10, 0, 90}}},       // top to top
        {{320, 250 - 22, 40, 20}, std::nullopt, 2, {{false, 250, 100, 360}}},  // bottom to bottom
        {{40, 200, 30, 30}, std::nullopt, std::nullopt, {}},             // nothing near
        {{304, 104, 30, 30}, -4, -4, {{true, 300, 100, 250}, {false, 100, 100, 330}}},
    };
    for (const auto& [moved, x, y, lines] : cases) {
        const TGuided guided = Guide(layout, 0, moved, {});
        EXPECT_EQ(guided.ShiftX, x) << moved.Left << "," << moved.Top;
        EXPECT_EQ(guided.ShiftY, y) << moved.Left << "," << moved.Top;
        EXPECT_EQ(guided.Lines, lines) << moved.Left << "," << moved.Top;
    }
    // What moves with it gives no edges.
    EXPECT_EQ(Guide(layout, 0, {103, 40, 75, 25}, std::vector<int>{2}).ShiftX, std::nullopt);
}

TEST_F(SurfaceTest, WithGuidelinesADraggedControlTakesTheEdgeBesideItAndShowsTheLine) {
    const auto lineShown = [&] {
        const QColor line = Surface().Overlay()->palette().color(QPalette::Highlight);
        // The pixel lies in the gap between the dragged button, which ends at 64 + 25 = 89, and
        // the panel, which begins at 100. No control covers the vertical line there, so its colour
        // can be read.
        return QColor(Surface().FormHost()->grab().toImage().pixel(100, 95)).rgb() == line.rgb();
    };
    for (const bool guidelines : {false, true}) {
        palette->Options->SetGrid({.X = 8, .Y = 8, .Snap = true, .Show = true, .Guidelines = guidelines});
        // The first round leaves the button at its new place, so the second has to put it back
        // before the same drag can give comparable numbers.
        button1->Values = {{"Left", "10"}, {"Top", "10"}, {"Width", "75"}, {"Height", "25"}};
        designer->Changed();
        designer->SelectComponent(button1);
        Mouse(QEvent::MouseButtonPress, {20, 20});
        Mouse(QEvent::MouseMove, {60, 40});
        // From the press at 20, 20 the pull is 93, 50, which puts the button at 103, 60. Left goes
        // to the panel's edge at 100 with guidelines, or to 104 on the grid; Top has no edge near
        // and goes from 60 to 64 either way.
        Mouse(QEvent::MouseMove, {113, 70});
        EXPECT_EQ(lineShown(), guidelines);
        Mouse(QEvent::MouseButtonRelease, {113, 70});
        EXPECT_EQ(button1->Int("Left"), guidelines ? 100 : 104) << "the panel's left edge, or the grid";
        EXPECT_EQ(button1->Int("Top"), 64) << "the grid where no edge is near";
        EXPECT_FALSE(lineShown()) << "the line goes with the drag";
    }
}

TEST_F(SurfaceTest, DesignerHintsTellWhatIsUnderTheMouseAndWhereADragGoes) {
    // QToolTip is one for the whole application, so the text is read from there, and a hidden tip
    // counts as no hint.
    const auto hint = [] { return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(); };
    palette->Options->SetHints({.Show = true, .Extended = true});
    Mouse(QEvent::MouseMove, {20, 20}, {}, Qt::NoButton);
    EXPECT_EQ(hint(), "Button1: TButton\nLeft: 10, Top: 10\nWidth: 75, Height: 25");
    Mouse(QEvent::MouseMove, {330, 30}, {}, Qt::NoButton);
    EXPECT_EQ(hint(), "Timer1: TTimer");
    palette->Options->SetHints({.Show = true, .Extended = false});
    Mouse(QEvent::MouseMove, {20, 22}, {}, Qt::NoButton);
    EXPECT_EQ(hint(), "Button1: TButton");
    Mouse(QEvent::MouseButtonPress, {20, 20});
    Mouse(QEvent::MouseMove, {30, 30});
    // A pull of 16 takes the button from 10 to 26, and the hint shows the place after snapping,
    // 24, not the raw one.
    Mouse(QEvent::MouseMove, {36, 36});
    EXPECT_EQ(hint(), "Left: 24, Top: 24") << "where it is going";
    Mouse(QEvent::MouseButtonRelease, {36, 36});
    palette->Options->SetHints({});
    // The release has moved the button to 24, 24, so this point still lies on it. A missing hint
    // therefore comes from the option and not from the place.
    Mouse(QEvent::MouseMove, {40, 32}, {}, Qt::NoButton);
    EXPECT_NE(hint(), "Button1: TButton") << "hints are off";
}

/// Takes Ctrl+Right for its components, as an action bar's items move with it.
struct TKeyTaker : TSelectionEditor, ISelectionMessage {
    TKeyTaker(Ref<IDesigner> designer, TStrings& taken) : TSelectionEditor(std::move(designer)), Taken(taken) {}
    // Returning true claims the key, and the surface must then leave it alone. The modifiers have
    // to match exactly: Right without Ctrl is refused and goes on to move the control.
    bool IsSelectionMessage(const Ref<IDesignComponent>& control, const TSelectionMessage& message) override {
        if (message.Key != vkRight || message.Shift != TShiftState(TShift::Ctrl))
            return false;
        Taken.push_back(control->GetName());
        return true;
    }
    // Refers to a list that belongs to the test, so the list must outlive every editor made with
    // it.
    TStrings& Taken;
};

TEST_F(SurfaceTest, ASelectionEditorTakesTheKeysItWantsBeforeTheSurface) {
    auto host = New<fake::TRegistrationHost>();
    // Installed before the registration, so that what follows is registered under this host's
    // package and can be withdrawn through it.
    InstallDesignRegistrationHost(host);
    TStrings taken;
    RegisterSelectionEditor("TButton", [&](const Ref<IDesigner>& owner) { return New<TKeyTaker>(owner, taken); });
    designer->SelectComponent(button1);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_THAT(taken, ElementsAre("Button1"));
    EXPECT_THAT(button1->Writes, IsEmpty());
    Key(Qt::Key_Right);  // not the editor's: the button moves
    EXPECT_THAT(button1->Writes, ::testing::Not(IsEmpty()));
    // Must happen before the test ends: the registered factory holds a reference to the local
    // list, and the registration would otherwise reach into later tests. The host is taken out
    // after it.
    UnregisterDesignPackage(host->Package);
    InstallDesignRegistrationHost(nullptr);
}

TEST(SurfaceGeometry, SnapsAndSizesByTheGrid) {
    const TGrid grid{.X = 8, .Y = 8, .Snap = true};
    // Values go to the nearest multiple of 8, and a half goes up: 4 gives 8 and 12 gives 16.
    // Negative values follow the nearest multiple too, so -3 gives 0 and -5 gives -8.
    const struct { int value, snapped; } rounding[] = {{0, 0}, {3, 0}, {4, 8}, {12, 16}, {-3, 0}, {-5, -8}};
    for (const auto& [value, snapped] : rounding)
        EXPECT_EQ(grid.SnapX(value), snapped) << value;
    EXPECT_EQ((TGrid{.X = 8, .Y = 8, .Snap = false}.SnapX(13)), 13);

    const TRect bounds{10, 10, 75, 25};
    // The dragged edge is snapped, not the size, and the opposite edge stays. In the first row the
    // right edge goes from 85 + 15 = 100 to 104, which makes the width 94, no multiple of 8. In
    // the third the top goes to 110, then 112, past the bottom at 35, so the result reaches from
    // 35 to 112 and is 77 high.
    const struct { TSizeHandle handle; TPoint delta; TRect expected;
    } sizes[] = {
        {TSizeHandle::BottomRight, {15, 15}, {10, 10, 94, 38}},
        {TSizeHandle::Left, {-5, 40}, {8, 10, 77, 25}},  // only the left edge moves
        {TSizeHandle::Top, {0, 100}, {10, 35, 75, 77}},  // past the bottom edge it turns over
        {TSizeHandle::BottomRight, {-200, -80}, {-112, -48, 122, 58}},
        {TSizeHandle::TopLeft, {6, 6}, {16, 16, 69, 19}},
    };
    for (const auto& [handle, delta, expected] : sizes)
        EXPECT_EQ(Resized(bounds, handle, delta, grid), expected) << static_cast<int>(handle);
    // An edge dropped on the opposite one keeps the size that a drag just past it gives.
    const TRect onGrid{16, 16, 64, 24};
    const struct {
        TSizeHandle handle;
        TPoint delta;
        bool snap;
        TRect expected;
    } dropped[] = {
        {TSizeHandle::Left, {64, 0}, true, {72, 16, 8, 24}},    {TSizeHandle::Right, {-64, 0}, true, {16, 16, 8, 24}},
        {TSizeHandle::TopLeft, {64, 24}, true, {72, 32, 8, 8}}, {TSizeHandle::Bottom, {0, -24}, false, {16, 16, 64, 1}},
        {TSizeHandle::Left, {65, 0}, false, {80, 16, 1, 24}},  // just past it, turned over
    };
    for (const auto& [handle, delta, snap, expected] : dropped)
        EXPECT_EQ(Resized(onGrid, handle, delta, TGrid{.X = 8, .Y = 8, .Snap = snap}), expected)
            << static_cast<int>(handle);
    // The corner handle is found at 85, 35, the left and top plus the full size, which is one
    // pixel past the control's last one.
    EXPECT_EQ(HandleAt(bounds, {85, 35}), TSizeHandle::BottomRight);
    EXPECT_EQ(HandleAt(bounds, {40, 20}), TSizeHandle::None);
}

TEST_F(SurfaceTest, SelectsWithClicksShiftClicksAndTheRubberBand) {
    Click({20, 20});
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Button1"));
    Click({150, 200}, Qt::ShiftModifier);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Button1", "Panel1"));
    Click({20, 20}, Qt::ShiftModifier);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Panel1"));
    // Adds Button1 again, so that two are selected and the plain click on the panel has something
    // to reduce.
    Click({20, 20}, Qt::ShiftModifier);
    Click({150, 200});
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Panel1")) << "a plain click takes one of several alone";

    // A band on the form takes what it touches of the form's own, not of the panel.
    Drag({5, 5}, {120, 120});
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Button1", "Panel1"));
    // With Ctrl inside the panel it takes the panel's own.
    Drag({104, 104}, {130, 130}, Qt::ControlModifier);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Button2"));
    // A band that touches nothing, or a click on the empty form, selects the form.
    Click({50, 150});
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Form1"));
}

TEST_F(SurfaceTest, MovesTheWidgetsWhileDraggingAndWritesThePlaceOnceAtTheEnd) {
    QWidget host;
    auto* widget1 = new QWidget(&host);
    auto* panelWidget = new QWidget(&host);
    widget1->setGeometry(10, 10, 75, 25);
    panelWidget->setGeometry(100, 100, 200, 150);
    button1->Widget = widget1;
    panel1->Widget = panelWidget;
    // Button2 is selected along with the panel that holds it. Moving both would shift it twice, so
    // it has to be left out of the writes.
    designer->SetSelection({button1, panel1, button2});
    Surface();

    Mouse(QEvent::MouseButtonPress, {20, 20});
    Mouse(QEvent::MouseMove, {27, 24});
    Mouse(QEvent::MouseMove, {33, 27});
    // The control under the mouse keeps to the grid, the others keep their distance to it.
    EXPECT_EQ(widget1->pos(), QPoint(24, 16));
    EXPECT_EQ(panelWidget->pos(), QPoint(114, 106));
    EXPECT_THAT(button1->Writes, IsEmpty());
    Mouse(QEvent::MouseButtonRelease, {33, 27});

    EXPECT_EQ(button1->Int("Left"), 24);
    EXPECT_EQ(button1->Int("Top"), 16);
    EXPECT_EQ(panel1->Int("Left"), 114);
    EXPECT_EQ(panel1->Int("Top"), 106);
    EXPECT_THAT(button2->Writes, IsEmpty()) << "it moves with its panel";
    // Two components were written, yet the designer is told once, so a whole drag counts as one
    // change.
    EXPECT_EQ(designer->ModifiedCount, 1);
}

TEST_F(SurfaceTest, SizesBySelectionHandlesAndNotWhenLocked) {
    designer->SelectComponent(button1);
    // Starts on the bottom right handle at 10 + 75, 10 + 25. The right edge goes to 100 and snaps
    // to 104, the bottom to 50 and snaps to 48, which leaves 94 x 38 with the corner in place.
    Drag({85, 35}, {100, 50});
    EXPECT_EQ(button1->Int("Width"), 94);
    EXPECT_EQ(button1->Int("Height"), 38);
    EXPECT_EQ(button1->Int("Left"), 10);
    EXPECT_EQ(designer->ModifiedCount, 1);

    designer->Locked = true;
    button1->Writes.clear();
    Drag({20, 20}, {60, 60});
    // Begins at the handle's present place, 10 + 94 and 10 + 38, so that it would size the button
    // if the designer were not locked. The drag before it tries a move and the key after it a
    // nudge.
    Drag({104, 48}, {150, 90});
    Key(Qt::Key_Right);
    EXPECT_THAT(button1->Writes, IsEmpty());
}

TEST_F(SurfaceTest, KeysMoveSizeWalkAndRunCommands) {
    // Plain arrows move by one, Ctrl makes the step 8, and Shift changes the size in place of the
    // position. The step is added to the present value: Ctrl+Right takes 10 to 18, and
    // Shift+Ctrl+Left takes 75 to 67.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::string property;
        int expected;
    } moves[] = {
        {Qt::Key_Right, {}, "Left", 11},
        {Qt::Key_Right, Qt::ControlModifier, "Left", 18},  // by the grid
        {Qt::Key_Up, {}, "Top", 9},
        {Qt::Key_Down, Qt::ShiftModifier, "Height", 26},
        {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, "Width", 67},
    };
    for (const auto& [key, modifiers, property, expected] : moves) {
        button1->Values = {{"Left", "10"}, {"Top", "10"}, {"Width", "75"}, {"Height", "25"}};
        designer->Changed();
        designer->SelectComponent(button1);
        Key(key, modifiers);
        EXPECT_EQ(button1->Int(property), expected) << property;
    }

    designer->SelectComponent(button2);
    // With no palette tool chosen, Escape goes up to the parent. From Panel1, Tab then walks
    // Button2, Timer1 and back to Button1: the child follows its panel and the form itself is
    // passed over.
    Key(Qt::Key_Escape);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Panel1"));
    Key(Qt::Key_Tab);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Button2"));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Button1")) << "past the last it starts again";
    Key(Qt::Key_Backtab);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Timer1"));

    Key(Qt::Key_Delete);
    EXPECT_THAT(designer->Actions, ElementsAre(TEditAction::Delete));
    // Return and the double click each open a component for editing, hence the two entries counted
    // below.
    Key(Qt::Key_Return);
    Mouse(QEvent::MouseButtonDblClick, {20, 20});
    EXPECT_EQ(designer->Edited.size(), 2u);
}

TEST_F(SurfaceTest, PlacesThePaletteToolAtThePointOrOverTheDraggedRectangle) {
    auto tool = New<TFakeTool>("TEdit");
    palette->Tool = tool;
    // The snap is done in the panel's own coordinates: 131 - 100 = 31 becomes 32 and 141 - 100 =
    // 41 becomes 40. Snapping on the form first would give 128 and so 28. A click has no size, so
    // width and height stay 0.
    Click({131, 141});
    EXPECT_EQ(tool->Parent, Ref<IDesignComponent>(panel1)) << "dropped on the panel, it lies on the panel";
    EXPECT_EQ(tool->Rect, (TRect{32, 40, 0, 0}));
    EXPECT_EQ(palette->Tool, nullptr) << "the tool is used up";
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Edit1"));

    palette->Tool = tool;
    designer->SelectComponent(button2);
    // While a tool is chosen, Escape gives up the tool and leaves the selection alone; going up to
    // the parent needs another press.
    Key(Qt::Key_Escape);
    EXPECT_EQ(palette->Tool, nullptr) << "Escape puts the tool back";
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Button2"));

    palette->Tool = tool;
    // Both corners are snapped and the size follows from them: 20 and 90 become 24 and 88, 200
    // stays and 250 becomes 248, so the rectangle is 64 x 48.
    Drag({20, 200}, {90, 250}, Qt::ShiftModifier);
    EXPECT_EQ(tool->Parent, Ref<IDesignComponent>(form));
    EXPECT_EQ(tool->Rect, (TRect{24, 200, 64, 48}));
    EXPECT_EQ(palette->Tool, Ref<IOTABasePaletteItem>(tool)) << "Shift keeps the tool";

    // Dragged from the palette and dropped: at the point, with the class's own size, and the tool stays.
    ASSERT_EQ(palette->Acceptors.size(), 1u);
    QWidget* overlay = Surface().Overlay();
    EXPECT_EQ(palette->Acceptors[0]->GetHandle(), overlay);
    TPaletteControlDataObject data(tool, *overlay);
    // The drop follows an accepted enter, as in a real drag. The point 43, 61 snaps to 40, 64, and
    // with no dragged rectangle the size stays 0.
    QDragEnterEvent enter(QPoint(43, 61), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(overlay, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(43, 61), Qt::CopyAction, &data, Qt::LeftButton, {}, QEvent::Drop);
    QApplication::sendEvent(overlay, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(tool->Parent, Ref<IDesignComponent>(form));
    EXPECT_EQ(tool->Rect, (TRect{40, 64, 0, 0}));
}

TEST_F(SurfaceTest, APackagesOwnDragGoesToTheComponentUnderTheMouseWhenItsDragObjectTakesItThere) {
    /// Takes what is dragged over a button, at the point in the button's coordinates.
    struct TButtonsTake : IDesignDragObject {
        // Decides by class and data and ignores the position. The surface has to ask this for the
        // component under the mouse on each move and again before a drop.
        bool DragOver(const Ref<IDesigner>&, const Ref<IDesignComponent>& target, int, int, const QMimeData& data) override {
            return target->GetClassName() == "TButton" && data.hasText();
        }
        void DragDrop(const Ref<IDesigner>&, const Ref<IDesignComponent>& target, int x, int y,
                      const QMimeData& data) override {
            Dropped = target->GetName() + " " + data.text().toStdString() + " " + std::to_string(x) + "," +
                      std::to_string(y);
        }
        std::string Dropped;
    };
    const auto taker = New<TButtonsTake>();
    RegisterDragObject(taker);
    // Its destructor withdraws the drag object however the test is left, so that it does not
    // answer drags in later tests.
    struct TUnregister {
        ~TUnregister() { UnregisterDesignPackage(""); }
    } unregister;
    QWidget* overlay = Surface().Overlay();
    QMimeData data;
    data.setText("Open1");
    // Accepted although the form below this point takes nothing: Qt sends no drag moves to a
    // widget that refused the enter, so the surface must say yes here and judge each point
    // afterwards.
    QDragEnterEvent enter(QPoint(50, 150), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(overlay, &enter);
    EXPECT_TRUE(enter.isAccepted());
    const auto over = [&](QPoint at) {
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(overlay, &move);
        return move.isAccepted();
    };
    EXPECT_FALSE(over({50, 150}));  // the form takes none
    EXPECT_TRUE(over({20, 20}));
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {}, QEvent::Drop);
    QApplication::sendEvent(overlay, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop at 20, 20 on the form is 10, 10 on Button1, whose corner is at 10, 10.
    EXPECT_EQ(taker->Dropped, "Button1 Open1 10,10");
    QMimeData other;
    // Carries no text, so the drag object refuses it even over the button, and DragDrop must not
    // be called. Dropped was cleared before, so a stale value cannot hide a call.
    QDropEvent elsewhere(QPointF(20, 20), Qt::CopyAction, &other, Qt::LeftButton, {}, QEvent::Drop);
    taker->Dropped.clear();
    QApplication::sendEvent(overlay, &elsewhere);
    EXPECT_EQ(taker->Dropped, "");
}

TEST_F(SurfaceTest, APaletteItemThatDropsItselfLandsOnTheContainerUnderThePoint) {
    auto tool = New<TFakeTool>("TEdit");
    // Making the surface is what registers the acceptor that the next line looks for.
    Surface();
    ASSERT_EQ(palette->Acceptors.size(), 1u);
    auto target = Supports<IDesignDropTarget>(palette->Acceptors[0]);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetDesigner(), Ref<IDesigner>(designer));
    // Goes past the Qt events and must give the same result as a click with the tool at this
    // point: the panel as parent, and 31, 41 snapped to 32, 40.
    target->DropPaletteItem(tool, 131, 141);
    EXPECT_EQ(tool->Parent, Ref<IDesignComponent>(panel1));
    EXPECT_EQ(tool->Rect, (TRect{32, 40, 0, 0}));
}

TEST_F(SurfaceTest, KeysThatTheFormTakesWinOverTheWindowsShortcuts) {
    TShortcutWindow window(*this, Qt::Key_Escape);
    designer->SelectComponent(button2);
    // The window has an action on the same key. The surface must claim the key when Qt offers it
    // as a shortcut, or the action would run and the selection would stay on Button2.
    Key(Qt::Key_Escape);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Panel1"));
    EXPECT_EQ(window.Runs, 0);
}

TEST_F(SurfaceTest, F1AsksHelpOnTheSelectionBeforeTheWindowsHelpShortcut) {
    TShortcutWindow window(*this, Qt::Key_F1);
    auto selection = New<fake::inspector::TSelection>();
    // Set on the inspector that the palette hands out through QueryDelegates, which is where the
    // surface finds the selection to ask for help.
    palette->Inspector->Selection = selection;
    designer->SelectComponent(button1);
    Key(Qt::Key_F1);
    EXPECT_THAT(selection->Helped, ElementsAre("")) << "the selected component's own help, no property's";
    EXPECT_EQ(window.Runs, 0);
}

TEST_F(SurfaceTest, RightClickSelectsWhatItHitsAndOpensTheDesignersMenu) {
    designer->SelectComponent(button1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, {150, 200}, Surface().Overlay()->mapToGlobal(QPoint(150, 200)));
    // Returns with the menu still open, which the checks below need: a menu that ran its own event
    // loop would block here.
    QApplication::sendEvent(Surface().Overlay(), &event);
    EXPECT_THAT(designer->SelectedNames(), ElementsAre("Panel1"));
    auto* menu = Surface().Overlay()->window()->findChild<QMenu*>("DesignerLocalMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Edit Panel1");
    // An open popup would stay on screen and take the input of whatever runs next.
    menu->close();
}

TEST(NonVisualFace, ShowsTheClassIconInTheMiddleOfTheBoxAndTheNameWhenCaptionsAreOn) {
    const struct {
        // The abbreviation leaves out a leading T and keeps at most three letters of the rest:
        // TWebModule gives Web, Tm has just m left, and Xyzzy, without a T, gives Xyz.
        std::string className, abbreviation;
        bool captions;
        std::string caption;
    } cases[] = {
        {"TTimer", "Tim", true, "Timer1"},
        {"TTimer", "Tim", false, ""},
        {"TWebModule", "Web", true, "Timer1"},
        {"Tm", "m", true, "Timer1"},  // a class named without the usual T keeps all it has after it
        {"Xyzzy", "Xyz", true, "Timer1"},
    };
    for (const auto& [className, abbreviation, captions, caption] : cases) {
        auto component = New<fake::TComponent>(nullptr, "Timer1", className, false);
        const TSurfaceItem item{.Component = component, .Bounds = {320, 16, NonVisualSize, NonVisualSize}};
        const TNonVisualFace face = NonVisualFace(item, captions);
        EXPECT_EQ(face.IconClass, className);
        EXPECT_EQ(face.Abbreviation, abbreviation) << className;
        EXPECT_EQ(face.Caption, caption) << className << " " << captions;
        // The icon is centred by leaving half of the spare width on each side, the same amount
        // from the top as from the left.
        const int inset = (NonVisualSize - NonVisualIconPixels) / 2;
        EXPECT_EQ(face.IconAt, (TPoint{320 + inset, 16 + inset}));
    }
}

/// A placed timer's box is painted with the icon that the palette offers, and its name under it while the
/// option says so.
TEST_F(SurfaceTest, ANonVisualComponentsBoxShowsItsPaletteIconAndItsCaption) {
    struct TAsked {
        std::string ClassName;
        int X, Y, Size;
    };
    std::vector<TAsked> asked;
    palette->PaintIcon = [&](QPainter& painter, std::string_view className, int x, int y, int size) {
        // Records each request, so the tests on position and size use what the surface really
        // asked for. The picture is filled with a colour that is easy to find again in the grabbed
        // image.
        asked.push_back({std::string(className), x, y, size});
        painter.fillRect(x, y, NonVisualIconPixels, NonVisualIconPixels, QColor(0, 128, 255));
        return true;
    };
    palette->Options->SetShowsCaptions(false);
    const TRect box = Surface().Layout().Find(timer1)->Bounds;
    // grab() paints the overlay at once, so the icon requests have been recorded by the time it
    // returns.
    const QImage bare = Surface().Overlay()->grab().toImage();
    ASSERT_FALSE(asked.empty());
    const int inset = (NonVisualSize - NonVisualIconPixels) / 2;
    EXPECT_EQ(asked.back().ClassName, "TTimer");
    EXPECT_EQ(asked.back().Size, NonVisualIconSize);
    EXPECT_EQ(asked.back().X, box.Left + inset);
    EXPECT_EQ(asked.back().Y, box.Top + inset);
    const QRect icon(asked.back().X, asked.back().Y, NonVisualIconPixels, NonVisualIconPixels);
    // The icon, not the grey face, fills the middle of the box, and reaches no further than the box.
    EXPECT_EQ(bare.pixelColor(icon.center()), QColor(0, 128, 255));
    EXPECT_EQ(bare.pixelColor(icon.topLeft()), QColor(0, 128, 255));
    // The corner of the box lies outside the icon's place and must keep the box's own look, which
    // shows that the icon does not spread over it.
    EXPECT_NE(bare.pixelColor(box.Left, box.Top), QColor(0, 128, 255));

    // The caption writes under the box; only there does the picture change.
    palette->Options->SetShowsCaptions(true);
    const QImage captioned = Surface().Overlay()->grab().toImage();
    // Ten pixels wider than the box on each side, because a centred name can be wider than its
    // box.
    const QRect under(box.Left - 10, box.Top + box.Height, box.Width + 20, 20);
    bool differs = false;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. One differing pixel is enough, so the test does not depend on the font.
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x)
            differs = differs || bare.pixel(x, y) != captioned.pixel(x, y);
    EXPECT_TRUE(differs) << "no caption under the box";
    EXPECT_EQ(captioned.pixelColor(icon.center()), QColor(0, 128, 255));

    // A painter that has no icon for the class leaves the box as it was without one: the icon's place is not filled.
    palette->PaintIcon = [](QPainter&, std::string_view, int, int, int) { return false; };
    const QImage without = Surface().Overlay()->grab().toImage();
    EXPECT_NE(without.pixelColor(icon.topLeft()), QColor(0, 128, 255));
}

}  // namespace

