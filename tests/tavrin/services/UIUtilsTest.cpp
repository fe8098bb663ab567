#include "tavrin/services/ui/UIUtils.h"

#include <gmock/gmock.h>

#include <QTabWidget>

#include "base/Files.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/Mnemonics.h"
#include "tavrin/services/ui/Verify.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Forms.h"

using namespace tavrin;

namespace {

TEST(Verify, ABadIntegerIsExplainedAndItsPageComesForward) {
    using enum TVerifyMsg;
    const struct {
        const char* text;
        TVerifyMsg kind;
        std::string error;
    } cases[] = {
        {"4096", IntRange, ""},
        {"abc", IntRange, "Size must be an integer between 16 and 4096"},
        {"15", HexIntRange, "Size must be an integer between $10 and $1000"},
        {"$40", HexIntRangePow2, ""},
        {"48", HexIntRangePow2, "Size must be an integer between $10 and $1000 and a power of 2"},
        {"0", IntGTZero, "Size must be an integer greater than 0"},
        {"4096", IntLTMax, "Size must be an integer less than 4096"},
        {"99999999999", IntGen, "Size must be an integer"},
    };
    NeedApplication();
    TForm form;
    auto* combo = EditableComboBox("Size");
    auto* pages = Tabs("Pages", {{"First", Edit("Other")}, {"Second", combo}});
    form.SetBody(pages);
    for (const auto& [text, kind, error] : cases) {
        std::string shown;
        if (!error.empty())
            AnswerNextMessage("OKButton", &shown);
        pages->setCurrentIndex(0);
        SetText(combo, text);
        EXPECT_EQ(VerifyIntInEdit(combo, 16, 4096, "&Size:", kind).has_value(), error.empty()) << text;
        EXPECT_EQ(shown, error);
        EXPECT_EQ(pages->currentIndex(), error.empty() ? 0 : 1);
    }
}

TEST(Verify, TextChecks) {
    NeedApplication();
    QLineEdit edit;
    auto holding = [&](std::string_view text, bool refused = false) {
        if (refused)
            AnswerNextMessage("OKButton");
        SetText(&edit, text);
        return &edit;
    };
    EXPECT_FALSE(VerifyLongWordInEdit(holding("x", true), "Mask"));
    EXPECT_EQ(VerifyLongWordInEdit(holding("-1"), "Mask"), 4294967295u);
    EXPECT_FALSE(VerifyNonBlankEdit(holding("   ", true), "Name"));
    EXPECT_EQ(VerifyNonBlankEdit(holding(" a "), "Name"), "a");
    EXPECT_FALSE(VerifyAppPart(holding("a/b", true)));
    EXPECT_TRUE(VerifyAppPart(holding("имя")));
    EXPECT_FALSE(VerifyANSI(holding("имя", true)));
    EXPECT_TRUE(VerifyANSI(holding("é")));
}

TEST(Mnemonics, AsManyCaptionsAsPossibleGetAHotkey) {
    const struct {
        TStrings captions, expected;
        bool farEast = false;
    } cases[] = {
        {{"&Open", "&Options"}, {"&Open", "O&ptions"}},
        {{"Save", "&Sort"}, {"S&ave", "&Sort"}},
        {{"ab", "a"}, {"a&b", "&a"}},  // needs a second attempt
        {{"&a", "&a", "&?", "&?"}, {"&a", "&a", "&?", "&?"}},
        {{"&x", "&x && y"}, {"&x", "x && &y"}},
        {{"𠮷a...", "𠮷"}, {"𠮷a(&A)...", "𠮷(&Z)"}, true},
    };
    for (const auto& [captions, expected, farEast] : cases)
        EXPECT_EQ(AssignHotkeys(captions, farEast), expected);
}

TEST(Mnemonics, OnlyVisibleButtonsAndLeadingLabelsTakePart) {
    NeedApplication();
    TForm form;
    auto *hidden = Button("Hidden", "Name"), *nested = Button("Nested", "Name");
    auto *label = Label("Label", "Name:"), *note = Note("Note", "Name");
    form.SetBody(Column{hidden, note, Row{label, Edit("Edit")}, Group("Group", nested)});
    hidden->hide();
    AssignMnemonics(&form, true);
    EXPECT_EQ((TStrings{Text(hidden), Text(note), Text(label), Text(nested)}),
              (TStrings{"Name", "Name", "&Name:", "N&ame"}));
}

TEST(UIUtils, TheOverwriteCheckAsksOnceAboutTheFilesThatExist) {
    NeedApplication();
    TTempDirectory folder;
    const std::string a = folder / "a", b = folder / "b";
    TStrings files = {a, b};
    EXPECT_TRUE(DoOverwriteCheck(files, "Save"));

    WriteFile(a, "");
    WriteFile(b, "");
    files = {a, folder / "A", b, a};
    std::string question;
    AnswerNextMessage("NoButton", &question);
    EXPECT_FALSE(DoOverwriteCheck(files, "Save"));
    EXPECT_EQ(question, a + ",\n" + b + " already exist.\nDo you want to replace them?");
    EXPECT_THAT(files, testing::ElementsAre(a, b));
}

TEST(UIUtils, TheWarningAboutAProjectNameCanBeTurnedOff) {
    NeedApplication();
    // Turned off for the user: a run of the test again would find it off already.
    const TScopedUserSettings settings;
    InitAppIniFile();
    OnNextDialog([](QWidget& dialog) {
        ClickButton(dialog, "CheckBox");
        ClickButton(dialog, "NoButton");
    });
    EXPECT_FALSE(PreventUnicodeProjectName("/имя/Plain.sproj"));
    EXPECT_TRUE(PreventUnicodeProjectName("/tmp/имя.sproj"));
    EXPECT_FALSE(PreventUnicodeProjectName("/tmp/имя.sproj"));
}

}  // namespace
