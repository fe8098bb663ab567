#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/Journey.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;

struct ColorPage : Journey {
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
        sample.ViewOptions().SetFonts(sample.ViewOptions().FontRecord());
        return Picture();
    }

    static void ClickSample(int line, int column) {
        TCustomEditControl& sample = Sample();
        QTest::mouseClick(sample.viewport(), Qt::LeftButton, {},
                          QPoint(sample.Geometry().XFromCol(column), sample.Geometry().LineRect(line).center().y()));
        Settle();
    }
};

TEST_F(ColorPage, TheSampleFollowsEachChangeAtOnce) {
    OnColorPage([] {
        const auto follows = [](const std::string& change) {
            const QImage seen = Picture();
            EXPECT_TRUE(seen == Redrawn()) << change;
        };
        auto& previews = Get<QTabBar>("tbsetPreviews");
        for (int tab = 0; tab < previews.count(); ++tab) {
            previews.setCurrentIndex(tab);
            for (const char* scheme : {"Twilight", "Classic", "Ocean", "Visual Studio (TM)", "Defaults"}) {
                Fill("ColorSpeedSetting", scheme);
                follows(scheme);
            }
        }
        previews.setCurrentIndex(0);
        for (const std::string element : {"Whitespace", "Comment", "Reserved word", "Marked block", "Invalid break"}) {
            Fill("ElementList", element);
            for (const char* box : {"Bold", "Italic", "DefaultBack", "DefaultFore"})
                if (Get(box).isEnabled()) {
                    Click(box);
                    follows(element + " " + box);
                }
        }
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
        EXPECT_GT(Sample().Geometry().CharWidth(), width * 3 / 2);
        EXPECT_TRUE(Picture() == Redrawn());
    });
}

}  // namespace
