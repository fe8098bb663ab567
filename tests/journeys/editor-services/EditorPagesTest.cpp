/*
 * Drives the Options dialog as a user would and checks what the open editors and the disk make of
 * it. Tests start the program with Run, queue a handler with ExpectDialog before the menu command
 * that opens the dialog, and change controls inside that handler. ShowPageOf brings a control's
 * page to the front before the control is used. Effects are then read from editor pixels,
 * character widths, menu shortcuts or files, and a second Run shows what was saved.
 */
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontInfo>
#include <QScreen>
#include <QTest>

#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/Journey.h"
#include "ui/PageDescription.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;

struct EditorPages : Journey {
    /// Selects the page whose description names the control, as the search does: pages are made when first shown.
    static void ShowPageOf(std::string_view control) {
        // The reference cast throws if another window is in front, so call this only from inside
        // an Options dialog handler.
        auto& dialog = dynamic_cast<TBaseOptionsForm&>(FrontWindow());
        // A control may be described directly or only as the one that a label focuses, so both
        // names count as a match.
        const auto names = [control](const TDescribedControl& each) {
            return each.Name == control || each.FocusControl == control;
        };
        for (const TPropertySheet* sheet : dialog.Pages().Sheets())
            if (const TPageDescription* page = FindPageDescription(sheet->SheetClassName());
                page && std::ranges::any_of(page->Controls, names)) {
                // The first sheet that matches wins. If none does, the current page stays and the
                // lookup of the control below decides the outcome.
                dialog.SetCurrentArea(sheet->Path());
                break;
            }
        FocusControl(&Get(control));
        Settle();
    }
    // Relies on the focus of the main window being in an editor; the cast throws when some other
    // widget holds it.
    static TCustomEditControl& Editor() { return dynamic_cast<TCustomEditControl&>(*MainWindow().focusWidget()); }
    static bool Shows(TColor color) {
        // One pixel, a third across and half way down, stands for the whole background, so the
        // test file is kept to three short lines.
        const QImage picture = Editor().grab().toImage();
        return picture.pixelColor(picture.width() / 3, picture.height() / 2) == ToQColor(color);
    }
};

TEST_F(EditorPages, OpenEditorsFollowANewColourSchemeAndFont) {
    // The expected colour comes from the scheme's own table, so the test follows the table if the
    // scheme is edited.
    const TColor classic = GetColorSpeedSettingRecord(csClassic)[aiWhitespace].Background();
    const std::string file = Write("A.pas", "unit A;\n{ note }\nend.");
    const auto choose = [&](std::string button) {
        // The handler copies the button name, so it does not depend on the parameter of this call
        // staying alive.
        ExpectDialog("Options", [=](QWidget&) {
            ShowPageOf("eoUndoLimit");
            // A number takes the room that it needs, not the width of the page.
            EXPECT_LT(Get("eoUndoLimit").width() * 2, Get("SpeedSetting").width());
            for (const char* control : {"eoInsert", "eoSmartTab", "FontName", "ElementList"}) {
                ShowPageOf(control);
                Screenshot(std::string("editor-options-") + control);
            }
            // Positions count from zero: 13 is the fourteenth element. Fixing two names to their
            // places catches an element added or dropped above them.
            const TStrings elements = Items(&Get("ElementList"));
            EXPECT_EQ(elements.at(13), "HTML/XML Tags");
            EXPECT_EQ(elements.at(19), "Preprocessor/Compiler Directive");
            Fill("ColorSpeedSetting", "Classic");
            ShowPageOf("FontSize");
            Get<QSpinBox>("FontSize").setValue(20);
            Click(button);
        });
        Menu("Tools|Options");
    };
    Run({"-NS", file}, [&] {
        // A fresh home's editor draws in the face that the IDE's packages install, and the page names it.
        EXPECT_EQ(FromQt(QFontInfo(Editor().ViewOptions().FontRecord().Font({})).family()), "DejaVu Sans Mono");
        ExpectDialog("Options", [&](QWidget&) {
            ShowPageOf("FontName");
            EXPECT_EQ(FromQt(Get<QComboBox>("FontName").currentText()), "DejaVu Sans Mono");
            Click("CancelButton");
        });
        Menu("Tools|Options");
        WaitForDialogs();
        // The width before any change is the yardstick: Cancel must leave it equal, OK with size
        // 20 must make it larger.
        const int width = Editor().Geometry().CharWidth();
        // Cancel goes first, with the same edits as OK. After OK the classic colour would already
        // be there and Cancel would prove nothing.
        choose("CancelButton");
        EXPECT_FALSE(Shows(classic));
        EXPECT_EQ(Editor().Geometry().CharWidth(), width);
        choose("OKButton");
        EXPECT_TRUE(Shows(classic));
        EXPECT_GT(Editor().Geometry().CharWidth(), width);
    });
    // A new run changes no option, so the colour can only come from what the first run saved.
    Run({"-NS", file}, [&] { EXPECT_TRUE(Shows(classic)); });
}

