#include "tavrin/editor-core/marks/DebugMarks.h"

#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tests/tavrin/editor-core/Buffers.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using TBreakpointRef = Ref<IOTASourceBreakpoint>;

struct TFakeBreakpoint : IOTASourceBreakpoint {
    TFakeBreakpoint(std::string_view fileName, int line) : FileName(fileName), Line(line) {}
    bool GetEnabled() override { return Enabled; }
    std::string GetFileName() override { return FileName; }
    int GetLineNumber() override { return Line; }
    void SetFileName(std::string_view fileName) override { FileName = fileName, Changed(); }
    void SetLineNumber(int line) override { Line = line, Changed(); }
    void Changed() { EditorDebuggerEvents.SourceBreakpointChanged.Send(this); }

    // Of no interest to the editor.
    int AddNotifier(Ref<IOTABreakpointNotifier>) override { return -1; }
    void RemoveNotifier(int) override {}
    void SetEnabled(bool) override {}
    TOTABreakpointProperties GetProperties() override { return {}; }
    void SetProperties(TOTABreakpointProperties) override {}
    int GetCurPassCount() override { return 0; }
    bool DecPassCount() override { return false; }
    void ResetPassCount() override {}
    bool DefaultTrigger() override { return false; }
    bool EvaluateExpression() override { return false; }
    bool ValidInProcess(const Ref<IOTAProcess>&) override { return false; }
    bool ValidInCurrentProcess() override { return false; }
    void Edit(bool) override {}
    void Destruct() override {}

    std::string FileName;
    int Line;
    bool Enabled = true;
};

struct TFakeDebugger : IEditorDebugger {
    Ref<TFakeBreakpoint> Add(std::string_view fileName, int line) {
        auto breakpoint = New<TFakeBreakpoint>(fileName, line);
        EditorDebuggerEvents.SourceBreakpointAdded.Send(Breakpoints.emplace_back(breakpoint));
        return breakpoint;
    }
    void DeleteBreakpoint(const TBreakpointRef& breakpoint) override {
        std::erase(Breakpoints, breakpoint);
        EditorDebuggerEvents.SourceBreakpointDeleted.Send(breakpoint);
    }
    std::vector<TBreakpointRef> GetSourceBreakpoints() override { return Breakpoints; }
    TBreakpointRef RestoreBreakpoint(const TBreakpointRef&, std::string_view fileName, int line) override {
        return Add(fileName, line);
    }
    void ToggleBreakpoint(std::string_view, int, bool) override {}
    TBreakpointValidity GetValidity(const TBreakpointRef&) override { return ++Asked, Validity; }
    Ref<IInterface> GetCurrentProcess() override { return {}; }
    std::optional<std::vector<int>> GetSourceLines(std::string_view) override { return CodeLines; }
    bool GetReadOnlyOnRun() override { return false; }
    bool GetRearrangeLocalMenu() override { return false; }
    void AddWatch(std::string_view) override {}
    void Inspect(std::string_view, std::string_view, int) override {}

    std::vector<TBreakpointRef> Breakpoints;
    TBreakpointValidity Validity = TBreakpointValidity::Unknown;
    /// How often a breakpoint's validity was asked for.
    int Asked = 0;
    std::optional<std::vector<int>> CodeLines;
};

struct DebugMarks : TBufferTest {
    DebugMarks() { EditorDebugger = Debugger; }

    static std::vector<int> Flags(TEditBuffer& buffer) {
        std::vector<int> flags;
        for (int line = 1; line <= TotalLinesInBuffer(buffer.GetEkView()); ++line)
            flags.push_back(buffer.GetEkView().Editor->LineFlags(line) & 0xFF);
        return flags;
    }

    Ref<TFakeDebugger> Debugger = New<TFakeDebugger>();
};

