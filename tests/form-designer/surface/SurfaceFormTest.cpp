#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "form-designer/surface/DesignSurface.h"
#include "tests/form-designer/Fixture.h"

namespace designer {
namespace {

constexpr char Form[] = R"(object Form1: TForm1
  Left = 200
  Top = 150
  Width = 400
  Height = 300
  object Button1: TButton
    Left = 16
    Top = 24
    Width = 75
    Height = 25
    Caption = 'OK'
  end
  object Panel1: TPanel
    Left = 120
    Top = 96
    Width = 200
    Height = 120
    object Button2: TButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
    end
  end
end
)";

/// The surface over a form that the design library shows.
class SurfaceFormTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        root = Open(Form);
        surface = dynamic_cast<design::TDesignSurface*>(root->GetDesigner()->GetSurface());
        ASSERT_NE(surface, nullptr);
        surface->resize(600, 400);
        surface->show();
        QApplication::processEvents();
    }

    void Mouse(QEvent::Type type, QPoint point) {
        QWidget* overlay = surface->Overlay();
        QMouseEvent event(type, point, overlay->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(overlay, &event);
    }
    QWidget* WidgetOf(const char* name) { return surface->FormHost()->findChild<QWidget*>(name); }
    QPoint OnHost(QWidget* widget) { return widget->mapTo(surface->FormHost(), QPoint(0, 0)); }

    Ref<IRoot> root;
    design::TDesignSurface* surface = nullptr;
};

TEST_F(SurfaceFormTest, ControlsLieWhereTheirPropertiesSay) {
    // The form is shown at the surface's corner, whatever its Left and Top, so the geometry that the surface hit-tests
    // by is the one the user sees.
    QWidget* button2 = WidgetOf("Button2");
    ASSERT_NE(button2, nullptr);
    EXPECT_EQ(OnHost(WidgetOf("Button1")), QPoint(16, 24));
    EXPECT_EQ(OnHost(button2), QPoint(128, 104));
    const auto& layout = surface->Layout();
    EXPECT_EQ(layout.Items()[layout.HitTest({130, 106})].Component->GetName(), "Button2");
}

