/*
 * Drives the control through commands, macros, line edits and state queries, then compares the
 * buffer text, the caret or the status line with exact values. A recording status window takes the
 * place of the real one, so whatever the status object writes can be read back as one string. Most
 * tests load text first, because loading is what gives the control a page. Two check the state
 * without one: queries before any text is shown, and input after the buffer is closed.
 */
#include "Controls.h"
#include "tavrin/editor/control/EditorStateQueries.h"
#include "tavrin/editor/control/EditorStatus.h"

namespace tavrin {
namespace {

using Commands = TControlTest;

// Keeps the last text written to each panel, so a test sees the final state and not the number of
// writes.
struct TStatusBar : IStatusWindow {
    bool ShowsCodeView() override { return true; }
    void SetPanelText(int panel, std::string_view text) override { Panels[panel] = text; }
    void SetSimpleText(std::string_view text) override { Simple = text; }
    // Counts bytes, not pixels. "Searching for: abcdef" has 21 and does not fit, while "Searching
    // for: def" has exactly 18.
    bool FitsStatusBar(std::string_view text) override { return text.size() <= 18; }
    void ShowViewBar(bool) override {}
    void ShowRecordToolBar(bool) override {}
    void UpdateIncrSearchText() override {}
    void SetSearchWrapIndicator(bool) override {}

    // Simple text covers the panels as long as it is not empty, so the panels show again only
    // after an empty simple text has been written.
    std::string Line() const {
        return Simple.empty() ? Panels[spCaret] + "|" + Panels[spMode] + "|" + Panels[spModified] : Simple;
    }

