/*
 * Checks the text of message lines, how their places follow edits, and how groups give up their
 * lines. The tracking tests change an open buffer by offsets and then ask a line where it leads
 * now. Removal has two stages: a line leaves its group at once but is freed when posted calls run.
 * Tests therefore hold weak references and call ProcessPostedCalls to move from one stage to the
 * next.
 */
#include "tavrin/editor-core/messages/MsgLines.h"

#include "base/Scope.h"
#include "tavrin/editor-core/messages/SearchLines.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tests/tavrin/editor-core/Buffers.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

TCompilerMsgLine& AddError(IMessageGroup& group, TMessagePlace place) {
    return group.Add<TCompilerMsgLine>(TMsgKind::Error, place, "Oops", "Ormic");
}

/// 0 for a line that leads nowhere.
int LineNow(const TFileMessageLine& line) {
    return line.TrackedPlace() ? line.TrackedPlace()->Line : 0;
}

struct MsgLines : TBufferTest {
    MsgLines() { InitShowSource(); }
    ~MsgLines() override {
        DoneShowSource();
        DoneMsgLines();
    }

    IMessageGroup& Build = LineBufferList().BuildGroup();
};

TEST_F(MsgLines, CompilerLinesNameOnlyWhatTheyHave) {
    // The place is shortened to the file name, a line number of -3 is shown as 1, and Info adds no
    // word of its own. The "%s" must come out unchanged, so the message may not be used as a
    // format string.
    const struct {
        TMsgKind kind;
        TMessagePlace place;
        std::string prefix, expected;
    } cases[] = {
        {TMsgKind::Error, {"/src/Unit1.pas", 12}, "Ormic", "[Ormic Error] Unit1.pas(12): 100%s"},
        {TMsgKind::Fatal, {"Unit1.pas", -3}, "", "[Fatal Error] Unit1.pas(1): 100%s"},
        {TMsgKind::Info, {}, "Tool", "[Tool] 100%s"},
        {TMsgKind::Info, {}, "", "100%s"},
    };
    for (const auto& [kind, place, prefix, expected] : cases)
        EXPECT_EQ(Build.Add<TCompilerMsgLine>(kind, place, "100%s", prefix).GetLineText(), expected);

    // Below a parent the kind and the prefix are dropped: "T" and Error do not appear in the
    // child's text.
    auto& child = Build.GetLines()[0]->AddChild<TCompilerMsgLine>(TMsgKind::Error, TMessagePlace{"a.pas", 2}, "x", "T");
    EXPECT_EQ(child.GetLineText(), "a.pas(2): x");
    EXPECT_EQ(Build.GetErrorCount(), 2);
}

TEST_F(MsgLines, AResultIsCutAroundItsMatch) {
    auto& title = Build.Add<TFindTitleLine>("a.pas", "/src/a.pas");
    // Start 6 and length 3 pick "Foo" out of the text. Below its title the line gives the short
    // file name; the line added directly to the group further down gives the whole path.
    const auto pieces = title.AddChild<TFileFindLine>(TMessagePlace{"/src/a.pas", 3}, "é := Foo;", 6, 3).Pieces();
    EXPECT_THAT((TStrings{pieces.Before, pieces.Match, pieces.After}), ElementsAre("a.pas(3): é := ", "Foo", ";"));
    // A match that starts beyond the end of "ab" must not be cut out of range; the whole text
    // stays in front of it.
    EXPECT_EQ(Build.Add<TFileFindLine>(TMessagePlace{"/src/a.pas", 3}, "ab", 9, 9).Pieces().Before,
              "/src/a.pas(3): ab");
}

TEST_F(MsgLines, FollowEditsWhetherTheFileOpensBeforeOrAfter) {
    const std::string name = Folder / "Unit1.pas";
    auto& early = AddError(Build, {name, 2});
    TEditBuffer& buffer = Open("a\nb\nc\n");
    auto& late = AddError(Build, {name, 3});
    // Two lines are inserted at the top, so 2 becomes 4 for the line added before the file was
    // opened, and 3 becomes 5 for the one added afterwards.
    Replace(buffer, 0, 0, "x\ny\n");
    EXPECT_THAT((std::vector{LineNow(early), LineNow(late)}), ElementsAre(4, 5));

    Close(buffer);
    // Closing must keep the moved place. Reopened, the line starts at 5, and deleting "x\n" takes
    // it to 4; had it fallen back to the original 3, the result would be 2.
    Replace(Open("x\ny\na\nb\nc\n"), 0, 2, "");
    EXPECT_EQ(LineNow(late), 4);
}