// Undoing the edit that deleted a breakpoint's line brings the breakpoint back on it; redoing it deletes it again.
TEST_F(DebugMarks, ABreakpointMovesWithItsLineGoesWithItAndComesBackWithIt) {
    const auto breakpoint = Debugger->Add("Unit1.pas", 2);
    Debugger->Add("Other.pas", 1);
    TEditBuffer& buffer = Open("a\nb\nc");
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfEnabledBreak, 0));

    Replace(buffer, 2, 2, "\n");
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, lfEnabledBreak, 0));
    EXPECT_EQ(breakpoint->Line, 3);

    Replace(buffer, 3, 5, "");
    EXPECT_EQ(Debugger->Breakpoints.size(), 1u);
    const auto editor = SourceEditorOf(buffer);
    editor->Undo();
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, lfEnabledBreak, 0));
    ASSERT_EQ(Debugger->Breakpoints.size(), 2u);
    EXPECT_EQ(Debugger->Breakpoints.back()->GetLineNumber(), 3);

    editor->Redo();
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, 0));
    EXPECT_EQ(Debugger->Breakpoints.size(), 1u);
    editor->Undo();
    editor->Undo();
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfEnabledBreak, 0));
    ASSERT_EQ(Debugger->Breakpoints.size(), 2u);
    EXPECT_EQ(Debugger->Breakpoints.back()->GetLineNumber(), 2);

    // Deleted by hand once it is back, it stays deleted through a redo and an undo of the edit.
    editor->Redo();
    Debugger->DeleteBreakpoint(Debugger->Breakpoints.back());
    editor->Redo();
    editor->Undo();
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, 0, 0));
    EXPECT_EQ(Debugger->Breakpoints.size(), 1u);

    // An edit that cannot be undone deletes it for good: undoing a later one does not bring it back.
    Debugger->Add(buffer.FileName(), 3);
    {
        const auto writer = buffer.CreateWriter();
        writer->CopyTo(3);
        writer->DeleteTo(5);
    }
    EXPECT_EQ(Debugger->Breakpoints.size(), 1u);
    Replace(buffer, 0, 0, "\n");
    editor->Undo();
    EXPECT_EQ(Debugger->Breakpoints.size(), 1u);

    // Once the debugger's breakpoints have all gone, as a desktop loaded or the group closed takes them, undoing the
    // edit brings back none of those of before.
    Replace(buffer, 0, 0, "\n");
    Debugger->Add(buffer.FileName(), 2);
    Replace(buffer, 1, 3, "");
    Debugger->Breakpoints.clear();
    EditorDebuggerEvents.SourceBreakpointsCleared.Send();
    editor->Undo();
    EXPECT_TRUE(Debugger->Breakpoints.empty());
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, 0, 0));
}

// One step of several edits, as a writer that can be undone makes, that deletes the lines of two breakpoints brings
// each back on its own line.
TEST_F(DebugMarks, UndoingAStepOfSeveralDeletionsBringsEachBreakpointBackOnItsLine) {
    TEditBuffer& buffer = Open("a\nb\nc\nd\ne");
    Debugger->Add(buffer.FileName(), 2);
    Debugger->Add(buffer.FileName(), 4);
    {
        const auto writer = buffer.CreateUndoableWriter();
        writer->CopyTo(2);
        writer->DeleteTo(4);
        writer->CopyTo(6);
        writer->DeleteTo(8);
    }
    EXPECT_EQ(buffer.GetText(), "a\nc\ne");
    EXPECT_TRUE(Debugger->Breakpoints.empty());
    SourceEditorOf(buffer)->Undo();
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfEnabledBreak, 0, lfEnabledBreak, 0));
    SourceEditorOf(buffer)->Redo();
    SourceEditorOf(buffer)->Undo();
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfEnabledBreak, 0, lfEnabledBreak, 0));
}

// Saved under a new name, the text is that file's: undoing an edit made before brings the breakpoint that it deleted
// back in the new file, as discarding the edits of a text renamed unsaved does.
TEST_F(DebugMarks, ABreakpointThatAnEditDeletedComesBackInTheFileThatTheTextHasBecome) {
    TEditBuffer& buffer = Open("a\nb\nc\nd");
    Debugger->Add(buffer.FileName(), 2);
    Replace(buffer, 2, 4, "");
    buffer.Rename(Folder / "New.pas");
    buffer.SaveFile();
    SourceEditorOf(buffer)->Undo();
    ASSERT_EQ(Debugger->Breakpoints.size(), 1u);
    EXPECT_EQ(Debugger->Breakpoints.front()->GetFileName(), Folder / "New.pas");
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfEnabledBreak, 0, 0));

    buffer.SaveFile();
    Debugger->Add(buffer.FileName(), 3);
    Replace(buffer, 4, 6, "");
    buffer.Rename(Folder / "Other.pas");
    Close(buffer);
    ASSERT_EQ(Debugger->Breakpoints.size(), 2u);
    for (const auto& breakpoint : Debugger->Breakpoints)
        EXPECT_EQ(breakpoint->GetFileName(), Folder / "Other.pas");
    EXPECT_EQ(Debugger->Breakpoints.back()->GetLineNumber(), 3);
}

