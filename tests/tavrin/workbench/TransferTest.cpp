/*
 * Checks how the command line of an external tool becomes arguments, and how a list of tools is
 * stored, edited and run. The command line tests hand ValidateCommand a TState, whose fixed
 * answers supply the macro values and whose log shows which prompts and saves were made, and in
 * what order. The dialog tests queue their clicks before they open the dialog, since the call that
 * opens it returns only when it closes. The last test starts a real process and looks for it in
 * /proc, so it needs Linux.
 */
#include "tavrin/workbench/tools/Transfer.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/tools/TranUtil.h"
#include "tavrin/workbench/tools/TransDlg.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;
using testing::ElementsAreArray;

/// An IDE with one file open at line 3, column 7.
struct TState : ITransferState {
    // Column first, then line: $ROW gives the 3 and $COL the 7.
    std::optional<std::pair<int, int>> Caret() override { return std::pair{7, 3}; }
    std::string CurrentToken() override { return "Counter"; }
    std::string EditorFileName() override { return FileName; }
    std::string ProjectName() override { return "Demo"; }
    std::string ExeName() override { return "/src/my app/Demo"; }
    std::string HostName() override { return ExeName(); }
    std::string RunParams() override { return "-v 'two words' x"; }
    std::optional<std::string> Prompt(std::string_view prompt, std::string_view value) override {
        Log += Format("prompt %s [%s] ", prompt, value);
        return Answer;
    }
    // The comma operator logs the call before answering, so a save that is refused is logged too.
    bool Save() override { return Log += "save ", Saves; }
    bool SaveAll() override { return Log += "saveall ", Saves; }

    // The quote, spaces and dollar sign would show in the arguments if a value were split or
    // expanded a second time.
    std::string FileName = "/src/it's $(x); rm.pas";
    // Unlike a file name, an answer is split as typed text is: this one gives the two arguments
    // "a" and "b c".
    std::optional<std::string> Answer = "a 'b c'";
    bool Saves = true;
    std::string Log;
};

// $PARAMS counts as typed text, so its quotes group words, while a space inside $EDNAME or
// $EXENAME splits nothing. $SAVE and $SAVEALL leave no argument behind, not even an empty one.
TEST(Transfer, AValueStaysInOneArgumentAndOnlyTypedLinesSplit) {
    const struct {
        std::string_view line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"-w $EDNAME", {"-w", "/src/it's $(x); rm.pas"}},
        {"$PATH($EDNAME)", {"/src/"}},
        {"$NAME($EDNAME) $NAMEONLY(x.y.z) $EXT(a.pas)", {"it's $(x); rm.pas", "x.y", ".pas"}},
        {"+$ROW $col", {"+3", "7"}},  // names ignore case
        {"$$HOME $CURTOKEN", {"$HOME", "Counter"}},
        {"$PARAMS end", {"-v", "two words", "x", "end"}},
        {"-o \"out dir/f\" 'a b'", {"-o", "out dir/f", "a b"}},
        {"$EXENAME $PROJECT", {"/src/my app/Demo", "Demo"}},
        {"$SAVE $SAVEALL", {}},
    };
    for (const auto& [line, arguments] : cases) {
        TState state;
        TStrings result;
        EXPECT_EQ(ValidateCommand(line, &result, false, &state), CommandValid) << line;
        EXPECT_THAT(result, ElementsAreArray(arguments)) << line;
    }
}

// A result to fill means the line is about to run; a null one means it is only checked, and then
// nothing is asked or saved.
TEST(Transfer, PromptsAndSavesOnlyWhenRunAndStopsWhenCancelled) {
    TState state;
    TStrings result;
    // The first parameter is the value offered, without its quotes, and the second the text of the
    // prompt.
    EXPECT_EQ(ValidateCommand("$PROMPT('a b', Value) $SAVE", &result, false, &state), CommandValid);
    EXPECT_EQ(state.Log, "prompt Value [a b] save ");
    EXPECT_THAT(result, ElementsAre("a", "b c"));

    state.Log.clear();
    EXPECT_EQ(ValidateCommand("$PROMPT(x) $SAVE", nullptr, false, &state), CommandValid);  // only checked
    EXPECT_EQ(state.Log, "");
    // With a single parameter the prompt falls back to a standard text.
    EXPECT_EQ(ValidateCommand("$PROMPT(x)", &result, false, &state), CommandValid);
    EXPECT_EQ(state.Log, "prompt Enter run parameters [x] ");

    // No answer stands for a cancelled prompt, which abandons the line just as a refused save does
    // below.
    state.Answer.reset();
    EXPECT_EQ(ValidateCommand("$PROMPT(x) $SAVE", &result, false, &state), CommandAbandoned);
    state.Saves = false;
    EXPECT_EQ(ValidateCommand("$SAVEALL", &result, false, &state), CommandAbandoned);
    EXPECT_EQ(ValidateCommand("a $MARROWW", &result, false, &state), CommandDebuggerSetup);
}

