#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

#include "base/Paths.h"
#include "controls/InspListBox.h"
#include "form-designer/surface/DesignSurface.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Services.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/workbench/help/HelpIndex.h"
#include "tavrin/workbench/help/HelpServices.h"
#include "tests/journeys/Journey.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace {

/// A user with fpc's reference installed, and a unit that calls into it.
class Help : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        if (tavrin::InstalledHelpFolder().empty())
            GTEST_SKIP() << "fpc's reference (fp-docs) is not installed";
        Unit = Write("Calls.pas", "IntToStr(1);\nAddDisk('/');\nZebraStripes;\n");
    }

    /// The page that the help viewer shows, relative to the reference: "rtl/sysutils/inttostr.html".
    static QWidget* Viewer() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (ComponentName(window) == "HelpViewer")
                return window;
        return nullptr;
    }

    static std::string PageShown() {
        QWidget* viewer = Viewer();
        auto* browser = viewer && viewer->isVisible() ? FindComponent<QTextBrowser>(viewer, "Browser") : nullptr;
        if (!browser)
            return {};
        const std::string path = FromQt(browser->source().toLocalFile()), folder = tavrin::InstalledHelpFolder() + "/";
        return path.starts_with(folder) ? path.substr(folder.size()) : path;
    }

    /// The user goes back to the editor.
    static void BackToEditor() {
        MainWindow().activateWindow();
        WaitFor([] { return QApplication::activeWindow() == &MainWindow(); });
    }

    static void WaitForPage(const std::string& page) {
        WaitFor([&] { return PageShown() == page; });
    }

    std::string Unit;
};

TEST_F(Help, F1OnARoutineOpensItsPageAndOfSeveralTheUserPicks) {
    Run({"-NS", Unit}, [&] {
        // The start does not read the reference: the first F1 does, and shows the page once it is read.
        EXPECT_FALSE(Service<tavrin::THelpServices>()->IndexAskedFor());
        Press("F1");
        WaitForPage("rtl/sysutils/inttostr.html");
        EXPECT_EQ(FromQt(Get<QTextBrowser>("Browser").documentTitle()), "IntToStr");
        EXPECT_EQ(FromQt(Viewer()->windowTitle()), "Help - IntToStr");
        Screenshot("inttostr");
        // A link and Back each rename the window after the page they show.
        Q_EMIT Get<QTextBrowser>("Browser").anchorClicked(QUrl("../system/longint.html"));
        WaitForPage("rtl/system/longint.html");
        EXPECT_EQ(FromQt(Viewer()->windowTitle()), "Help - Longint");
        Click("HelpBackButton");
        WaitForPage("rtl/sysutils/inttostr.html");
        EXPECT_EQ(FromQt(Viewer()->windowTitle()), "Help - IntToStr");

        BackToEditor();
        Press("Down");
        ExpectDialog("Selector", [&](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Help Topics Found");
            auto& topics = Get<QListWidget>("ItemsListBox");
            TStrings captions;
            for (int row = 0; row < topics.count(); ++row)
                captions.push_back(FromQt(topics.item(row)->text()));
            EXPECT_THAT(captions, testing::ElementsAre("AddDisk (dos, rtl)", "AddDisk (sysutils, rtl)"));
            topics.setCurrentRow(1);
            Click("OKButton");
        });
        Press("F1");
        WaitForDialogs();
        WaitForPage("rtl/sysutils/adddisk.html");

        // The viewer goes back to the page before, and its search box finds a keyword as F1 does.
        Click("HelpBackButton");
        WaitForPage("rtl/sysutils/inttostr.html");
        EXPECT_EQ(FromQt(Viewer()->windowTitle()), "Help - IntToStr");
        Click("HelpForwardButton");
        WaitForPage("rtl/sysutils/adddisk.html");
        EXPECT_EQ(FromQt(Viewer()->windowTitle()), "Help - AddDisk");
        Fill("HelpSearchEdit", "TStringList.Add");
        Click("HelpSearchButton");
        WaitForPage("rtl/classes/tstringlist.add.html");

        BackToEditor();
        Press("Down");
        ExpectMessage("No Help Found.");
        Press("F1");
        WaitForDialogs();
    });
}