// What the sample shows now is what a full repaint of it shows, after each tick of a box.
TEST_F(EditorPages, TheColourSampleFollowsEachTick) {
    Run({"-NS", Write("A.pas", "unit A;\n")}, [&] {
        ExpectDialog("Options", [&](QWidget&) {
            ShowPageOf("ElementList");
            Fill("ElementList", "Reserved word");
            auto& sample = Get<QAbstractScrollArea>("ColorSample");
            const auto onScreen = [&] {
                Settle();
                QWidget& client = *sample.viewport();
                const QRect box(client.mapTo(client.window(), QPoint()), client.size());
                // Reads the window from the screen and cuts out the sample. Grabbing the widget
                // would paint it afresh and hide stale pixels.
                return client.screen()->grabWindow(client.window()->winId()).toImage().copy(box);
            };
            QImage before = onScreen();
            for (int round = 0; round < 16; ++round) {
                // Goes Bold, Bold, DefaultFore and round again, so rounds 2, 5, 8, 11 and 14 tick
                // DefaultFore. Bold is thus ticked both on and off under each state of the other
                // box.
                Click(round % 3 == 2 ? "DefaultFore" : "Bold");
                // Must be taken before the forced update below; the comparison is between what the
                // tick alone painted and a full repaint.
                const QImage shown = onScreen();
                sample.viewport()->update();
                EXPECT_TRUE(shown == onScreen()) << "round " << round;
                // Without this, a sample that ignored the ticks would pass the comparison above.
                EXPECT_FALSE(shown == before) << "round " << round;
                before = shown;
            }
            Click("CancelButton");
        });
        Menu("Tools|Options");
        WaitForDialogs();
    });
}

TEST_F(EditorPages, ASpeedSettingBringsItsKeysAndOptions) {
    Run({"-NS", Write("A.pas", "unit A;\n")}, [&] {
        EXPECT_EQ(FromQt(FindItem("FileSaveItem")->shortcut().toString()), "Ctrl+S");
        ExpectDialog("Options", [&](QWidget&) {
            ShowPageOf("SpeedSetting");
            auto& settings = Get<QComboBox>("SpeedSetting");
            EXPECT_EQ(FromQt(settings.currentText()), "Default keymapping");
            // Steps down with the keyboard as a user does, which needs the wanted entry to lie
            // below the default one.
            while (FromQt(settings.currentText()) != "BRIEF emulation")
                QTest::keyClick(&settings, Qt::Key_Down);
            Click("OKButton");
        });
        Menu("Tools|Options");
        WaitForDialogs();
        EXPECT_EQ(FromQt(FindItem("FileSaveItem")->shortcut().toString()), "Alt+W");
        EXPECT_EQ(EnvironmentOptions().EditorEmulation.Value(), "Quorvel.Brief");
        // The shortcut shown in the menu is not enough: the typed letter reaches the file only if
        // the new key really saves.
        Type("x");
        Press("Alt+W");
    });
    EXPECT_EQ(Read("A.pas"), "xunit A;\n");
}

TEST_F(EditorPages, AFileTypeIsAddedUnderAnUnusedNameAndDeleted) {
    Run({"-NS"}, [&] {
        ExpectDialog("Options", [&](QWidget&) {
            ShowPageOf("btnNew");
            for (const char* name : {"Pascal", "Log"}) {
                ExpectDialog("InputDialog", [=](QWidget&) {
                    Fill("InputEdit", name);
                    Click("OKButton");
                });
                // Converting to a string compares the text; two character pointers would compare
                // addresses. Only the name already taken brings the message.
                if (name == std::string("Pascal"))
                    ExpectMessage("already in use");
                Click("btnNew");
            }
            EXPECT_EQ(Text(&Get("cmbxSourceFileType")), "Log");
            EXPECT_FALSE(Get("cmbxSyntaxHighlighter").isEnabled());
            // Searches beside eoHighlightExts rather than through the whole dialog, so a button of
            // the same name on another page is not pressed.
            FindComponent<QPushButton>(Get("eoHighlightExts").parentWidget(), "btnDelete")->click();
            EXPECT_THAT(Items(&Get("cmbxSourceFileType")), testing::Not(testing::Contains("Log")));
            Click("OKButton");
        });
        Menu("Tools|Options");
    });
}

}  // namespace