TEST_F(DebugMarks, BreakpointsFollowTheDebuggerAReloadAndARename) {
    TEditBuffer& buffer = Open("a\nb\nc");
    const auto first = Debugger->Add(buffer.FileName(), 1), second = Debugger->Add(buffer.FileName(), 1);
    second->Enabled = false;
    second->SetLineNumber(3);
    EXPECT_THAT(Flags(buffer), ElementsAre(lfEnabledBreak, 0, lfDisabledBreak));

    Debugger->DeleteBreakpoint(second);
    Debugger->Validity = TBreakpointValidity::Invalid;
    EditorDebuggerEvents.ProcessStateChanged.Send();
    buffer.ReloadFile();
    buffer.Rename(Folder / "New.pas");
    EXPECT_THAT(Flags(buffer), ElementsAre(lfEnabledBreak | lfInvalidBreak, 0, 0));
    EXPECT_EQ(first->FileName, Folder / "New.pas");
}

// A breakpoint that an edit deleted with its line is still on that line in the file: it comes back when the edits are
// discarded, by a reload or by closing the text unsaved, and stays gone once the edit is saved.
TEST_F(DebugMarks, ABreakpointThatAnUnsavedEditDeletedComesBackWhenTheEditsAreDiscarded) {
    const auto lines = [&] {
        std::vector<std::pair<std::string, int>> found;
        for (const auto& breakpoint : Debugger->Breakpoints)
            found.emplace_back(ExtractFileName(breakpoint->GetFileName()), breakpoint->GetLineNumber());
        for (const auto& [breakpoint, line] : BreakpointsDeletedByEdits())
            found.emplace_back("deleted", line);
        return found;
    };
    using Line = std::pair<std::string, int>;
    TEditBuffer& buffer = Open("a\nb\nc\nd");
    Debugger->Add(buffer.FileName(), 2);
    Debugger->Add(buffer.FileName(), 4);

    Replace(buffer, 2, 4, "");
    EXPECT_THAT(lines(), ElementsAre(Line("Unit1.pas", 3), Line("deleted", 2)));
    // Undone, the edit deletes nothing; redone, it deletes the breakpoint again.
    SourceEditorOf(buffer)->Undo();
    EXPECT_THAT(lines(), ElementsAre(Line("Unit1.pas", 4), Line("Unit1.pas", 2)));
    SourceEditorOf(buffer)->Redo();
    EXPECT_THAT(lines(), ElementsAre(Line("Unit1.pas", 3), Line("deleted", 2)));
    buffer.ReloadFile();
    EXPECT_THAT(lines(), ElementsAre(Line("Unit1.pas", 4), Line("Unit1.pas", 2)));
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfEnabledBreak, 0, lfEnabledBreak));

    // Saved, the deletion stands, and closing the text unsaved leaves the breakpoints where the save put them.
    Replace(buffer, 2, 4, "");
    buffer.SaveFile();
    Replace(buffer, 1, 1, "\n");
    EXPECT_THAT(lines(), ElementsAre(Line("Unit1.pas", 4)));
    Close(buffer);
    EXPECT_THAT(lines(), ElementsAre(Line("Unit1.pas", 3)));
}

// A save whose file is put back leaves the old file on the disk: the breakpoints' lines in it are those of before the
// save, for one that typed lines moved as for one whose line an edit deleted.
TEST_F(DebugMarks, AfterASaveThatWasPutBackTheBreakpointsHaveTheLinesOfTheFileBeforeIt) {
    TEditBuffer& buffer = Open("a\nb\nc\nd");
    const auto moved = Debugger->Add(buffer.FileName(), 4);
    Debugger->Add(buffer.FileName(), 2);
    Replace(buffer, 1, 1, "\n\n");
    Replace(buffer, 4, 6, "");
    EXPECT_EQ(moved->Line, 5);
    buffer.WriteSave();
    EXPECT_EQ(SavedBreakpointLine(*moved), 5);
    EXPECT_TRUE(BreakpointsDeletedByEdits().empty());

    buffer.SaveUndone();
    EXPECT_EQ(SavedBreakpointLine(*moved), 4);
    ASSERT_EQ(BreakpointsDeletedByEdits().size(), 1u);
    EXPECT_EQ(BreakpointsDeletedByEdits().front().second, 2);
    Close(buffer);
    EXPECT_EQ(moved->Line, 4);
    ASSERT_EQ(Debugger->Breakpoints.size(), 2u);
    EXPECT_EQ(Debugger->Breakpoints.back()->GetLineNumber(), 2);
}

