/*
 * Drives the Tool Palette and the Designer Insight popup with keys, clicks and drops, and checks
 * what they list and what lands on the form. Each test does its work inside Run, sending input to
 * the real widgets and using WaitFor or Settle before results that take time. The helpers of
 * PaletteSearchJourney read a palette by caption and the active designer by component name, so a
 * test can compare what is offered with what is placed. TTextRecorder takes the place of a screen:
 * the palette is rendered to it, and its engine keeps the bold text.
 */
#include <QAbstractButton>
#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QPaintEngine>
#include <QTest>

#include "plugin-api/PaletteAPI.h"
#include "tavrin/designer/toolpalette/DesignerInsight.h"
#include "base/Text.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

using testing::HasSubstr;

/// The pieces of text that a widget paints, each with whether it is bold, in the order painted.
class TTextRecorder : public QPaintDevice {
public:
    explicit TTextRecorder(QSize size) : FSize(size) {}
    // The base class makes this method const yet wants an engine that painting can change, which
    // is why FEngine is mutable. The engine is a member, so it lives as long as the device.
    QPaintEngine* paintEngine() const override { return &FEngine; }
    std::string Bold() const { return FEngine.Bold; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return FSize.width();
            case PdmHeight: return FSize.height();
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            // Qt reads this metric as a fixed-point number, so a pixel ratio of 1 is the scale
            // itself and not 1.
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            default: return 1;
        }
    }

private:
    struct TEngine : QPaintEngine {
        // Claiming all features tells QPainter that it need not emulate any drawing for this
        // engine.
        TEngine() : QPaintEngine(AllFeatures) {}
        // QPainter refuses to paint when the engine fails to begin, so this returns true though
        // there is nothing to set up.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Text arrives in runs that each have one font, so a caption with a bold part comes in
        // several pieces and the plain ones are dropped here. Bold pieces are joined by one space:
        // "Butt" and again "Butt" give "Butt Butt".
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            if (item.font().bold())
                Bold += (Bold.empty() ? "" : " ") + item.text().toStdString();
        }
        Type type() const override { return User; }
        std::string Bold;
    };
    QSize FSize;
    mutable TEngine FEngine;
};

/// A user who finds components on the Tool Palette by typing, and places them by keys, clicks and dragging.
class PaletteSearchJourney : public DesignerUser {
protected:
    // Uses the menu only when the form is missing or hidden, then waits until it shows. The
    // reference belongs to the tool form, so it holds only while that form lives.
    static TCategoryButtons& Palette() {
        if (!tavrin::ToolForm() || !tavrin::ToolForm()->isVisible())
            Menu("ViewToolPaletteItem");
        WaitFor([] { return tavrin::ToolForm() && tavrin::ToolForm()->isVisible(); });
        return tavrin::ToolForm()->Palette();
    }

    /// Every button's caption, in order.
    static std::vector<std::string> Captions(const TCategoryButtons& palette) {
        std::vector<std::string> captions;
        for (int index = 0; index < palette.CategoryCount(); ++index)
            for (const auto& button : palette.Category(index).Items)
                captions.push_back(button->Caption);
        return captions;
    }

    // Compares the whole caption, case included, and takes the first match in category order. The
    // pointer does not own the button, and it is null when no listed button has that caption.
    static TButtonItem* Find(const TCategoryButtons& palette, std::string_view caption) {
        for (int index = 0; index < palette.CategoryCount(); ++index)
            for (const auto& button : palette.Category(index).Items)
                if (button->Caption == caption)
                    return button.get();
        return nullptr;
    }

    static size_t Count() { return ActiveDesigner()->GetComponents().size(); }
    static bool Has(std::string_view name) { return ActiveDesigner()->FindComponent(name) != nullptr; }
    // A missing component gives "(none)" rather than a null access, so the expectation fails with
    // a readable value.
    static std::string Value(std::string_view component, std::string_view property) {
        auto found = ActiveDesigner()->FindComponent(component);
        return found ? found->GetPropValue(property) : "(none)";
    }
};

