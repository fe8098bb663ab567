#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>

#include "plugin-api/DeskUtil.h"
#include "tavrin/workbench/help/HelpIndex.h"
#include "tavrin/workbench/help/HelpServices.h"
#include "tavrin/workbench/messages/MessageTree.h"
#include "tavrin/workbench/messages/MessageView.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

TEST_F(PascalProjects, HelpOnACompilerErrorOpensTheCompilerMessagesOfTheUsersGuide) {
    if (InstalledHelpFolder().empty())
        GTEST_SKIP() << "fpc's reference (fp-docs) is not installed";
    WriteProgram("src/Bad.spr", "Writeln(Missing);");
    Run({"-NS", Path("src/Bad.spr")}, [&] {
        EXPECT_FALSE(Compile());
        Menu("ViewMessagesItem");
        TMessageTree& messages = dynamic_cast<TMessageViewForm&>(*GetDesktopForm("MessageView")).CurMessageView();
        messages.SelectLine(FirstError());
        messages.window()->activateWindow();
        messages.setFocus();
        WaitFor([&] { return messages.hasFocus(); });
        Press("F1");
        // fpc's messages have no pages of their own: the appendix that lists them all.
        WaitFor([] {
            auto* browser = dynamic_cast<QTextBrowser*>(FindComponent<QWidget>(&FrontWindow(), "Browser"));
            return browser && browser->source().fileName() == "user.html" && !browser->source().fragment().isEmpty();
        });
        auto& browser = Get<QTextBrowser>("Browser");
        EXPECT_THAT(FromQt(browser.toPlainText()), testing::HasSubstr("Compiler messages"));
        // The page of most of a megabyte is scrolled to the appendix once laid out down to it.
        WaitFor([&] { return browser.verticalScrollBar()->value() > 0; });
        EXPECT_THAT(FromQt(browser.cursorForPosition(QPoint(1, 1)).block().text()),
                    testing::HasSubstr("Compiler messages"));
    });
}

}  // namespace