// WantedSaves is given no state, so it has nobody to prompt. Names match whole: $SAVEALL does not
// count as $SAVE. A fault anywhere cancels the saves found before it.
TEST(Transfer, TheSavesThatALineAsksForAreFoundWithoutAskingAnything) {
    const struct {
        std::string_view line;
        bool current, all;
    } cases[] = {
        {"-w $EDNAME", false, false},
        {"$PROMPT('Which', x) $save", true, false},
        {"$SAVEALL $NAME($EDNAME)", false, true},
        {"$SAVE $SAVEALL", true, true},
        {"$SAVE $NAME(x", false, false},  // faulty: the tool will not run
        {"$MARROWW $SAVE", false, false},
    };
    for (const auto& [line, current, all] : cases) {
        const TWantedSaves wanted = WantedSaves(line);
        EXPECT_EQ(wanted.Current, current) << line;
        EXPECT_EQ(wanted.All, all) << line;
    }
}

// Positions count from 1. In "$PATH x" reading stops at the blank where a parenthesis should
// stand, the 6th character; "a $FOO" has 6 characters, so 7 is just past its end.
TEST(Transfer, ASyntaxErrorAnswersWhereReadingStood) {
    const struct {
        std::string_view line;
        int position;
    } cases[] = {{"$PATH x", 6}, {"a $FOO", 7}, {"$NAME($EDNAME", 14}, {"'a (b'", 4}};
    for (const auto& [line, position] : cases)
        EXPECT_EQ(ValidateCommand(line, nullptr, false), position) << line;
}

// Newer settings keep a section for each key and list the keys in Order; older ones number their
// entries up to Count. Load takes the keyed tools first, then adds the numbered ones whose title
// is not there yet, so Title0 adds no second Grep.
TEST(Transfer, ToolsAreStoredUnderUniqueKeysInTheirOrderAndOldSettingsAreStillRead) {
    TSettingsStore store;
    TRegistryIniFile settings("Base", store);
    settings.WriteString("Transfer\\Grep", "Title", "&Grep");
    settings.WriteString("Transfer\\Grep", "Path", "grep");
    settings.WriteString("Transfer\\Go", "Title", "&Go");
    settings.WriteString("Transfer\\Go", "Params", "$FOO");
    settings.WriteString("Transfer", "Order", "Go;Grep");
    settings.WriteInteger("Transfer", "Count", 2);
    settings.WriteString("Transfer", "Title0", "&Grep");
    settings.WriteString("Transfer", "Title1", "Old; one\\x");
    settings.WriteString("Transfer", "Path1", "old");

    TTransferList list;
    EXPECT_EQ(list.Load(settings), 1);  // $FOO
    TStrings names;
    for (const TTransferItem& item : list.Items())
        names.push_back(item.Key);
    EXPECT_THAT(names, ElementsAre("Go", "Grep", "Old_ one_x"));
    // &Go and &Grep both claim G; the third title has no accelerator.
    EXPECT_TRUE(list.AcceleratorConflicts(list.Items()[0]));
    EXPECT_FALSE(list.AcceleratorConflicts(list.Items()[2]));
    EXPECT_EQ(list.Find("Grep")->Path, "grep");
    EXPECT_TRUE(list.TitleTaken("G&o"));
    // The item passed along is left out of the comparison, so a tool does not clash with itself.
    EXPECT_FALSE(list.TitleTaken("Go", &list.Items()[0]));
    EXPECT_EQ(list.UniqueKey("&grep"), "grep (2)");  // keys ignore case, as settings keys do
    EXPECT_EQ(list.UniqueKey("Grep", &list.Items()[1]), "Grep");

    list.Save(settings);
    EXPECT_FALSE(settings.ValueExists("Transfer", "Count"));
    EXPECT_EQ(settings.ReadString("Transfer", "Order"), "Go;Grep;Old_ one_x");
    TTransferList again;
    again.Load(settings);
    EXPECT_EQ(again.Items().size(), 3u);
    // Only the key had its semicolon and backslash replaced, as these separate keys in Order and
    // sections in the settings; the title comes back unchanged.
    EXPECT_EQ(again.Items()[2].Title, "Old; one\\x");
}

