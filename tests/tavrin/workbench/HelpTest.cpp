#include "tavrin/workbench/help/HelpList.h"

#include <gmock/gmock.h>

#include <QListWidget>
#include <QTest>
#include <QTextBrowser>

#include "base/Files.h"
#include "base/Paths.h"
#include "tavrin/workbench/help/HelpContexts.h"
#include "tavrin/workbench/help/HelpIndex.h"
#include "tavrin/workbench/help/HelpSelector.h"
#include "tavrin/workbench/help/HelpServices.h"
#include "tavrin/workbench/help/HelpViewer.h"
#include "tests/support/Gui.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

TEST(HelpList, FindsEveryStoredKeywordWhateverItsPrefix) {
    THelpList list;
    for (const char* keyword : {"TForm", "tlist", "Abort", "zz", "TList", "tfont", "\xC3\xA9t\xC3\xA9", "ab"})
        list.Add(keyword);
    EXPECT_THAT(list.Strings(),
                ElementsAre("ab", "abort", "tfont", "tform", "tlist", "tlist", "zz", "\xC3\xA9t\xC3\xA9"));
    const struct {
        std::string_view key;
        bool exists;
    } cases[] = {
        {"TFORM", true},
        {"tfont", true},
        {"ab", true},
        {"Abort", true},
        {"zz", true},                 // the last prefix
        {"\xC3\xA9t\xC3\xA9", true},  // the newest keyword, beyond ASCII
        {"tf", false},
        {"t", false},
        {"", false},
        {"abc", false},
        {"zzz", false},
    };
    for (const auto& [key, exists] : cases)
        EXPECT_EQ(list.Exists(key), exists) << key;
    EXPECT_THAT(list.GetMatches("TList"), ElementsAre("TList", "TList"));

    int first = -1, last = -1;
    list.GetIndicesOf("t", first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    list.GetIndicesOf("TF", first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    list.Clear();
    EXPECT_FALSE(list.Exists("zz"));
}

TEST(HelpSelector, AnswersTheChosenLineOrNone) {
    NeedApplication();
    TIDEHelpSelector selector;
    EXPECT_EQ(selector.TableOfContents({"Contents"}), 0);
    const struct {
        int row;
        const char* button;
        int answer;
    } cases[] = {{1, "OKButton", 1}, {1, "CancelButton", -1}, {-1, "OKButton", -1}};
    for (const auto& [row, button, answer] : cases) {
        OnNextDialog([row, button](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Help Topics Found");
            dialog.findChild<QListWidget*>("ItemsListBox")->setCurrentRow(row);
            ClickButton(dialog, button);
        });
        EXPECT_EQ(selector.SelectKeyword({"TList.Add", "TStrings.Add", "TCollection.Add"}), answer) << button;
    }
    OnNextDialog([](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>("ItemsListBox");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QRect row = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    });
    EXPECT_EQ(selector.SelectContext({"Browser", "Terminal", "Editor"}), 2);
}

/// F1 in the Object Inspector tries the property's keywords and shows a page only for one that the reference knows; the
/// completion list does the same and otherwise opens the contents. Before the index is read no keyword is known, so
/// what they tried is shown once it is.
TEST(HelpServices, KeywordsTriedBeforeTheIndexIsReadShowTheFirstKnownOnceItIs) {
    NeedApplication();
    const struct {
        TStrings tried;
        bool contentsAtOnce;
        std::string shown;
    } cases[] = {
        {{"Unit1.TForm1.Name", "TForm1.Name", "IntToStr", "Name"}, false, "rtl/sysutils/inttostr.html"},
        {{"TForm1.Name", "Name"}, false, ""},  // nothing known: nothing shown, and no message
        {{"IntToStr"}, true, "rtl/sysutils/inttostr.html"},
        {{"Name"}, true, "fpctoc.html"},
    };
    for (const auto& [tried, contentsAtOnce, shown] : cases) {
        const TTempDirectory folder, cache;
        ForceDirectories(folder / "rtl/sysutils");
        WriteFile(folder / "rtl/sysutils/index.html", "<html><head><title>Reference for unit</title></head></html>");
        WriteFile(folder / "rtl/sysutils/inttostr.html", "<html><head><title>IntToStr</title></head></html>");
        WriteFile(folder / "fpctoc.html", "<html><head><title>Contents</title></head></html>");
        const auto help = New<THelpServices>(folder.Path(), cache / "index.txt");
        for (const std::string& keyword : tried)
            EXPECT_FALSE(help->UnderstandsKeyword(keyword)) << keyword;
        if (contentsAtOnce)
            help->ShowContextHelp(0);
        ASSERT_TRUE(WaitUntil([&] { return help->IndexReady(); }));
        if (shown.empty()) {
            EXPECT_EQ(help->Viewer(), nullptr) << tried.front();
            continue;
        }
        ASSERT_NE(help->Viewer(), nullptr) << tried.front();
        EXPECT_TRUE(WaitUntil([&] { return help->Viewer()->CurrentPage() == JoinPath(folder.Path(), shown); }))
            << tried.front() << ": " << help->Viewer()->CurrentPage();
    }
}

/// Each window's section is read against the guides that fp-docs installs: a page renamed or an anchor renumbered in
/// another release would otherwise open the guide at its top, or the contents, without a word.
TEST(HelpContexts, EverySectionIsAnAnchorOfAnInstalledGuide) {
    const std::string folder = InstalledHelpFolder();
    if (folder.empty())
        GTEST_SKIP() << "fpc's reference (fp-docs) is not installed, so its guides' anchors cannot be read";
    for (const auto& [context, section] : ContextSections()) {
        const size_t hash = section.find('#');
        ASSERT_NE(hash, std::string_view::npos) << context << ": " << section;
        const std::string page = JoinPath(folder, section.substr(0, hash));
        ASSERT_TRUE(FileExists(page)) << context << ": " << page;
        const std::string anchor = "id=\"" + std::string(section.substr(hash + 1)) + "\"";
        EXPECT_NE(ReadFile(page).find(anchor), std::string::npos) << context << ": " << section;
    }
    EXPECT_EQ(SectionOfHelpContext(0), "");
}

/// A window whose subject a guide covers opens at its section; one that none covers, or whose guide is missing,
/// at the contents.
TEST(HelpServices, ContextHelpOpensTheSectionOnTheWindowsSubjectOrTheContents) {
    NeedApplication();
    const TTempDirectory folder, cache;
    WriteFile(folder / "fpctoc.html", "<html><head><title>Contents</title></head></html>");
    ForceDirectories(folder / "user");
    WriteFile(folder / "user/user.html",
              "<html><head><title>User's guide</title></head><body><h2 id=\"sec41\">Options</h2></body></html>");
    const auto help = New<THelpServices>(folder.Path(), cache / "index.txt");
    const int compiling = 1710, gotoLine = 1450, linking = 1720;  // the last in the programmer's guide, not here
    ASSERT_EQ(SectionOfHelpContext(compiling), "user/user.html#sec41");
    const struct {
        int context;
        std::string shown;
    } cases[] = {
        {compiling, "user/user.html#sec41"},
        {gotoLine, "fpctoc.html"},
        {linking, "fpctoc.html"},
        {0, "fpctoc.html"},
    };
    for (const auto& [context, shown] : cases) {
        help->ShowContextHelp(context);
        ASSERT_NE(help->Viewer(), nullptr);
        const auto page = [&] {
            const std::string fragment =
                FromQt(help->Viewer()->findChild<QTextBrowser*>("Browser")->source().fragment());
            return help->Viewer()->CurrentPage() + (fragment.empty() ? "" : "#" + fragment);
        };
        EXPECT_TRUE(WaitUntil([&] { return page() == JoinPath(folder.Path(), shown); })) << context << ": " << page();
    }
}

/// The window is named after the page shown: by its own title, by the heading that opens it where its title is only
/// its file's name, as in fpc's guides, and by its file where it has neither.
TEST(HelpViewer, NamesThePageByItsTitleOrWhereThatIsItsFileNameByItsHeading) {
    NeedApplication();
    const struct {
        std::string page, html, title;
    } cases[] = {
        {"ref/ref.html",
         "<html><head><title>ref</title></head><body><table><tr><td><h1>Free Pascal<br>\nReference guide</h1>"
         "<h3>March 2023</h3></td></tr></table><h1>Contents</h1></body></html>",
         "Help - Free Pascal Reference guide"},
        {"rtl/inttostr.html", "<html><head><title>IntToStr</title></head><body><h1>Other</h1></body></html>",
         "Help - IntToStr"},
        {"chart/chart.html", "<html><head><title>chart</title></head><body><h2>Class chart</h2></body></html>",
         "Help - chart"},
        {"untitled.html", "<html><body><p>Before</p><h1> A   heading </h1></body></html>", "Help - A heading"},
        {"bare.html", "<html><body><p>Text</p></body></html>", "Help - bare"},
    };
    const TTempDirectory folder, cache;
    const auto help = New<THelpServices>(folder.Path(), cache / "index.txt");
    for (const auto& [page, html, title] : cases) {
        ForceDirectories(ExtractFileDir(folder / page));
        WriteFile(folder / page, html);
        help->ShowPage(page);
        ASSERT_TRUE(WaitUntil([&] { return help->Viewer()->CurrentPage() == JoinPath(folder.Path(), page); })) << page;
        EXPECT_EQ(FromQt(help->Viewer()->windowTitle()), title) << page;
    }
}

}  // namespace