TEST_F(PaletteSearchJourney, TypingNarrowsThePaletteAndPlacingWorksByEnterShiftClickAndDragging) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        TCategoryButtons& palette = Palette();
        WaitFor([&] { return Find(palette, "TButton") != nullptr; });

        // Only the names that hold what was typed stay; Enter places the first of them and the search clears.
        auto& search = Get<QLineEdit>("FilterEdit");
        search.setFocus();
        QTest::keyClicks(&search, "butt");
        Settle();
        // Taken once, while the filter is on: the names checked here also set how many bold pieces
        // the painting must give.
        const std::vector<std::string> shown = Captions(palette);
        ASSERT_FALSE(shown.empty());
        for (const auto& caption : shown)
            EXPECT_THAT(LowerCase(caption), HasSubstr("butt")) << caption;
        EXPECT_NE(std::find(shown.begin(), shown.end(), "TButton"), shown.end());
        // In each name what matches is bold (the categories' captions, bold in this scheme, aside).
        const bool boldCaptions = std::exchange(palette.BoldCaptions, false);
        TTextRecorder painted(palette.viewport()->size());
        // Rendering the viewport paints the buttons into the recorder at once, so BoldCaptions can
        // be put back on the next line.
        palette.viewport()->render(&painted);
        palette.BoldCaptions = boldCaptions;
        // One "Butt" for each listed name, so three names make "Butt Butt Butt". The capital
        // counts: the bold text is the name's own spelling, not the "butt" that was typed.
        std::string expected;
        for (size_t index = 0; index < shown.size(); ++index)
            expected += std::string(index ? " " : "") + "Butt";
        EXPECT_EQ(painted.Bold(), expected);
        Screenshot("palette-search-butt");
        // Counted before the key, so that the wait shows that Return added exactly one component,
        // whatever the form held.
        const size_t before = Count();
        Press("Return");
        WaitFor([&] { return Count() == before + 1; });
        WaitFor([&] { return search.text().isEmpty(); });
        EXPECT_NE(Find(palette, "TLabel"), nullptr);

        // Shift keeps the tool: two clicks on the form place two labels.
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          palette.ButtonRect(*Find(palette, "TLabel")).center());
        Settle();
        ClickForm({200, 40});
        WaitFor([] { return Has("Label1"); });
        ClickForm({200, 120});
        WaitFor([] { return Has("Label2"); });
        EXPECT_EQ(Value("Label2", "Top"), "120");

        // Dropped on the form, an edit lies where it was dropped.
        Service<IOTAPaletteServices>()->SetSelectedTool(nullptr);
        const auto edit = Supports<IOTABasePaletteItem>(Find(palette, "TEdit")->Data);
        ASSERT_TRUE(edit);
        const QPoint at(96, 200);
        // The three events below point to this object without owning it, so it must outlive them.
        // They go out in the order of a real drag: enter, move, drop.
        TPaletteControlDataObject data(edit, *palette.viewport());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Overlay(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Overlay(), &move);
        // In a real drag Qt delivers the drop only where the last move was accepted. The events
        // are sent by hand here, so the test checks this itself.
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Overlay(), &drop);
        WaitFor([] { return Has("Edit1"); });
        EXPECT_EQ(Value("Edit1", "Left"), "96");
        EXPECT_EQ(Value("Edit1", "Top"), "200");
        // One drop must make one edit, not a second from the same gesture.
        EXPECT_FALSE(Has("Edit2"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PaletteSearchJourney, TypingOnTheFormOpensDesignerInsightWhenItIsSwitchedOn) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        Palette();
        Overlay().setFocus();
        // Switched off, a letter typed on the form opens nothing.
        QTest::keyClick(&Overlay(), Qt::Key_T, {}, 0);
        Settle();
        EXPECT_TRUE(!tavrin::DesignerInsight() || !tavrin::DesignerInsight()->isVisible());

        // The palette's Properties open its page, where the user switches it on.
        ExpectDialog("Options", [](QWidget& dialog) {
            Settle();
            auto* box = dialog.findChild<QAbstractButton*>("cbDesignerInsight");
            ASSERT_TRUE(box);
            box->click();
            Click("OKButton");
        });
        tavrin::ToolForm()->findChild<QAction*>("actnOptions")->trigger();
        EXPECT_TRUE(tavrin::EnvironmentOptions().DesignerInsightVisible.Value());

        ClickForm({300, 300});
        Overlay().setFocus();
        QTest::keyClicks(&Overlay(), "tl");
        // Fetched only after typing, since before that the popup may not exist at all, as the
        // check above allows.
        tavrin::TDesignerInsightPopup* popup = tavrin::DesignerInsight();
        ASSERT_TRUE(popup);
        WaitFor([&] { return popup->isVisible(); });
        // Both letters are there, so the one that opened the popup was not lost on the way to its
        // filter.
        EXPECT_EQ(popup->Filter(), "tl");
        std::vector<std::string> shown = Captions(popup->Buttons());
        ASSERT_FALSE(shown.empty());
        // The popup matches from the start of a name, while the palette's own search matches
        // anywhere in it.
        for (const auto& caption : shown)
            EXPECT_TRUE(StartsText(caption, "tl")) << caption;
        Screenshot("designer-insight");
        // Escape closes it without placing anything; typed again, Enter places the first match.
        QTest::keyClick(&Overlay(), Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
        QTest::keyClicks(&Overlay(), "tlab");
        WaitFor([&] { return popup->isVisible(); });
        // Like the letters, the key goes to the overlay and not to the popup, so the form's
        // surface has to pass it on.
        QTest::keyClick(&Overlay(), Qt::Key_Return);
        WaitFor([] { return Has("Label1"); });
        EXPECT_FALSE(popup->isVisible());
        // Two clicks on a button of it place that component too.
        Overlay().setFocus();
        QTest::keyClicks(&Overlay(), "te");
        WaitFor([&] { return popup->isVisible(); });
        TCategoryButtons& listed = popup->Buttons();
        // Searched in the popup's own list, not in the palette, since the clicks go to the popup's
        // viewport.
        TButtonItem* edit = Find(listed, "TEdit");
        ASSERT_TRUE(edit);
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(listed.viewport(), Qt::LeftButton, {}, listed.ButtonRect(*edit).center());
        WaitFor([] { return Has("Edit1"); });
        EXPECT_FALSE(popup->isVisible());
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PaletteSearchJourney, WithNoFormOpenTheGallerysNewItemsMakeOneAndItsComponentsComeBack) {
    Run({"-NS"}, [&] {
        TCategoryButtons& palette = Palette();
        WaitFor([&] { return Find(palette, "Application") != nullptr; });
        EXPECT_EQ(Find(palette, "TButton"), nullptr);
        Screenshot("palette-new-items");
        // A double click makes the item, as the gallery would; its form opens and the components come back.
        const QPoint application = palette.ButtonRect(*Find(palette, "Application")).center();
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, {}, application);
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, {}, application);
        Settle();
        ShowDesign();
        WaitFor([&] { return Find(palette, "TButton") != nullptr; });
        EXPECT_EQ(Find(palette, "Application"), nullptr);
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
    });
}

}  // namespace