// The viewer takes the keys of a help window on the desktop: Alt+Left and Alt+Right go back and forward, wherever the
// focus is in it, and Escape closes it.
TEST_F(Help, TheViewerGoesBackAndForwardWithAltAndTheArrowsAndClosesOnEscape) {
    Run({"-NS", Unit}, [&] {
        Press("F1");
        WaitForPage("rtl/sysutils/inttostr.html");
        Q_EMIT Get<QTextBrowser>("Browser").anchorClicked(QUrl("../system/longint.html"));
        WaitForPage("rtl/system/longint.html");
        WaitFor([] { return QApplication::activeWindow() == Viewer(); });
        for (const char* focus : {"Browser", "HelpSearchEdit"}) {
            SCOPED_TRACE(focus);
            Get<QWidget>(focus).setFocus();
            Press("Alt+Left");
            WaitForPage("rtl/sysutils/inttostr.html");
            // With nowhere further back, the key leaves the page.
            Press("Alt+Left");
            Settle();
            EXPECT_EQ(PageShown(), "rtl/sysutils/inttostr.html");
            Press("Alt+Right");
            WaitForPage("rtl/system/longint.html");
        }
        Get<QWidget>("Browser").setFocus();
        Press("Escape");
        EXPECT_FALSE(Viewer()->isVisible());
        // So does Escape in the search box, with a keyword typed.
        BackToEditor();
        Press("F1");
        WaitForPage("rtl/sysutils/inttostr.html");
        Fill("HelpSearchEdit", "TStringList");
        Get<QWidget>("HelpSearchEdit").setFocus();
        Press("Escape");
        EXPECT_FALSE(Viewer()->isVisible());
    });
}

TEST_F(Help, F1OnACompilerDirectiveOpensItsSectionOfTheProgrammersGuide) {
    Run({"-NS", Write("Modes.pas", "{$MODE objfpc}\n")}, [&] {
        Press("Right");
        Press("F1");
        WaitForPage("prog/prog.html");
        auto& browser = Get<QTextBrowser>("Browser");
        EXPECT_EQ(FromQt(browser.source().fragment()), "sec112");
        // The guide's title is its file's name: the window is named by the heading it opens with.
        EXPECT_EQ(FromQt(Viewer()->windowTitle()), "Help - Free Pascal Programmer\u2019s Guide");
        WaitFor([&] { return browser.verticalScrollBar()->value() > 0; });
        const auto shownAtTop = [&] { return FromQt(browser.cursorForPosition(QPoint(1, 1)).block().text()); };
        EXPECT_THAT(shownAtTop(), testing::HasSubstr("Set compiler compatibility mode"));

        // A narrower window lays the guide out anew from its top, a slice at a time, and then shows the section where
        // it was.
        const int width = browser.viewport()->width();
        Viewer()->resize(Viewer()->width() - 250, Viewer()->height());
        WaitFor([&] { return browser.viewport()->width() != width; });
        EXPECT_EQ(browser.document()->lastBlock().layout()->lineCount(), 0) << "laid out whole at once";
        const auto laidOutWhole = [&] { return browser.document()->lastBlock().layout()->lineCount() > 0; };
        WaitFor([&] { return laidOutWhole() && browser.verticalScrollBar()->value() > 0; });
        EXPECT_THAT(shownAtTop(), testing::HasSubstr("Set compiler compatibility mode"));
    });
}

TEST_F(Help, F1OnAReservedWordOpensItsSectionOfTheLanguageReference) {
    Run({"-NS", Write("Loop.pas", "program Loop;\nbegin\n  repeat\n  until True;\nend.\n")}, [&] {
        Press("Right");
        Press("F1");
        WaitForPage("ref/ref.html");
        auto& browser = Get<QTextBrowser>("Browser");
        EXPECT_EQ(FromQt(browser.source().fragment()), "sec255");
        EXPECT_EQ(FromQt(Viewer()->windowTitle()), "Help - Free Pascal Reference guide");

        BackToEditor();
        Press("Down");
        Press("F1");
        WaitFor([&] { return FromQt(browser.source().fragment()) == "sec188"; });
        WaitFor([&] { return browser.verticalScrollBar()->value() > 0; });
        EXPECT_THAT(FromQt(browser.cursorForPosition(QPoint(1, 1)).block().text()),
                    testing::HasSubstr("Compound statements"));

        BackToEditor();
        Press("Down");
        for (int i = 0; i < 2; ++i)
            Press("Right");
        Press("F1");
        WaitFor([&] { return FromQt(browser.source().fragment()) == "sec193"; });
    });
}

