/*
 * Feeds the help tip and its browser from a fake description source and checks what they load,
 * show and follow. A page comes from the fake's text, and a click on a type link asks the same
 * fake for that type and puts its answer in the window. While the fake is busy it answers nothing,
 * and the window keeps its page until HelpInsightAnswerReady makes it ask again. The fake records
 * the type it was asked for, so clearing that record lets a test see whether another question
 * follows.
 */
#include <QCursor>
#include <QTest>

#include "base/Files.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/insight/help-insight/HelpInsightPages.h"
#include "ui/QtText.h"
#include "tests/tavrin/editor-control/Controls.h"

namespace tavrin {
namespace {

/// A module's description: what the Pascal personality answers for a symbol.
struct TFakeHelp : IOTAHelpInsight {
    std::string QueryHelpInsight(int& line, int& col, int& width) override {
        ++Queries;
        line = 1;
        col = 3;
        width = 4;
        return Page;
    }
    // The name is recorded before the busy check, so a test can tell a question that got no answer
    // from one that was never put.
    std::string QueryTypeHelpInsight(std::string_view typeName) override {
        TypeAsked = typeName;
        if (Busy)
            return {};
        return "<html><body><p>The type " + std::string(typeName) + "</p></body></html>";
    }
    bool HelpInsightAvailable() override { return true; }

    std::string Page, TypeAsked;
    int Queries = 0;
    /// As while a build holds the compiler: nothing yet.
    bool Busy = false;
};

using HelpInsightWindow = TControlTest;

TEST_F(HelpInsightWindow, ServesOnlyTheTemplateFolderAndNeverALinkOnLoad) {
    TTempDirectory root;
    ForceDirectories(root / "templates/img");
    WriteFile(root / "templates/img/dot.png", "PNG");
    WriteFile(root / "secret.txt", "secret");
    THelpInsightBrowser browser;
    browser.SetTemplateDirectory(root / "templates");
    std::vector<std::string> followed;
    browser.OnLink = [&](const std::string& name) { followed.push_back(name); };
    // The page holds both link forms and an image whose address is itself a link. Laying out the
    // page may load that image, and this must not count as following it.
    browser.SetPage(R"(<html><body><a href="helpinsight:/typelink:TList">TList</a>
        <img src="helpinsight:/filelink:%2Ftmp%2FA.pas?1,1"><img src="img/dot.png"></body></html>)");
    EXPECT_TRUE(followed.empty());

    // A resource that is refused comes back as an empty byte array, so the helper turns a refusal
    // into an empty string.
    const auto load = [&](std::string_view url, int type = QTextDocument::ImageResource) {
        return browser.loadResource(type, QUrl(ToQt(url))).toByteArray().toStdString();
    };
    EXPECT_EQ(load("helpinsight:/img/dot.png"), "PNG");
    EXPECT_EQ(load("helpinsight:/filelink:%2Ftmp%2FA.pas?1,1"), "");
    EXPECT_EQ(load("helpinsight:/typelink:TList"), "");
    EXPECT_EQ(load("helpinsight:/../secret.txt"), "");
    // The escaped dots decode to "..", so the path climbs from templates/img to the root, where
    // secret.txt does exist. A page request answers with the error page, where the image requests
    // above answer with nothing.
    EXPECT_EQ(load("helpinsight:/img/%2E%2E/%2E%2E/secret.txt", QTextDocument::HtmlResource),
              UnableToLocatePage("img/../../secret.txt"));
    EXPECT_EQ(load("file:///etc/passwd"), "");
    EXPECT_EQ(load("http://example.com/x.png"), "");
    // The template folder has no default.html: this name stands for the text given to SetPage.
    EXPECT_THAT(load("helpinsight:/default.html", QTextDocument::HtmlResource), testing::HasSubstr("TList"));
}

TEST_F(HelpInsightWindow, TheCommandShowsThePageUntilAKeyAndFollowsTypeLinksOnAClick) {
    Show("x := List.Count;\n");
    const auto help = New<TFakeHelp>();
    help->Page = R"(<html><body><a href="helpinsight:/typelink:TList">TList</a> holds items.</body></html>)";
    THelpInsightWindow* window = ShowEditorHelpInsightTip(*Control, help);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "HelpInsightWindow");
    EXPECT_GE(window->height(), 50);
    // The keyboard has to stay with the editor, because the next key typed there is what closes
    // the tip.
    EXPECT_FALSE(window->Browser().hasFocus());
    EXPECT_TRUE(Control->hasFocus());

    QWidget* page = window->Browser().viewport();
    // A cursor made from the document stands at its start, where the link is the first text. Four
    // pixels to the right lies within the link instead of on its edge.
    const QPoint link = window->Browser().cursorRect(QTextCursor(window->Browser().document())).center() + QPoint(4, 0);
    QTest::mouseClick(page, Qt::RightButton, {}, link);
    EXPECT_EQ(help->TypeAsked, "");
    QTest::mouseClick(page, Qt::LeftButton, {}, link);
    EXPECT_EQ(help->TypeAsked, "TList");
    EXPECT_THAT(window->Browser().Page(), testing::HasSubstr("The type TList"));
    EXPECT_TRUE(window->isVisible());

