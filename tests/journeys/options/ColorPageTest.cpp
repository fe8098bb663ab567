/*
 * Drives the Color page of the options dialog and judges it by its sample editor, either by
 * comparing pictures or by reading the colors that the sample's view options hold. OnColorPage
 * opens the dialog on that page and leaves it by Cancel, Picture and Redrawn give the two images
 * to compare, and ClickSample and PickByMouse send mouse events through QTest. The helpers look
 * widgets up by name at each call, so they need the page to be open. The test of what OK stores
 * opens the dialog itself, because OnColorPage ends with Cancel.
 */
#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/Journey.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;

struct ColorPage : Journey {
    // The steps must leave the dialog open, since Cancel is clicked after them.
    void OnColorPage(std::function<void()> steps) {
        Run({"-NS"}, [&] {
            ExpectDialog("Options", [=](QWidget&) {
                ShowPage("Color");
                steps();
                Click("CancelButton");
            });
            Menu("Tools|Options");
            WaitForDialogs();
        });
    }

    // Takes the name without its parent, so "Color" becomes "Editor Options.Color". The cast is to
    // a reference and throws std::bad_cast if another kind of window is in front.
    static void ShowPage(const std::string& page) {
        dynamic_cast<TBaseOptionsForm&>(FrontWindow()).SetCurrentArea("Editor Options." + page);
        Settle();
    }

    static TCustomEditControl& Sample() { return Get<TCustomEditControl>("ColorSample"); }

    static QImage Picture() {
        Settle();
        return Sample().grab().toImage();
    }

    /// What the sample shows once it is drawn from scratch.
    static QImage Redrawn() {
        TCustomEditControl& sample = Sample();
        // The sample gets the font record it already has, so no setting changes and any difference
        // in the picture comes from the drawing alone.
        sample.ViewOptions().SetFonts(sample.ViewOptions().FontRecord());
        return Picture();
    }

    static void ClickSample(int line, int column) {
        TCustomEditControl& sample = Sample();
        // The y is the middle of the line's rectangle, which keeps the click off the border with
        // the next line.
        QTest::mouseClick(sample.viewport(), Qt::LeftButton, {},
                          QPoint(sample.Geometry().XFromCol(column), sample.Geometry().LineRect(line).center().y()));
        Settle();
    }

    /// Opens the drop-down with a click and clicks the item.
    static void PickByMouse(std::string_view name, const QString& item) {
        auto& box = Get<QComboBox>(name);
        QTest::mouseClick(&box, Qt::LeftButton);
        WaitFor([&] { return box.view()->isVisible(); });
        const int row = box.findText(item);
        // A missing item ends this function only. The caller goes on with its own checks.
        ASSERT_GE(row, 0) << FromQt(item);
        QAbstractItemView& list = *box.view();
        const QModelIndex index = list.model()->index(row, 0);
        // The click below is aimed at the row's visual rectangle, which for a row scrolled out of
        // sight is not within the viewport.
        list.scrollTo(index, QAbstractItemView::PositionAtCenter);
        // The list takes a click as a choice only once a double click's time has passed since it opened.
        WaitFor([&] {
            // An early click may be ignored, so each poll clicks again until the list closes. The
            // test keeps a click from going to a list that is already hidden.
            if (list.isVisible())
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
            return !list.isVisible();
        });
        Settle();
    }
};

TEST_F(ColorPage, TheSampleFollowsEachChangeAtOnce) {
    OnColorPage([] {
        const auto follows = [](const std::string& change) {
            // This picture has to be taken before Redrawn, whose fresh drawing would cover up a
            // part that the change failed to repaint.
            const QImage seen = Picture();
            EXPECT_TRUE(seen == Redrawn()) << change;
        };
        auto& previews = Get<QTabBar>("tbsetPreviews");
        for (int tab = 0; tab < previews.count(); ++tab) {
            previews.setCurrentIndex(tab);
            // "Defaults" comes last, so each tab hands the default scheme on to the next one, and
            // the loop over the elements starts from it too.
            for (const char* scheme : {"Twilight", "Classic", "Ocean", "Visual Studio (TM)", "Defaults"}) {
                Fill("ColorSpeedSetting", scheme);
                follows(scheme);
            }
        }
        previews.setCurrentIndex(0);
        for (const std::string element : {"Whitespace", "Comment", "Reserved word", "Marked block", "Invalid break"}) {
            Fill("ElementList", element);
            // Nothing is reset between clicks, so changes pile up: with both boxes enabled, Italic
            // is tried on text whose Bold was just toggled.
            for (const char* box : {"Bold", "Italic", "DefaultBack", "DefaultFore"})
                if (Get(box).isEnabled()) {
                    Click(box);
                    follows(element + " " + box);
                }
        }
    });
}