    std::string Panels[5], Simple;
};

TEST_F(Commands, StatusFollowsTheText) {
    TStatusBar bar;
    TStatus status(bar);
    Control->SetStatus(&status);
    Show("你好");
    // Each of the two characters is two cells wide, so cell 5 is the end of the line.
    Click(At(1, 5));
    EXPECT_EQ(bar.Line(), "     1:   5|Insert|");
    status.SetTempText("Not found");
    Control->UpdateStatus();
    EXPECT_EQ(bar.Line(), "Not found");
    Control->Macros().BeginRecord();
    // A key press replaces the temporary text by itself; no UpdateStatus is needed here.
    QTest::keyClick(Control.get(), 'x');
    EXPECT_EQ(bar.Line(), "     1:   6|Recording|Modified");
    Control->Macros().EndRecord();
    // Takes the typed x back, which moves the caret from 6 to 5 and clears the modified mark
    // before the read-only mode is checked.
    Control->TextCommands().Undo();
    Buffer->SetReadOnly(true);
    Control->UpdateStatus();
    EXPECT_EQ(bar.Line(), "     1:   5|Read only|");

    AppIniFile().WriteString("Globals", "UseOldSearchUI", "1");
    EnvironmentOptions().SearchText = "abcdef";
    // The search text is cut from the front until the line fits, so the characters typed last stay
    // visible.
    status.SetSearching(true);
    EXPECT_EQ(bar.Line(), "Searching for: def");
}

TEST_F(Commands, APageMovedFromOutsideShowsItsPlaceAtOnce) {
    TStatusBar bar;
    TStatus status(bar);
    Control->SetStatus(&status);
    Show("one\ntwo\nthree");
    // As reopening a file puts its page back where it was left.
    MovePage(*Control->GetEditView(), {.Cursor = {.Col = 3, .LineNum = 2}});
    // Nothing asks for an update between the move and this check, so the move itself has to
    // refresh the status.
    EXPECT_EQ(bar.Line(), "     2:   3|Insert|");
}

TEST_F(Commands, GoesFromOneRunOfChangesToTheNext) {
    Show(NumberedLines(12));
    // Put counts lines from zero, while the caret lines in the table below count from one.
    for (const int line : {2, 3})
        Control->Lines().Put(line - 1, "saved");
    Buffer->SaveFile();
    for (const int line : {7, 8})
        Control->Lines().Put(line - 1, "unsaved");
    const struct {
        int From;
        TControlCommand Command;
        int To;
    } cases[] = {
        {1, TControlCommand::NextModification, 2},  {1, TControlCommand::NextUnsavedModification, 7},
        {2, TControlCommand::NextModification, 7},  {7, TControlCommand::NextModification, 7},
        {12, TControlCommand::PrevModification, 7}, {12, TControlCommand::PrevSavedModification, 2},
    };
    // A run counts as one stop, at its first line: from 2 the next stop is 7, not 3, and going
    // back from 12 also gives 7, not 8. With no further run the caret stays, as from 7.
    for (const auto& [from, command, to] : cases) {
        Control->Navigation().GotoLine(from);
        Control->ControlCommand(command);
        EXPECT_EQ(Control->PageState().CaretY(), to) << from;
    }
}

TEST_F(Commands, InsertsATemplateInOneUndoStep) {
    Show("  ifb x\n");
    // Column 6 is just behind "ifb", the token that the template replaces.
    Control->ShowLineCol(1, 6);
    Control->TextCommands().InsertTemplate(
        {.Lines = {"if", "end"}, .Line = 1, .Col = 1, .Indent = true, .ReplaceToken = true, .HighlightToken = true});
    EXPECT_EQ(Buffer->GetText(), "  if\n  end\n x\n");
    EXPECT_EQ(View().Cursor, (TEdPos{4, 2}));
    Control->TextCommands().Undo();
    EXPECT_EQ(Buffer->GetText(), "  ifb x\n");
}

TEST_F(Commands, AnswersQueriesAboutItsState) {
    const TEditorStateQueries queries(*Control);
    // Without a page the count is 0, whereas the text below gives 4, its final line break opening
    // an empty last line.
    EXPECT_EQ(queries.Answer(TZombieQuery::LineCount), TZombieAnswer(0));
    Show("first\n  second line\nthird\n");
    Control->ShowLineCol(2, 3);
    const struct {
        TZombieQuery query;
        int parameter;
        TZombieAnswer expected;
    } cases[] = {
        {TZombieQuery::CaretCol, 0, 3},
        {TZombieQuery::CaretLine, 0, 2},
        {TZombieQuery::LineCount, 0, 4},
        {TZombieQuery::LineText, 0, "  second line"},
        {TZombieQuery::LineLength, 3, 5},
        {TZombieQuery::TopLine, 0, 1},
    };
    // Parameter 0 asks for the caret's line, here 2; another number names the line itself, so 3
    // measures "third".
    for (const auto& [query, parameter, expected] : cases)
        EXPECT_EQ(queries.Answer(query, parameter), expected) << static_cast<int>(query);
    EXPECT_EQ(queries.AnnotationIntensity(), -1);
    EXPECT_EQ(queries.AnnotationGutterText(), "");
}

TEST_F(Commands, BlockEndsBeyondLine32767) {
    Show(NumberedLines(40'000));
    EXPECT_EQ(Control->Block().After(), 0);
    Control->Block().SelectAll();
    // The line number sits above the low sixteen bits. 40'001 << 16 is 2,621,505,536, more than a
    // signed 32-bit integer holds, hence the 64-bit operand.
    EXPECT_EQ(Control->Block().After(), int64_t{40'001} << 16);
    Control->Block().Cut();
    Control->Block().Paste();
    EXPECT_EQ(Control->LineCount(), 40'001);
}

// Indexes count from zero. The list goes from a b c to z a b c, then z A b c, and Delete(2) takes
// out b. Deleting the last line also removes the break before it.
TEST_F(Commands, LinesAreAList) {
    Show("a\nb");
    TEditStrings& lines = Control->Lines();
    lines.Add("c");
    lines.Insert(0, "z");
    lines.Put(1, "A");
    lines.Delete(2);
    EXPECT_EQ(lines.GetText(), "z\nA\nc");
    lines.Delete(2);
    EXPECT_EQ(lines.GetText(), "z\nA");
    EXPECT_THROW(lines.Get(3), EEditorError);
}

TEST_F(Commands, DoNothingOnceThePageIsGone) {
    Show("text");
    // The button is still down when the buffer closes, so the release arrives for a selection
    // whose page has gone.
    Hold(At(1, 1), At(1, 3));
    Close(*Buffer);
    QTest::mouseRelease(Client(), Qt::LeftButton);
    QTest::keyClick(Control.get(), 'x');
    for (int command = 0; command < 80; ++command)
        Control->ControlCommand(static_cast<TControlCommand>(command));
    // Rendering to a pixmap makes the control paint without a page.
    Control->grab();
    EXPECT_EQ(Control->LineCount(), 0);
}

}  // namespace
}  // namespace tavrin
