#include "tavrin/workbench/help/HelpList.h"

#include <gmock/gmock.h>

#include <QListWidget>
#include <QTest>

#include "tavrin/workbench/help/HelpSelector.h"
#include "tests/support/Gui.h"
#include "ui/Forms.h"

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

}  // namespace