TEST_F(ColorPage, TheColorBoxesOfferStandardSystemDefaultAndCustomColorsAndOkStoresThem) {
    Run({"-NS"}, [&] {
        ExpectDialog("Options", [&](QWidget&) {
            ShowPage("Color");
            Fill("ElementList", "Comment");
            const auto comment = [] { return (*Sample().ViewOptions().Colors())[aiComment]; };
            // The order matters. Red is picked before Default so that clearing the default flag
            // further down has an earlier color to bring back.
            const struct {
                const char* box;
                const char* item;
                TColor shown;
            } picks[] = {
                {"clrbxForeground", "Red", clRed},
                {"clrbxBackground", "Info Bk", clInfoBk},
                {"clrbxForeground", "Default", clWindowText},
                {"clrbxBackground", "Custom...", 0x123456},
            };
            for (const auto& [box, item, shown] : picks) {
                if (std::string_view(item) == "Custom...")
                    ExpectDialog("ColorDialog1", [&](QWidget& dialog) {
                        auto& colors = dynamic_cast<QColorDialog&>(dialog);
                        colors.setCurrentColor(ToQColor(shown));
                        colors.accept();
                    });
                PickByMouse(box, item);
                const TSyntaxAttribute seen = comment();
                // The name is wrapped in a string_view because == on two char pointers would
                // compare addresses, not text.
                EXPECT_EQ(std::string_view(box) == "clrbxForeground" ? seen.Foreground() : seen.Background(), shown)
                    << item;
                EXPECT_TRUE(Picture() == Redrawn()) << item;
            }
            EXPECT_EQ(Text(&Get("clrbxForeground")), "Default");
            EXPECT_TRUE(Get<QCheckBox>("DefaultFore").isChecked());
            EXPECT_FALSE(Get<QCheckBox>("DefaultBack").isChecked());
            // Clearing the default flag brings back the colour picked before it.
            Click("DefaultFore");
            EXPECT_EQ(comment().Foreground(), clRed);
            EXPECT_EQ(Text(&Get("clrbxForeground")), "Red");
            Click("OKButton");
        });
        Menu("Tools|Options");
        WaitForDialogs();
        // The foreground is the Red that the cleared flag brought back, not the Default picked
        // after it, and the background is the color accepted in the color dialog.
        const TSyntaxAttribute stored = EnvironmentOptions().GetEdColors()[aiComment];
        EXPECT_EQ(stored.Foreground(), clRed);
        EXPECT_EQ(stored.Background(), TColor(0x123456));
    });
}

TEST_F(ColorPage, AClickInTheSampleChoosesTheElementOfTheLinesMarkOrOfTheWord) {
    OnColorPage([] {
        const struct {
            int line;
            std::string element;
        } cases[] = {
            {1, "Comment"},          {2, "Reserved word"},
            {4, "Identifier"},       {9, "Invalid break"},  // a breakpoint too, whose colour it does not have
            {10, "Execution point"}, {12, "Enabled break"},
        };
        for (const auto& [line, element] : cases) {
            ClickSample(line, 4);
            EXPECT_EQ(Text(&Get("ElementList")), element) << line;
        }
    });
}

TEST_F(ColorPage, TheSampleIsInTheFontThatTheDisplayPageShows) {
    OnColorPage([] {
        const int width = Sample().Geometry().CharWidth();
        ShowPage("Display");
        Get<QSpinBox>("FontSize").setValue(2 * Get<QSpinBox>("FontSize").value());
        ShowPage("Color");
        // The size was doubled, but the width need only grow by more than half, since glyph widths
        // do not scale exactly: from 8 it must exceed 12, where exact doubling would give 16.
        EXPECT_GT(Sample().Geometry().CharWidth(), width * 3 / 2);
        EXPECT_TRUE(Picture() == Redrawn());
    });
}

}  // namespace