/// The form looks like the window it will be: its caption bar above it, its own colour under its controls, and an
/// edge where it ends.
TEST_F(SurfaceFormTest, TheFormShowsInItsOwnColourUnderItsCaptionWithAnEdgeWhereItEnds) {
    const auto form = root->GetDesigner()->GetRootComponent();
    form->SetPropValue("Color", "clRed");
    form->SetPropValue("Caption", "Temperature Converter");
    root->GetDesigner()->Modified();
    QApplication::processEvents();
    auto* bar = surface->findChild<QLabel*>("FormCaptionBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), "Temperature Converter");
    const QPoint host = surface->FormHost()->mapTo(surface, QPoint(0, 0));
    EXPECT_EQ(bar->mapTo(surface, QPoint(0, bar->height())), host) << "right above the form";
    EXPECT_EQ(bar->width(), 400);
    // A click on the bar takes the form, a double click makes its OnCreate handler.
    root->GetDesigner()->SelectComponent(root->GetDesigner()->FindComponent("Button1"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(40, bar->height() / 2));
    EXPECT_THAT(Names(root->GetDesigner()->GetSelection()), testing::ElementsAre("Form1"));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(40, bar->height() / 2));
    EXPECT_EQ(form->GetPropValue("OnCreate"), "FormCreate");

    const QImage shown = surface->grab().toImage();
    const auto at = [&](int x, int y) { return QColor(shown.pixel(host.x() + x, host.y() + y)); };
    // The form's own colour, between the grid's dots.
    EXPECT_EQ(at(3, 3), QColor(Qt::red));
    EXPECT_EQ(at(381, 283), QColor(Qt::red));
    // The buttons keep their faces.
    EXPECT_NE(at(20, 45), QColor(Qt::red));
    // The edge, and the surface beyond it.
    const QColor edge = surface->FormHost()->palette().color(QPalette::Shadow);
    EXPECT_EQ(at(400, 150).rgb(), edge.rgb());
    EXPECT_EQ(at(150, 300).rgb(), edge.rgb());
    EXPECT_NE(at(450, 350), QColor(Qt::red));
}

/// The design library may give its form its size after the surface first showed it, as it does for a new form: the
/// surface, its caption bar and its grid follow the form rather than keep the size it had at first.
TEST_F(SurfaceFormTest, TheSurfaceFollowsTheFormWhenTheDesignLibrarySizesItLater) {
    QWidget* form = root->GetDesigner()->GetRootComponent()->GetWidget();
    ASSERT_NE(form, nullptr);
    auto* bar = surface->findChild<QLabel*>("FormCaptionBar");
    ASSERT_NE(bar, nullptr);
    form->resize(520, 360);
    QApplication::processEvents();
    EXPECT_EQ(bar->width(), 520);
    EXPECT_GE(surface->FormHost()->width(), 520);
    EXPECT_GE(surface->FormHost()->height(), 360);
    EXPECT_EQ(surface->Layout().Root().Bounds.Width, form->width());
}

TEST_F(SurfaceFormTest, ADragMovesTheWidgetAtOnceAndIsOneChangeToUndo) {
    const auto designer = root->GetDesigner();
    QWidget* button1 = WidgetOf("Button1");
    Mouse(QEvent::MouseButtonPress, {30, 30});
    EXPECT_EQ(designer->GetSelection().front()->GetName(), "Button1");
    Mouse(QEvent::MouseMove, {38, 34});
    Mouse(QEvent::MouseMove, {46, 38});
    EXPECT_EQ(OnHost(button1), QPoint(32, 32));
    Mouse(QEvent::MouseButtonRelease, {46, 38});

    const auto button = designer->FindComponent("Button1");
    EXPECT_EQ(button->GetPropValue("Left"), "32");
    EXPECT_EQ(button->GetPropValue("Top"), "32");
    EXPECT_TRUE(root->GetModified());

    ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
    const auto undone = designer->FindComponent("Button1");
    EXPECT_EQ(undone->GetPropValue("Left"), "16");
    EXPECT_EQ(undone->GetPropValue("Top"), "24");
}

TEST_F(SurfaceFormTest, UnderAMenuBarControlsAndBoxesLieWhereTheFormShowsThem) {
    for (const auto& open : OpenDesigners())
        open->Close();
    root = Open(R"(object Form1: TForm1
  ClientWidth = 352
  ClientHeight = 156
  Menu = MainMenu1
  object Button1: TButton
    Left = 16
    Top = 24
    Width = 75
    Height = 25
  end
  object MainMenu1: TMainMenu
    Left = 200
    Top = 8
    object FileItem: TMenuItem
      Caption = '&File'
    end
  end
end
)",
                "Unit2.sfm");
    surface = dynamic_cast<design::TDesignSurface*>(root->GetDesigner()->GetSurface());
    ASSERT_NE(surface, nullptr);
    surface->show();
    QApplication::processEvents();
    const auto& layout = surface->Layout();
    const auto designer = root->GetDesigner();
    const int bar = std::stoi(designer->GetRootComponent()->GetPropValue("Height")) - 156;
    ASSERT_GT(bar, 0);
    EXPECT_EQ(layout.Root().Bounds.Width, 352);
    EXPECT_EQ(layout.ClientOrigin(0).Y, bar);
    const QPoint shown = OnHost(WidgetOf("Button1"));
    EXPECT_EQ(shown, QPoint(16, 24 + bar));
    EXPECT_EQ(layout.Items()[layout.HitTest({shown.x() + 2, shown.y() + 2})].Component->GetName(), "Button1");
    const TRect box = layout.Find(designer->FindComponent("MainMenu1"))->Bounds;
    EXPECT_EQ(box.Left, 200);
    EXPECT_EQ(box.Top, 8 + bar);
    EXPECT_FALSE(layout.Find(designer->FindComponent("FileItem"))) << "a menu's items are no boxes";
}

TEST_F(SurfaceFormTest, ADraggedControlUncoversTheGridWhereItWasAndCoversItWhereItIs) {
    const QColor dot = surface->Overlay()->palette().color(QPalette::Mid);
    const auto dotAt = [&](int x, int y) {
        return QColor(surface->FormHost()->grab().toImage().pixel(x, y)).rgb() == dot.rgb();
    };
    // 16, 24 is Button1's corner; 64, 64 lies where it is going.
    EXPECT_FALSE(dotAt(40, 32));
    EXPECT_TRUE(dotAt(64, 72));
    Mouse(QEvent::MouseButtonPress, {30, 30});
    Mouse(QEvent::MouseMove, {50, 50});
    Mouse(QEvent::MouseMove, {70, 70});
    EXPECT_TRUE(dotAt(40, 32)) << "the grid where the button was";
    EXPECT_FALSE(dotAt(64, 72)) << "no dots over the button where it is";
    Mouse(QEvent::MouseButtonRelease, {70, 70});
}