// The debugger answers for each breakpoint of a start: each answer marks the line of its breakpoint alone, so that a
// start with a great many breakpoints does not mark every line again for each. Two on one line show as before.
TEST_F(DebugMarks, AnAnswerForABreakpointMarksItsOwnLineAlone) {
    constexpr int Count = 2000;
    std::string text;
    for (int line = 1; line <= Count; ++line)
        text += "a\n";
    std::vector<Ref<TFakeBreakpoint>> breakpoints;
    for (int line = 1; line <= Count; ++line)
        breakpoints.push_back(Debugger->Add(Folder / "Unit1.pas", line));
    const auto second = Debugger->Add(Folder / "Unit1.pas", 2);
    second->Enabled = false;
    TEditBuffer& buffer = Open(text);
    ASSERT_EQ(buffer.GetEkView().Editor->LineFlags(3) & lfAnyBreak, lfEnabledBreak);

    Debugger->Asked = 0;
    Debugger->Validity = TBreakpointValidity::Verified;
    for (const auto& breakpoint : breakpoints)
        breakpoint->Changed();
    second->Changed();
    EXPECT_EQ(Debugger->Asked, Count + 1);
    const std::vector<int> flags = Flags(buffer);
    EXPECT_EQ(std::ranges::count(flags, lfEnabledBreak | lfVerifiedBreak), Count - 1);
    EXPECT_EQ(flags.at(1), lfDisabledBreak | lfVerifiedBreak);
}

// A desktop loaded while its unit is open adds its breakpoints one by one, and ending the session deletes them: each
// marks or clears its own line alone, where each marked every line of the unit again. Two on one line show as before.
TEST_F(DebugMarks, ABreakpointAddedOrDeletedInAnOpenUnitMarksItsOwnLineAlone) {
    constexpr int Count = 2000;
    std::string text;
    for (int line = 1; line <= Count; ++line)
        text += "a\n";
    TEditBuffer& buffer = Open(text);

    Debugger->Asked = 0;
    for (int line = 1; line <= Count; ++line)
        Debugger->Add(Folder / "Unit1.pas", line);
    const auto second = Debugger->Add(Folder / "Unit1.pas", 2);
    second->Enabled = false;
    second->Changed();
    EXPECT_EQ(Debugger->Asked, Count + 2);
    std::vector<int> flags = Flags(buffer);
    EXPECT_EQ(std::ranges::count(flags, lfEnabledBreak), Count - 1);
    EXPECT_EQ(flags.at(1), lfDisabledBreak);

    Debugger->Asked = 0;
    Debugger->DeleteBreakpoint(second);
    EXPECT_EQ(Flags(buffer).at(1), lfEnabledBreak);
    while (!Debugger->Breakpoints.empty())
        Debugger->DeleteBreakpoint(Debugger->Breakpoints.back());
    EXPECT_EQ(Debugger->Asked, 1);
    flags = Flags(buffer);
    EXPECT_EQ(std::ranges::count(flags, 0), std::ssize(flags));
}

// Breakpoints deleted from among the others, the first of two on a line among them, leave the rest marked and
// following the unit: the line shows the one left on it, and a rename renames those left alone.
TEST_F(DebugMarks, BreakpointsDeletedFromAmongOthersLeaveTheRestMarkedAndFollowing) {
    TEditBuffer& buffer = Open("a\nb\nc\nd");
    const auto first = Debugger->Add(buffer.FileName(), 1), shared = Debugger->Add(buffer.FileName(), 2),
               kept = Debugger->Add(buffer.FileName(), 2), last = Debugger->Add(buffer.FileName(), 4);
    kept->Enabled = false;
    kept->Changed();
    EXPECT_THAT(Flags(buffer), ElementsAre(lfEnabledBreak, lfDisabledBreak, 0, lfEnabledBreak));

    Debugger->DeleteBreakpoint(shared);
    Debugger->DeleteBreakpoint(first);
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfDisabledBreak, 0, lfEnabledBreak));

    const std::string oldName = buffer.FileName();
    buffer.Rename(Folder / "New.pas");
    EXPECT_EQ(kept->FileName, Folder / "New.pas");
    EXPECT_EQ(last->FileName, Folder / "New.pas");
    EXPECT_EQ(first->FileName, oldName);
    EXPECT_EQ(shared->FileName, oldName);
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfDisabledBreak, 0, lfEnabledBreak));
}