    // The tip stays while the mouse is over it, so that its links can be reached.
    QCursor::setPos(window->frameGeometry().center());
    EXPECT_FALSE(window->ShouldHideHint());
    QCursor::setPos(window->frameGeometry().bottomRight() + QPoint(20, 20));
    EXPECT_TRUE(window->ShouldHideHint());

    QTest::keyClick(Control.get(), 'a');
    EXPECT_FALSE(window->isVisible());

    // A window beside the completion list ignores clicks.
    const auto listWindow = CreateHelpInsightWindow();
    // The window gets a working source, so the ignored click below cannot be put down to having
    // nobody to ask.
    listWindow->SetHelpInsight(help);
    listWindow->ActivateWideHint({10, 10}, help->Page);
    // The name is still "TList" from the click in the first window.
    help->TypeAsked.clear();
    QTest::mouseClick(listWindow->Browser().viewport(), Qt::LeftButton, {}, link);
    EXPECT_EQ(help->TypeAsked, "");

    // Nothing shows for a symbol without a description.
    help->Page.clear();
    EXPECT_EQ(ShowEditorHelpInsightTip(*Control, help), nullptr);
}

TEST_F(HelpInsightWindow, TheHoverTipStaysOnlyWhileTheMouseIsOverTheSymbolOnItsOwnLine) {
    Show("x.List := 1;\ny.List := 2;\n");
    const auto help = New<TFakeHelp>();
    help->Page = "<html><body><p>List of x</p></body></html>";
    const QRect first = Control->Geometry().LineRect(1), second = Control->Geometry().LineRect(2);
    const int cell = Control->Geometry().CharWidth();
    THintInfo info;
    info.HintControl = Control->viewport();
    // The point lies one cell right of column 3, within "List", and halfway down the first line.
    const QPoint onSymbol(Control->Geometry().PointFromEdPos({3, 1}).x() + cell, first.center().y());
    info.CursorPos = onSymbol;
    // Column 4 is inside the symbol, while the fake reports its start, column 3, and its width.
    // The area in which the tip stays comes from that reported range.
    ASSERT_TRUE(ShowHelpInsightTip(*Control, help, 1, 4, info));
    EXPECT_EQ(info.HintStr, help->Page);

    EXPECT_TRUE(info.CursorRect.contains(onSymbol));
    EXPECT_TRUE(info.CursorRect.contains(QPoint(onSymbol.x(), first.top())));
    EXPECT_TRUE(info.CursorRect.contains(QPoint(onSymbol.x(), first.bottom())));
    // One line down is the symbol below, whose own tip the mouse asks for.
    EXPECT_FALSE(info.CursorRect.contains(QPoint(onSymbol.x(), second.top())));
    EXPECT_FALSE(info.CursorRect.contains(QPoint(onSymbol.x(), second.center().y())));
    EXPECT_FALSE(info.CursorRect.contains(QPoint(onSymbol.x(), first.top() - 1)));
}

TEST_F(HelpInsightWindow, ATypePageThatCannotComeAtOnceIsShownWhenTheModuleHasItsAnswer) {
    Show("x := List.Count;\n");
    const auto help = New<TFakeHelp>();
    help->Page = R"(<html><body><a href="helpinsight:/typelink:TList">TList</a> holds items.</body></html>)";
    THelpInsightWindow* window = ShowEditorHelpInsightTip(*Control, help);
    ASSERT_NE(window, nullptr);
    const QPoint link = window->Browser().cursorRect(QTextCursor(window->Browser().document())).center() + QPoint(4, 0);

    help->Busy = true;
    QTest::mouseClick(window->Browser().viewport(), Qt::LeftButton, {}, link);
    EXPECT_EQ(help->TypeAsked, "TList");
    // An empty answer must not blank the window: the old page stays until the new one is there.
    EXPECT_THAT(window->Browser().Page(), testing::HasSubstr("holds items"));

    help->Busy = false;
    help->TypeAsked.clear();
    // The module's signal carries no page. The window puts its open question again, which is why
    // the type name is recorded a second time.
    HelpInsightAnswerReady();
    EXPECT_EQ(help->TypeAsked, "TList");
    EXPECT_THAT(window->Browser().Page(), testing::HasSubstr("The type TList"));
    // Asked for once: a later answer of the module shows nothing again.
    help->TypeAsked.clear();
    HelpInsightAnswerReady();
    EXPECT_EQ(help->TypeAsked, "");

    // Nor for a window that has gone away meanwhile.
    help->Busy = true;
    // The window now shows the type's page, which has no link, so the first page is put back to
    // give the click something to hit.
    window->ActivateWideHint({10, 10}, help->Page);
    QTest::mouseClick(window->Browser().viewport(), Qt::LeftButton, {}, link);
    window->hide();
    help->TypeAsked.clear();
    HelpInsightAnswerReady();
    // The fake is still busy, but it would have recorded the name all the same, so an empty name
    // proves that hiding dropped the question.
    EXPECT_EQ(help->TypeAsked, "");
}

}  // namespace
}  // namespace tavrin