TEST_F(Help, F1OnADialogItsHelpButtonAndTheHelpMenuOpenTheReference) {
    Run({"-NS", Unit}, [&] {
        ExpectDialog("GotoLineDialog", [&](QWidget&) {
            Press("F1");
            WaitForPage("fpctoc.html");
            Viewer()->close();
            EXPECT_TRUE(Get<QWidget>("HelpButton").isVisible());
            Click("HelpButton");
            WaitForPage("fpctoc.html");
            // The dialog does not block the page: the viewer is in front of it until the user closes it.
            EXPECT_EQ(QApplication::activeModalWidget(), Viewer());
            Viewer()->close();
            WaitFor([] { return PageShown().empty(); });
            Click("CancelButton");
        });
        Tolerate("HelpViewer");
        Menu("SearchGoToItem");
        WaitForDialogs();

        Menu("Help|Topics");
        WaitForPage("fpctoc.html");
        EXPECT_FALSE(Viewer()->isModal());
    });
}

TEST_F(Help, F1OnAPageOfProjectOptionsOpensTheUsersGuideAtItsSubjectOrTheContentsWhereNoneCoversIt) {
    const std::string program = Write("Say.spr", "program Say;\n\nbegin\nend.\n");
    Run({"-NS", program}, [&] {
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& dialog) {
            auto& options = dynamic_cast<tavrin::TProjectOptionsDialog&>(dialog);
            options.SelectPage("Compiling");
            Press("F1");
            WaitForPage("user/user.html");
            auto& browser = Get<QTextBrowser>("Browser");
            EXPECT_EQ(FromQt(browser.source().fragment()), "sec41");
            // The guide of most of a megabyte is scrolled to the section once laid out down to it.
            WaitFor([&] { return browser.verticalScrollBar()->value() > 0; });
            EXPECT_THAT(FromQt(browser.cursorForPosition(QPoint(1, 1)).block().text()),
                        testing::HasSubstr("Using the command line options"));
            Screenshot("compiler-options-help");
            Viewer()->close();
            WaitFor([] { return PageShown().empty(); });

            // fpc's guides say nothing of version information: its Help button opens the contents.
            options.SelectPage("Version Info");
            Click("HelpButton");
            WaitForPage("fpctoc.html");
            Viewer()->close();
            WaitFor([] { return PageShown().empty(); });
            Click("CancelButton");
        });
        Tolerate("HelpViewer");
        Menu("ProjectOptionsItem");
        WaitForDialogs();
    });
}

TEST_F(Help, F1OnARowOfTheObjectInspectorAndOnTheFormOpenThePagesOfThePropertyAndTheClass) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitFor([] { return ActiveDesigner() != nullptr; });
        Press("F11");
        WaitFor([] {
            const auto* inspector = tavrin::PropertyInspector();
            return inspector && inspector->isVisible() && inspector->GetActiveComponentName() == "Form1";
        });
        TInspListBox& rows = tavrin::PropertyInspector()->PropList();
        WaitFor([&] { return rows.SetSelectedPropertyPath("Name"); });
        rows.EditFocus();
        WaitFor([&] { return rows.Editor().hasFocus(); });
        // The first help of the session: the reference's index is still to be read.
        EXPECT_FALSE(Service<tavrin::THelpServices>()->IndexAskedFor());
        Press("F1");
        // Form1's class is its unit's own: the page is that of the class library's class that declares the property.
        WaitForPage("rtl/classes/tcomponent.name.html");

        // On the design surface, F1 asks about the selected component itself: the form.
        Viewer()->close();
        BackToEditor();
        auto& surface = Get<design::TDesignSurface>("DesignSurface");
        QTest::mouseClick(surface.Overlay(), Qt::LeftButton, {}, QPoint(40, 40));
        WaitFor([&] { return surface.isAncestorOf(QApplication::focusWidget()); });
        Press("F1");
        WaitForPage("rtl/classes/tcomponent.html");
    });
}

}  // namespace