TEST_F(DebugMarks, TheLastLineCanHaveCode) {
    TEditView& view = *OpenNewView(Open("a\nb"));
    Debugger->CodeLines = {2, 900};
    view.ViewAssignedToEditor();
    EXPECT_FALSE(view.IsBreakpointableLine(1));
    EXPECT_TRUE(view.IsBreakpointableLine(2));
    EXPECT_FALSE(view.IsBreakpointableLine(900));
}

TEST_F(DebugMarks, EachProcessHasItsExecutionPointInTheLinesAsCompiled) {
    TEditBuffer& buffer = Open("a\nb");
    FreezeBuffers();
    Replace(buffer, 0, 0, "\n");
    const Ref<IInterface> one = New<IInterface>(), two = New<IInterface>();
    EditorDebuggerEvents.ProcessCreated.Send(one);
    MoveEditorCPU("Unit1.pas", 1);
    EditorDebuggerEvents.ProcessCreated.Send(two);
    MoveEditorCPU(buffer.FileName(), 1);
    MoveEditorCPU(buffer.FileName(), 2);
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfAnyExecutionPoint, lfExecutionPoint));
    EXPECT_EQ(buffer.Views().at(0)->EkView.Cursor.LineNum, 3);

    EditorDebuggerEvents.CurrentProcessChanged.Send(one);
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfExecutionPoint, lfAnyExecutionPoint));
    EditorDebuggerEvents.ProcessDestroyed.Send(two);
    MoveEditorCPU("", 0);
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, 0));
}

// Also in a file that was opened after the program was built, as where the debugger stops.
TEST_F(DebugMarks, LinesWithCodeFollowTheTextAsItIsEdited) {
    TEditBuffer& buffer = Open("a\nb\nc");
    TEditView& view = *OpenNewView(buffer);
    Debugger->CodeLines = {2};
    view.ViewAssignedToEditor();
    Replace(buffer, 0, 0, "\n");
    std::vector<bool> code;
    for (int line = 1; line <= 4; ++line)
        code.push_back(view.IsBreakpointableLine(RealToFrozen(view.EkView, line)));
    EXPECT_THAT(code, ElementsAre(false, false, true, false));
}

// Read again at the next stop, after lines above were deleted: the last line built still has its mark.
TEST_F(DebugMarks, LinesWithCodeReadAgainAfterLinesWereDeletedKeepTheLastOnes) {
    TEditBuffer& buffer = Open("a\nb\nc\nd");
    TEditView& view = *OpenNewView(buffer);
    Debugger->CodeLines = {3, 4};
    view.ViewAssignedToEditor();
    Replace(buffer, 0, 4, "");
    view.ViewAssignedToEditor();
    std::vector<bool> code;
    for (int line = 1; line <= 2; ++line)
        code.push_back(view.IsBreakpointableLine(RealToFrozen(view.EkView, line)));
    EXPECT_THAT(code, ElementsAre(true, true));
}

// A step moves the execution point from one line to the next at its stop, with no moment between without it; a
// program that runs on loses it after a step's time, and one that ends at once.
TEST_F(DebugMarks, TheExecutionPointGoesOnceItsProcessRunsOnForLongerThanAStep) {
    TEditBuffer& buffer = Open("a\nb\nc");
    const Ref<IInterface> stopped = New<IInterface>(), running = New<IInterface>();
    EditorDebuggerEvents.ProcessCreated.Send(stopped);
    MoveEditorCPU(buffer.FileName(), 1);
    EditorDebuggerEvents.ProcessCreated.Send(running);
    MoveEditorCPU(buffer.FileName(), 2);

    EditorDebuggerEvents.ProcessRunning.Send(running);
    EXPECT_THAT(Flags(buffer), ElementsAre(lfAnyExecutionPoint, lfExecutionPoint, 0)) << "a step is under way";
    MoveEditorCPU(buffer.FileName(), 3);
    EXPECT_THAT(Flags(buffer), ElementsAre(lfAnyExecutionPoint, 0, lfExecutionPoint));
    // The step's stop is not undone by the wait of the run before it.
    EXPECT_FALSE(WaitUntil([&] { return Flags(buffer)[2] == 0; }, TMilliseconds(300)));

    EditorDebuggerEvents.ProcessRunning.Send(running);
    EXPECT_TRUE(WaitUntil([&] { return Flags(buffer)[2] == 0; }));
    EXPECT_THAT(Flags(buffer), ElementsAre(lfAnyExecutionPoint, 0, 0)) << "the other process still stands";

    EditorDebuggerEvents.ProcessRunning.Send(stopped);
    EditorDebuggerEvents.ProcessDestroyed.Send(stopped);
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, 0)) << "the program's end takes it away at once";
    EditorDebuggerEvents.ProcessDestroyed.Send(running);
}

