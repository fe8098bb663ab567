/*
 * Covers to-do items from the single comment to the finished list: formatting, parsing, toggling,
 * filtering and sorting them, then scanning Pascal files for them. TPasCFileHandler reports each
 * comment with its offset, ParseToDoComment turns a comment into an item, and ScanFileToDos and
 * ReadFileToDos deliver the items of a whole file. ReadFileToDos finds its scanner through a
 * registered IToDoRegistry, which one test installs and removes again. TToDoReads does the
 * scanning in the background and hands its results over when the main thread processes posted
 * calls.
 */
#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/source-model/assist/PasCFileHandler.h"
#include "tavrin/insight/todo/IDEToDoIntf.h"
#include "tavrin/insight/todo/ToDoItems.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/support/FileOpens.h"
#include "tests/support/Gui.h"

using namespace pellam;
using namespace tavrin;
using testing::ElementsAre;
using testing::Pair;

namespace {

// Empty owners and categories and a priority of 0 leave no trace in the body, and trailing blanks
// of the text are dropped. A text of several lines starts on a line of its own, so "a\r\nb" is
// preceded by a line break after the colon.
TEST(ToDoItems, FormatsTheBodyOfAComment) {
    const struct {
        const char *text, *owner, *category;
        int priority;
        bool done;
        const char* expected;
    } cases[] = {
        {"T", "O", "C", 1, false, "TODO 1 -oO -cC : T"},
        {"text  ", "", "", 0, false, "TODO : text"},
        {"a\r\nb", "", "", 0, true, "DONE : \r\na\r\nb"},
        {"Rename", "Ann", "", 3, true, "DONE 3 -oAnn : Rename"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatItem(c.text, c.owner, c.category, c.priority, c.done), c.expected) << c.text;
}

TEST(ToDoItems, ReadsTheItemOfAComment) {
    const struct {
        const char* comment;
        bool done;
        int priority;
        const char *owner, *category, *text, *body;
    } cases[] = {
        {"{ TODO -oAnn -cUI : Rename }", false, 0, "Ann", "UI", "Rename", "TODO -oAnn -cUI : Rename"},
        {"{ TODO 1 -oAnn Lee -cConsole  Main : Go }", false, 1, "Ann Lee", "Console  Main", "Go",
         "TODO 1 -oAnn Lee -cConsole  Main : Go"},
        {"// done 2: ship it\r\n", true, 2, "", "", "ship it", "done 2: ship it"},
        {"(*TODO:*)", false, 0, "", "", "", "TODO:"},
        {"{ TODO fix: the rest }", false, 0, "", "", "fix: the rest", "TODO fix: the rest"},
        {"{ TODO tidy up", false, 0, "", "", "tidy up", "TODO tidy up"},  // the file ends inside it
    };
    for (const auto& c : cases) {
        const auto item = ParseToDoComment(c.comment, 100);
        ASSERT_TRUE(item) << c.comment;
        EXPECT_EQ(item->Done, c.done) << c.comment;
        EXPECT_EQ(item->Priority, c.priority) << c.comment;
        EXPECT_EQ(item->Owner, c.owner) << c.comment;
        EXPECT_EQ(item->Category, c.category) << c.comment;
        EXPECT_EQ(item->Text, c.text) << c.comment;
        EXPECT_EQ(item->Body, c.body) << c.comment;
        EXPECT_EQ(std::string_view(c.comment).substr(item->BodyStart - 100, item->BodyEnd - item->BodyStart), c.body);
    }
    // None of these is an item: the keyword must come first and be a whole word, and neither a
    // directive nor a string literal counts as a comment.
    for (const char* other : {"{ not to do }", "{ TODOS: x }", "{$TODO}", "'TODO: x'"})
        EXPECT_FALSE(ParseToDoComment(other, 0)) << other;
}

TEST(ToDoItems, TogglingKeepsWhatTheItemSays) {
    const auto item = ParseToDoComment("{ TODO 2 -oAnn -cUI : Rename }", 0);
    EXPECT_EQ(ToggledBody(*item), "DONE 2 -oAnn -cUI : Rename");
    EXPECT_EQ(ToggledBody(*ParseToDoComment("{ DONE 2 -oAnn -cUI : Rename }", 0)), "TODO 2 -oAnn -cUI : Rename");
}

TEST(ToDoItems, ATickStandsInTheListAsTheSourceHasItUntilTheFileIsReadAgain) {
    const TTempDirectory folder;
    const std::string file = folder / "u.pas";
    const TCFileHandlerClass pascal = CFileHandlerClassOf<TPasCFileHandler>();
    const auto describe = [](const TToDoItem& item) {
        return Format("%s line %d at %d-%d: %s", item.Done ? "done" : "to do", item.Line, item.BodyStart, item.BodyEnd,
                      item.Body);
    };
    // The first body gains a line as it is marked, which moves the second down.
    std::string text = "unit u;\n{ TODO: two\r\nlines }\n{ TODO 2 -oAnn: Second }\n";
    WriteFile(file, text);
    auto items = ScanFileToDos(file, pascal);
    // Ticks the first item, then the second, then the first again. Every round builds on the
    // positions left by the one before, so an error in the adjustment would carry on into the
    // later rounds.
    for (const size_t toggled : {0, 1, 0}) {
        ASSERT_EQ(items.size(), 2u);
        const TToDoItem& item = items[toggled];
        // The replacement must come before ToggledInSource: it needs the item's old range and old
        // state, and item refers into the very list that the call updates.
        text.replace(item.BodyStart, item.BodyEnd - item.BodyStart, ToggledBody(item));
        ToggledInSource(items, toggled);
        WriteFile(file, text);
        // A fresh scan of the written file is the reference. State, line, range and body of both
        // items must match it, including those of the item that was not ticked.
        const auto read = ScanFileToDos(file, pascal);
        ASSERT_EQ(read.size(), 2u);
        for (size_t index = 0; index < read.size(); ++index)
            EXPECT_EQ(describe(items[index]), describe(read[index])) << "after ticking " << toggled;
    }
}

TEST(ToDoItems, FiltersByStateOwnerAndCategory) {
    const std::vector<TToDoItem> items{{.Done = true, .Owner = "ann", .Category = "UI"},
                                       {.Owner = "Ann"},
                                       {.Owner = "Bob", .Category = "Core"}};
    // Owners that differ only in case count as one, and the first spelling met is kept, hence
    // "ann". Items without a category add nothing, and the categories come sorted, not in the
    // order of the items.
    EXPECT_THAT(DistinctOwners(items), ElementsAre("ann", "Bob"));
    EXPECT_THAT(DistinctCategories(items), ElementsAre("Core", "UI"));
    // The first item matches the owner but is done, so ShowDone rejects it. An empty filter field,
    // like the category here, places no restriction.
    const TToDoFilter byOwner{.ShowDone = false, .Owner = "ANN"};
    EXPECT_FALSE(byOwner.Passes(items[0]));
    EXPECT_TRUE(byOwner.Passes(items[1]));
    EXPECT_FALSE(byOwner.Passes(items[2]));
    EXPECT_TRUE(TToDoFilter{.Category = "ui"}.Passes(items[0]));
}

TEST(ToDoItems, SortsByTheOrderChosen) {
    const TToDoItem low{.Priority = 1, .Owner = "bob", .Text = "b", .FileName = "/x/B.pas"},
        high{.Done = true, .Priority = 3, .Owner = "Ann", .Text = "A", .FileName = "/a/a.pas"};
    using enum TToDoSortOrder;
    // lowFirst tells whether low sorts strictly before high. By priority, 3 comes before 1, so it
    // is false; by checked state, open items come before done ones, so it is true. Both categories
    // are empty, so neither item is less there.
    const struct {
        TToDoSortOrder order;
        bool lowFirst;
    } cases[] = {{tdsAlpha, false},  {tdsChecked, true}, {tdsKind, true},     {tdsPriority, false},
                 {tdsModule, false}, {tdsOwner, false},  {tdsCategory, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToDoLess(low, high, c.order), c.lowFirst) << static_cast<int>(c.order);
        // An item must never be less than itself, or the comparison could not be used with
        // std::sort.
        EXPECT_FALSE(ToDoLess(low, low, c.order));
    }
}

// Depends on no registry being offered at this point, so a test that installs one has to remove it
// again.
TEST(ToDoItems, TheHooksDoNothingUntilTheListFillsThem) {
    EXPECT_EQ(GetCFileHandler("a.pas"), nullptr);
    EXPECT_EQ(CreateSourceToDoManager("a.pas", "a.pas", true), nullptr);
    EXPECT_EQ(CreateProjectToDoManager("P"), nullptr);
    TPasSourceManagerCreator creator;
    EXPECT_EQ(creator.CreateManager("a.pas", true), nullptr);
    RegisterToDoManagerCreator(creator);  // nothing to register with
}

TEST(ToDoSource, ReadsAFileAndRefusesToWrite) {
    const TTempDirectory folder;
    WriteFile(folder / "a.pas", "unit a;");
    TIStreamToISourceAdapter source(folder / "a.pas");
    // The file has 7 bytes, so a request for 100 from offset 5 is cut to the last two. An offset
    // at the end or far beyond it yields an empty string and no error.
    EXPECT_EQ(source.GetText(5, 100), "a;");
    EXPECT_EQ(source.GetText(7, 10), "");
    EXPECT_EQ(source.GetText(70, 10), "");
    // Caught by hand because the message is checked as well as the type; the failure line is
    // reached only if nothing was thrown.
    try {
        source.GetReadOnly();
        ADD_FAILURE();
    } catch (const ENotImplemented& error) {
        EXPECT_EQ(error.Message(), "TIStreamToISourceAdapter.GetReadOnly");
    }
    EXPECT_THROW(TIStreamToISourceAdapter(folder / "missing.pas"), EFOpenError);
}

std::vector<std::pair<std::string, int>> CommentsOf(const std::string& fileName) {
    std::vector<std::pair<std::string, int>> comments;
    // The handler is a temporary, so each comment is copied into a string that remains valid after
    // it is gone.
    TPasCFileHandler(fileName).ParseItems(
        [&](std::string_view text, int offset) { comments.emplace_back(text, offset); });
    return comments;
}

// Offsets count from behind the byte order mark: "unit a; " takes 8 bytes, so the first comment is
// at 8 and not at 11. A line comment includes its line break, which makes "// two\n" 7 bytes long
// and puts the next comment at 28. A file that does not exist, or an empty name, gives no
// comments.
TEST(PasCFileHandler, ReportsEveryCommentAfterAByteOrderMark) {
    const TTempDirectory folder;
    WriteFile(folder / "bom.pas", "\xEF\xBB\xBFunit a; { TODO : x } // two\n(* three *)");
    EXPECT_THAT(CommentsOf(folder / "bom.pas"),
                ElementsAre(Pair("{ TODO : x }", 8), Pair("// two\n", 21), Pair("(* three *)", 28)));
    WriteFile(folder / "plain.pas", "{ \xC3\xA4 }");
    EXPECT_THAT(CommentsOf(folder / "plain.pas"), ElementsAre(Pair("{ \xC3\xA4 }", 0)));
    EXPECT_THAT(CommentsOf(folder / "missing.pas"), ElementsAre());
    EXPECT_THAT(CommentsOf(""), ElementsAre());
}

TEST(PasCFileHandler, ClaimsPascalFilesAndChangesNothing) {
    TPasCFileHandler handler("a.pas");
    TPasSourceManagerCreator creator;
    // Reading and managing are separate claims: "k.spk" gets a manager but is not scanned for
    // comments. The extension is compared without regard to case, and a bare "pas" has no
    // extension to match.
    const struct {
        const char* file;
        bool read, managed;
    } cases[] = {{"a.PAS", true, true}, {"p.spr", true, true}, {"k.spk", false, true}, {"k.spkw", false, true},
                 {"a.cpp", false, false}, {"pas", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(handler.CanHandleFile(c.file), c.read) << c.file;
        EXPECT_EQ(creator.CanHandleFile(c.file), c.managed) << c.file;
    }
    EXPECT_FALSE(handler.CanAddTodo("a.pas"));
    EXPECT_EQ(handler.CommentType(), TCommentType::ctSlashStar);
}

TEST(PasCFileHandler, GivesTheListItsItemsWithTheirLines) {
    const TTempDirectory folder;
    WriteFile(folder / "u.pas", "unit u;\n\n{ TODO -oAnn -cUI : Rename }\n// not one\n// DONE 1: Ship\n");
    // The to-do list's registry, with the Pascal scanner for Pascal sources.
    struct TRegistry : IToDoRegistry {
        void RegisterCFileHandler(TCFileHandlerClass) override {}
        void UnregisterCFileHandler(TCFileHandlerClass) override {}
        TCFileHandlerClass GetCFileHandler(std::string_view name) override {
            return HasExtension(name, ".pas") ? CFileHandlerClassOf<TPasCFileHandler>() : nullptr;
        }
        void RegisterToDoManagerCreator(TToDoManagerCreator&) override {}
        void UnRegisterToDoManagerCreator(TToDoManagerCreator&) override {}
        Ref<IToDoManager> CreateSourceToDoManager(std::string_view, std::string_view, bool) override { return {}; }
    };
    InitPersonalityServices();
    // The registry is offered after the services are set up and removed before they are taken
    // down.
    TOTAExtensionSlot offered;
    offered.Add(New<TRegistry>());
    std::vector<TToDoItem> items;
    // The scan reads what was read for the lines, where it read the file again.
    EXPECT_EQ(OpensOf(folder / "u.pas", [&] { items = ReadFileToDos(folder / "u.pas"); }), 1);
    // A source too large for the parser thread is left out rather than read on the main thread.
    std::string large = "unit big;\n{ TODO : Split }\n";
    // One byte over the limit. The padding follows the to-do comment, so the empty result below
    // comes from the size and not from a source without items.
    large.resize(MaxBackgroundParseSize + 1, ' ');
    WriteFile(folder / "big.pas", large);
    const auto fromLarge = ReadFileToDos(folder / "big.pas");
    // Cleanup precedes the checks because a failing ASSERT_EQ returns at once and would leave the
    // registry installed for later tests.
    offered.Remove();
    DonePersonalityServices();
    EXPECT_TRUE(fromLarge.empty());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Line, 3);
    EXPECT_EQ(items[0].Owner, "Ann");
    EXPECT_EQ(items[0].FileName, folder / "u.pas");
    EXPECT_EQ(items[1].Line, 5);
    EXPECT_TRUE(items[1].Done);
    EXPECT_TRUE(ReadFileToDos(folder / "u.txt").empty());
}

TEST(ToDoReads, ReadOffTheMainThreadAndARefreshThatALaterOneOvertookIsDropped) {
    const TTempDirectory folder;
    WriteFile(folder / "a.pas", "unit a;\n{ TODO : First }\n");
    WriteFile(folder / "b.pas", "unit b;\n\n// TODO 2: Second\n");
    const TCFileHandlerClass pascal = CFileHandlerClassOf<TPasCFileHandler>();
    std::vector<std::string> arrived;
    // Runs once for each delivery, so results of an overtaken refresh would show up as extra
    // entries in arrived.
    const auto note = [&](std::vector<TToDoItem> items) {
        for (const auto& item : items)
            arrived.push_back(Format("%s:%d %s", ExtractFileName(item.FileName), item.Line, item.Text));
    };
    {
        TToDoReads reads;
        reads.Start({{folder / "a.pas", pascal}}, note);
        // Replaces the refresh just started. If the first one were delivered too, a.pas would be
        // listed twice.
        reads.Start({{folder / "a.pas", pascal}, {folder / "b.pas", pascal}}, note);
        EXPECT_TRUE(arrived.empty());  // Nothing comes before the main thread's loop runs.
        // Waiting only ensures that the background work has ended. The results are still queued,
        // and ProcessPostedCalls is what passes them to note.
        ASSERT_TRUE(WaitUntil([] { return !TToDoReads::Running(); }));
        ProcessPostedCalls();
        EXPECT_THAT(arrived, ElementsAre("a.pas:2 First", "b.pas:3 Second"));

        // Nor does a read come once its list has gone.
        arrived.clear();
        // The scope ends right after this start, so reads is destroyed with its result not yet
        // delivered. The wait and the processing below give a late delivery every chance to
        // appear.
        reads.Start({{folder / "b.pas", pascal}}, note);
    }
    ASSERT_TRUE(WaitUntil([] { return !TToDoReads::Running(); }));
    ProcessPostedCalls();
    EXPECT_TRUE(arrived.empty());
    TToDoReads::Finish();
}

}  // namespace