TEST_F(MsgLines, ALineWhoseTextIsDeletedLeadsNowhereAndLeavesNoTrace) {
    TEditBuffer& buffer = Open("a\nb\nc\n");
    auto& doomed = AddError(Build, {buffer.FileName(), 2});
    Replace(buffer, 0, 0, "x\n");
    Replace(buffer, 4, 6, "");
    EXPECT_EQ(LineNow(doomed), 0);
    // With no place left this does nothing, and in particular it does not remove the line.
    doomed.GotoSource();
    EXPECT_EQ(Build.GetCount(), 1);

    auto& heir = AddError(*LineBufferList().AddList("Other"), {buffer.FileName(), 3});
    // Frees the way for the second check: once the doomed line is cleared, a further edit must
    // still move the line of the other group, from 3 to 4.
    Build.Clear();
    Replace(buffer, 0, 0, "y\n");
    EXPECT_EQ(LineNow(heir), 4);
}

TEST_F(MsgLines, ALineWhoseFileFailsToOpenIsRemovedAnnouncedAndThenFreed) {
    // Accepts any file and then throws on opening, which drives GotoSource into its failure path.
    struct : TFileOpenHandler {
        void GetFilters(TFilterList&, bool) override {}
        bool CanOpen(int, const std::string&) override { return true; }
        TDocModule* FileOpen(int, const std::string&, bool) override { throw Exception("Unreadable"); }
    } failing;
    const TScopedValue handler(DefaultFileHandler, &failing);
    WriteFile(Folder / "Bad.pas", "text");
    const TWeak line = &AddError(Build, {Folder / "Bad.pas", 1});
    const TLine& next = Build.Add<TTitleLine>("Next");
    int announced = 0;
    const auto counting = Build.LinesRemoved.Add([&] { ++announced; });
    // The handler refers to a local counter while the group outlives the test body, so it must be
    // taken off even if a check leaves early.
    const TFinally stopCounting([&] { Build.LinesRemoved.Remove(counting); });
    EXPECT_ANY_THROW(line->GotoSource());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(next.Index(), 0);
    // The line has left the group, and the next one has moved up to index 0, but the object still
    // exists because the failing call ran inside it. It is freed once the posted calls are
    // processed.
    EXPECT_TRUE(line);
    ProcessPostedCalls();
    EXPECT_FALSE(line);
}

TEST_F(MsgLines, GroupsAreFoundByExactNameAndTheBuildGroupStays) {
    TLineBufferList& list = LineBufferList();
    const auto plain = list.AddList("Find");
    // A search list and a plain list may share a name. Asking for the search list again returns
    // the same one, while GetGroup finds the plain one; "find" is a third group because case
    // counts.
    const auto search = list.AddSearchList("Find");
    const auto pinned = list.AddList("find");
    EXPECT_EQ(list.AddSearchList("Find"), search);
    EXPECT_EQ(list.GetGroup("Find"), plain);

    // Removing the build group has no effect. It keeps index 0, so the search list moves up to 1
    // once the plain list is gone, and the removed list reports -1.
    list.RemoveList(&Build);
    list.RemoveList(plain);
    EXPECT_THAT((std::vector{plain->GetGroupIndex(), search->GetGroupIndex()}), ElementsAre(-1, 1));

    // A group that may not be closed survives ClearAll but loses its lines.
    pinned->SetCanClose(false);
    pinned->Add<TTitleLine>("x");
    list.ClearAll();
    EXPECT_THAT(list.Items(), ElementsAre(Ref(&Build), pinned));
    EXPECT_EQ(pinned->GetCount(), 0);
}

TEST_F(MsgLines, ClearingEmptiesTheGroupAtOnceAndFreesItsLinesInLaterTurns) {
    std::vector<TWeak<TLine>> old;
    // Enough lines that freeing them may be spread over several turns.
    for (int i = 0; i < 3000; ++i)
        old.emplace_back(&Build.Add<TTitleLine>("old"));
    int announced = 0;
    const auto counting = Build.LinesRemoved.Add([&] { ++announced; });
    const TFinally stopCounting([&] { Build.LinesRemoved.Remove(counting); });
    Build.Clear();
    EXPECT_EQ(Build.GetCount(), 0);
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(old.front());
    // The new line gets index 0 although old lines are still alive, so those no longer count as
    // part of the group.
    EXPECT_EQ(Build.Add<TTitleLine>("new").Index(), 0);

    // The limit of 1000 turns ends the loop with a failed check, not a hang, if the lines are
    // never freed.
    for (int turn = 0; turn < 1000 && std::ranges::any_of(old, [](auto& line) { return bool(line); }); ++turn)
        ProcessPostedCalls();
    EXPECT_TRUE(std::ranges::none_of(old, [](auto& line) { return bool(line); }));
    ASSERT_EQ(Build.GetCount(), 1);
    EXPECT_EQ(Build.GetLines()[0]->GetLineText(), "new");
    // The count goes from 1 to 2 here, so freeing the old lines in between announced nothing
    // further.
    Build.Clear();
    EXPECT_EQ(announced, 2);
}

TEST_F(MsgLines, AWorkerMayNotAddLines) {
    // The check sits inside the thread because an exception that leaves a thread function ends the
    // program.
    std::thread([&] { EXPECT_THROW(Build.Add<TTitleLine>("x"), EInvalidOperation); }).join();
}

}  // namespace
}  // namespace tavrin