TEST(Transfer, AToolRunsItsProgramFromThePathInTheFolderOfItsMacros) {
    TState state;
    const TTransferItem item{"Wc", "Word count", "wc", "$PATH($EDNAME)", "-w $EDNAME"};
    TToolLaunch launch;
    ASSERT_EQ(PrepareTool(item, &state, launch, false), CommandValid);
    EXPECT_THAT(launch.Arguments, ElementsAre(FindProgram("wc"), "-w", "/src/it's $(x); rm.pas"));
    // $PATH gives "/src/", and the folder loses its trailing slash.
    EXPECT_EQ(launch.Directory, "/src");
}

TEST(Transfer, AnEditedToolMayKeepItsOwnTitleButNotTakeAnothers) {
    NeedApplication();
    TTransferList list;
    list.Items() = {{"Grep", "&Grep", "grep", "", ""}, {"Word count", "Word count", "wc", "", ""}};
    // The refusal, if any, comes while the dialog is open; the dialog is then cancelled.
    const auto edit = [&](int row, std::string_view field, std::string value, std::string* refusal = nullptr) {
        OnNextDialog([field, value](QWidget& dialog) {
            SetText(dialog.findChild<QLineEdit*>(ToQt(field)), value);
            ClickButton(dialog, "OKButton");
        });
        if (refusal)
            AnswerNextMessage("OKButton", refusal);
        // The dialog works on a copy, so the list keeps its tools whatever is typed.
        TTransferItem item = list.Items()[row];
        return EditTransferItem(list, item, true) ? std::optional(item) : std::nullopt;
    };

    const std::optional<TTransferItem> grep = edit(0, "edProgram", "egrep");
    ASSERT_TRUE(grep);
    EXPECT_EQ(grep->Path, "egrep");
    EXPECT_EQ(grep->Key, "Grep");

    std::string shown;
    // Titles are compared without their ampersands, so "G&rep" is the same as "&Grep".
    EXPECT_FALSE(edit(1, "edTitle", "G&rep", &shown));
    EXPECT_EQ(shown, "A tool called Grep already exists");
}

TEST(Transfer, EveryAltKeyOfToolPropertiesReachesOneField) {
    NeedApplication();
    TTransferList list;
    TTransferItem item{"Grep", "&Grep", "grep", "", ""};
    std::map<QKeySequence, QString> owners;
    OnNextDialog([&](QWidget& dialog) {
        // With the macro list open, its own label and button take part as well.
        ClickButton(dialog, "MacroButton");
        const auto take = [&](const QString& text) {
            if (const QKeySequence key = QKeySequence::mnemonic(text); !key.isEmpty()) {
                // emplace keeps the first owner of a key, so the message can name both texts.
                const auto [owner, fresh] = owners.emplace(key, text);
                EXPECT_TRUE(fresh) << text.toStdString() << " has the key of " << owner->second.toStdString();
            }
        };
        // A label's key moves the focus to its buddy, so a label without one claims no key.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->isVisible() && label->buddy())
                take(label->text());
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->isVisible())
                take(button->text());
        ClickButton(dialog, "CancelButton");
    });
    EXPECT_FALSE(EditTransferItem(list, item, true));
    // Without a minimum the test would also pass if no keys were found at all.
    EXPECT_GE(owners.size(), 7u);
}

/// The ids of this process's children that run the program.
std::vector<int> ChildrenRunning(std::string_view program) {
    std::vector<int> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // A process may end while it is looked at: its file then reads as nothing.
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        std::getline(file, stat);
        // pid (comm) state ppid ...
        const size_t close = stat.rfind(')');
        // The name may itself hold parentheses, so it runs from the first opening one to the last
        // closing one.
        if (close == std::string::npos || stat.substr(stat.find('(') + 1, close - stat.find('(') - 1) != program)
            continue;
        // The parent's id starts four characters after the parenthesis: in "123 (sleep) S 77" that
        // is at 10, and 77 starts at 14. The state between them is not looked at, so a child that
        // has ended but was not waited for still counts.
        if (std::stoi(stat.substr(close + 4)) == getpid())
            ids.push_back(std::stoi(stat));
    }
    return ids;
}

TEST(Transfer, AToolThatStillRunsEndsWithTheIDE) {
    InitAppIniFile();
    EditTransferList([](TTransferList& tools) { tools.Items() = {{"Sleep", "Sleep", "sleep", "", "30"}}; });
    ExecuteTransferItemName("Sleep");
    // Shows that the tool did start; otherwise the empty list after DoneTransfer would prove
    // nothing.
    EXPECT_EQ(ChildrenRunning("sleep").size(), 1u);
    DoneTransfer();
    EXPECT_THAT(ChildrenRunning("sleep"), testing::IsEmpty());
}

}  // namespace