// A stop in a unit with a form is marked as it opens: what readies the form's opening is not waited for, the form
// following the unit's code, and a later stop lands over it at once.
TEST_F(DebugMarks, AStopInAUnitWithAFormIsMarkedWithoutWaitingForItsForm) {
    bool readied = false;
    SetFormsOpenedWith([](std::string_view name) { return TStrings{ChangeFileExt(name, ".sfm")}; },
                       [&](std::function<void()>) { readied = true; });
    TFinally unset([] { SetFormsOpenedWith({}); });
    /// Opens a file shown during debugging as a buffer of the test's.
    struct TOpener : TFileOpenHandler {
        std::function<void(const std::string&)> Opened;
        void GetFilters(TFilterList&, bool) override {}
        bool CanOpen(int, const std::string&) override { return true; }
        TDocModule* FileOpen(int, const std::string& fileName, bool) override {
            Opened(fileName);
            return nullptr;
        }
    } opener;
    opener.Opened = [&](const std::string& fileName) { Open(ReadFile(fileName), ExtractFileName(fileName)); };
    TFileOpenHandler* const before = std::exchange(DefaultFileHandler, &opener);
    TFinally restore([&] { DefaultFileHandler = before; });
    WriteFile(Folder / "Unit1.pas", "a\nb\nc");
    WriteFile(Folder / "Unit1.sfm", "object Form1: TForm1\nend\n");
    const Ref<IInterface> process = New<IInterface>();
    EditorDebuggerEvents.ProcessCreated.Send(process);

    MoveEditorCPU(Folder / "Unit1.pas", 2);
    EXPECT_FALSE(readied);
    ASSERT_EQ(Buffers.size(), 1u);
    EXPECT_THAT(Flags(*Buffers.front()), ElementsAre(0, lfExecutionPoint, 0));
    MoveEditorCPU(Folder / "Unit1.pas", 3);
    EXPECT_THAT(Flags(*Buffers.front()), ElementsAre(0, 0, lfExecutionPoint));
    EditorDebuggerEvents.ProcessDestroyed.Send(process);
}

TEST_F(DebugMarks, ThereIsOneErrorLineAndItLiesInTheText) {
    TEditBuffer &first = Open("a\nb"), &second = Open("a\nb", "Unit2.pas");
    ShowError(first.FileName(), 99, 0, {});
    EXPECT_THAT(Flags(first), ElementsAre(0, lfErrorLine));
    EXPECT_FALSE(first.GetIsModified());

    ShowError(second.FileName(), 0, 0, {});
    ShowError(Folder / "Missing.pas", 1, 1, {});
    Replace(second, 0, 0, "\n");
    EXPECT_THAT(Flags(first), ElementsAre(0, 0));
    EXPECT_THAT(Flags(second), ElementsAre(0, lfErrorLine, 0));

    ShowInEditor("", 0, 1, {smError, smUnShow});
    EXPECT_THAT(Flags(second), ElementsAre(0, 0, 0));
    EXPECT_EQ(CurError.CurLine, 0);
}

TEST_F(DebugMarks, AnErrorLineOfTheRunningProgramGoesWhenItEnds) {
    TEditBuffer& buffer = Open("a\nb\nc");
    const Ref<IInterface> process = New<IInterface>();
    EditorDebuggerEvents.ProcessCreated.Send(process);
    // As the call stack shows a caller's line.
    ShowInEditor(buffer.FileName(), 2, 1, {smFrozenLine, smError, smOpenedDuringDebugging});
    EXPECT_THAT(Flags(buffer), ElementsAre(0, lfErrorLine, 0));
    EditorDebuggerEvents.ProcessDestroyed.Send(process);
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, 0));

    // A compiler's message is no place of a program: it stays.
    EditorDebuggerEvents.ProcessCreated.Send(process);
    ShowError(buffer.FileName(), 3, 1, {});
    EditorDebuggerEvents.ProcessDestroyed.Send(process);
    EXPECT_THAT(Flags(buffer), ElementsAre(0, 0, lfErrorLine));
}

}  // namespace
}  // namespace tavrin