TEST_F(SurfaceFormTest, DeleteSelectsWhatHeldTheControlAndUndoBringsItBack) {
    const auto designer = root->GetDesigner();
    Mouse(QEvent::MouseButtonPress, {30, 30});
    Mouse(QEvent::MouseButtonRelease, {30, 30});
    QTest::keyClick(surface->Overlay(), Qt::Key_Delete);
    QApplication::processEvents();
    surface->Overlay()->repaint();
    EXPECT_EQ(designer->FindComponent("Button1"), nullptr);
    // What held the deleted control is selected, so the inspector still shows something.
    EXPECT_THAT(Names(designer->GetSelection()), testing::ElementsAre("Form1"));
    ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
    QApplication::processEvents();
    surface->Overlay()->repaint();
    EXPECT_NE(designer->FindComponent("Button1"), nullptr);

    Mouse(QEvent::MouseButtonPress, {140, 110});
    Mouse(QEvent::MouseButtonRelease, {140, 110});
    ASSERT_THAT(Names(designer->GetSelection()), testing::ElementsAre("Button2"));
    QTest::keyClick(surface->Overlay(), Qt::Key_Delete);
    EXPECT_EQ(designer->FindComponent("Button2"), nullptr);
    EXPECT_THAT(Names(designer->GetSelection()), testing::ElementsAre("Panel1"));
}

constexpr char Covered[] = R"(object Form1: TForm1
  Width = 400
  Height = 300
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 41
    Align = alTop
    Caption = 'Panel1'
  end
  object Memo1: TMemo
    Left = 0
    Top = 41
    Width = 400
    Height = 259
    Align = alClient
    Lines.Strings = (
      'Memo1')
  end
  object Panel2: TPanel
    Left = 160
    Top = 120
    Width = 200
    Height = 120
  end
  object GroupBox1: TGroupBox
    Left = 16
    Top = 248
    Width = 120
    Height = 40
  end
  object Memo2: TMemo
    Left = 200
    Top = 160
    Width = 120
    Height = 56
  end
end
)";

constexpr char CoveringFrame[] = R"(object Frame2: TFrame2
  Width = 320
  Height = 240
  object Label1: TLabel
    Left = 8
    Top = 8
    Caption = 'Label1'
  end
end
)";

/// What lies in front hides what lies behind it, as in the running program: a frame placed over a panel and a memo
/// shows its own background over their captions and text, a group box over the memo its face, and a memo over a
/// panel none of the panel's grid dots.
TEST_F(DesignerTest, AControlInFrontHidesWhatLiesBehindIt) {
    const auto frame = OpenFrame(CoveringFrame, "Frame2Unit.sfm");
    const auto root = Open(Covered);
    auto* surface = dynamic_cast<design::TDesignSurface*>(root->GetDesigner()->GetSurface());
    ASSERT_NE(surface, nullptr);
    surface->resize(600, 400);
    surface->show();
    QApplication::processEvents();
    const QColor face = QApplication::palette().color(QPalette::Window);
    const QColor dot = surface->Overlay()->palette().color(QPalette::Mid);
    // The pixels of the area that are neither of the colour nor a grid dot.
    const auto others = [&](const QImage& shown, QRect area, const QColor& colour) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count +=
                    QColor(shown.pixel(x, y)).rgb() != colour.rgb() && QColor(shown.pixel(x, y)).rgb() != dot.rgb();
        return count;
    };
    const QImage before = surface->FormHost()->grab().toImage();
    const QColor memo = before.pixel(100, 100);
    ASSERT_NE(memo.rgb(), face.rgb());
    ASSERT_GT(others(before, {150, 12, 100, 18}, face), 0) << "the panel's caption";
    ASSERT_GT(others(before, {2, 43, 60, 16}, memo), 0) << "the memo's text";
    int memoShown = 0;
    for (int y = 256; y < 280; ++y)
        for (int x = 22; x < 122; ++x)
            memoShown += QColor(before.pixel(x, y)).rgb() == memo.rgb();
    EXPECT_EQ(memoShown, 0) << "the group box hides the memo behind it";
    int dotsOverMemo = 0;
    for (int x = 208; x <= 312; x += 8)
        dotsOverMemo += QColor(before.pixel(x, 184)).rgb() == dot.rgb();
    EXPECT_EQ(dotsOverMemo, 0) << "no dot of the panel behind it over the memo";
    EXPECT_EQ(QColor(before.pixel(168, 232)).rgb(), dot.rgb()) << "the panel's own dots where nothing covers it";

    const auto placed = root->GetDesigner()->CreateComponent("TFrame2", nullptr, TRect{0, 0, 0, 0});
    ASSERT_TRUE(placed);
    QApplication::processEvents();
    const QImage shown = surface->FormHost()->grab().toImage();
    EXPECT_EQ(others(shown, {150, 12, 100, 18}, face), 0) << "the panel's caption under the frame";
    EXPECT_EQ(others(shown, {2, 43, 60, 16}, face), 0) << "the memo's text under the frame";
    EXPECT_GT(others(shown, {8, 8, 40, 14}, face), 0) << "the frame's label";
    EXPECT_NE(QColor(shown.pixel(330, 100)).rgb(), face.rgb()) << "the memo beside the frame";
}

}  // namespace
}  // namespace designer
