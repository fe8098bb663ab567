/*
 * Moves the cursor of one edit view for plug-ins, and reads, inserts, deletes and searches text at
 * it. The cursor is the kernel's own, so moves made here and by the user act on the same place.
 * Most moves run through Move or Moving, which compare the cursor before and after to answer
 * whether it moved; repeated edits run through Repeat, which watches the buffer's changed flag
 * instead. The object keeps its own stack of positions and its own search and replace settings,
 * which start as a copy of the last ones in the environment options.
 */
#include "base/Streams.h"
#include "base/Utf8.h"
#include "edit-engine/text/Chars.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/control/EditorBlock.h"
#include "tavrin/editor/control/input/EditorKeys.h"
#include "tavrin/editor/search/ReplaceDialog.h"
#include "tavrin/editor/search/VClient.h"
#include "tavrin/editor/services/OTAEditView.h"
#include "tavrin/editor/services/ViewFace.h"
#include "tavrin/editor/window/GotoLineDialog.h"

namespace tavrin {
namespace {

/// The plug-in's options are the engine's first flags, bit for bit.
constexpr uint64_t SharedSearchBits = (1 << (static_cast<int>(sfRegExp) + 1)) - 1;
// Bounds the buffer that Read allocates for a large count, and the length that RipText asks for.
constexpr int MaxRead = 4096;

// Drops the engine flags above sfRegExp, which the plug-in's set cannot express. Were sfRegExp bit
// 3, the mask would be (1 << 4) - 1 = 15, the four lowest bits.
TOTASearchOptions ToOTA(TEdSearchFlags flags) {
    return TOTASearchOptions::FromBits(flags.Bits() & SharedSearchBits);
}

// The same flags fill both flag fields, so one record serves a search and a replace alike. The
// choice of BRIEF expressions comes from the environment options at each call, not from the
// plug-in.
TEdSearchRec ToRecord(const TOTASearch& search) {
    const auto flags = TEdSearchFlags::FromBits(search.Options.Bits());
    return {flags,
            search.SearchText,
            flags,
            search.ReplaceText,
            search.ReplaceAll,
            search.PromptOnReplace,
            EnvironmentOptions().BRIEFRegEx.Value()};
}

// A plain miss leaves the message empty; only a failure with an error other than SearchOk, such as
// a bad pattern, brings a text.
TOTASearchResult ToOTA(const TSearchOutcome& outcome, int replaceCount = 0) {
    return {outcome.Found, replaceCount,
            outcome.Found || outcome.Error == SearchOk ? "" : GetSearchErrorString(outcome.Error)};
}

class TOTAEditPosition : public IOTAEditPosition, TViewFace {
public:
    explicit TOTAEditPosition(TEditView& view) : TViewFace(view) {
        TEnvironmentOptions& last = EnvironmentOptions();
        FSearch = {.SearchText = last.SearchText, .Options = ToOTA(last.GetSearchFlags())};
        FReplace = {last.ReplaceSearchText, last.ReplaceText, ToOTA(last.GetReplaceFlags()), last.ReplacePrompt.Value(),
                    last.ReplaceAll};
    }

    // Reading

    int GetRow() override { return Ek().Cursor.LineNum; }
    int GetColumn() override { return Ek().Cursor.Col; }
    int GetLastRow() override { return TotalLinesInBuffer(Ek()); }
    // The namespace is spelled out because the member's name hides the function's; without it the
    // call would not reach the kernel.
    int DistanceToTab(bool forward) override { return tavrin::DistanceToTab(Ek(), false, forward); }
    // 0 means that nothing could be read, as at the end of the text.
    char32_t GetCharacter() override {
        const std::string text = Read(1);
        return text.empty() ? 0 : DecodeUtf8(text, 0).Code;
    }
    bool GetIsWordCharacter() override { return IsWordCharAt(Read(1), 0); }
    // The test for 0 keeps the end of the text from counting as white space; blanks, tabs and line
    // ends do count.
    bool GetIsWhitespace() override { return GetCharacter() != 0 && GetCharacter() <= ' '; }

    // A positive count is a number of characters, and one of them can take 4 bytes in UTF-8: count
    // 3 reads up to 12 bytes and LeftChars cuts them to 3 characters. The buffer stops at 4 * 4096
    // = 16384 bytes. A count of 0 or less reads the rest of the line with its line end.
    std::string Read(int count) override {
        constexpr int MaxCharBytes = 4;
        const TCharPos at = EdPosToCharPos(Ek(), Ek().Cursor);
        TEdFile file;
        SeekTo(Ek(), file, ConvertCharPosToPos(Ek(), at), TSeekOrigin::Start);
        std::string text(
            count > 0 ? size_t{MaxCharBytes} * std::min(count, MaxRead) : GetLineLength(Ek(), at.LineNum) + CRLF.size(),
            '\0');
        // Near the end of the text fewer bytes arrive than were asked for; without the resize the
        // string would end in zero bytes.
        text.resize(ReadChars(Ek(), file, text.data(), text.size()));
        if (count > 0)
            return std::string(LeftChars(text, count));
        // The buffer is sized for the whole line, so from the middle of a line it runs on into the
        // next one and must be cut. From "ab", CR, LF, "cd" the CR and LF both stay; after a lone
        // LF just that one byte does.
        const size_t end = text.find_first_of(CRLF);
        return end == text.npos ? text : text.substr(0, end + (text.substr(end).starts_with(CRLF) ? 2 : 1));
    }

    std::string RipText(std::string_view validChars, TFlagSet<TOTARipFlag> flags) override {
        using enum TOTARipFlag;
        const TCharTest belongs = [&](char c) {
            // Special covers the visible ASCII signs that are neither letter nor digit. A blank or
            // a byte above ASCII is in no class and gets in through validChars or Invert alone.
            const bool isLetter = IsAsciiLetter(c), isSpecial = c > ' ' && c < '\x7F' && !isLetter && !IsDigit(c);
            const bool inClass = isLetter     ? flags.Has(c == AsciiUpper(c) ? UpperCase : LowerCase)
                                 : IsDigit(c) ? flags.Has(Digits)
                                              : isSpecial && flags.Has(Special);
            // The comparison flips the answer under Invert: with Digits set, '7' belongs, and with
            // Digits and Invert it does not.
            return (inClass || validChars.find(c) != validChars.npos) != flags.Has(Invert);
        };
        const TCharTest never = [](char) { return false; };
        // One side gets the real test and the other one that always fails, so the token grows from
        // the cursor in a single direction.
        const bool backward = flags.Has(Backward);
        return RipEditorToken(FEditView.Get(), MaxRead, backward ? belongs : never, backward ? never : belongs, false,
                              !IsAscii(validChars) || flags.Has(Invert) ? reAll : reNone)
            .Text;
    }

    // Moving

    bool Move(int row, int col) override {
        // A row or column below 1 keeps the present one: Move(0, 5) stays on its line and goes to
        // column 5.
        const TEdPos from = Ek().Cursor;
        GotoLineCol(Ek(), ClampedLine(row < 1 ? from.LineNum : row), col < 1 ? from.Col : col);
        return Ek().Cursor != from;
    }
    bool MoveReal(int row, int col) override { return Move(CalcRealLine(Ek(), row), col); }
    bool MoveRelative(int deltaRow, int deltaCol) override {
        // A step of one column goes on to the cursor operation below. Other moves are raised to at
        // least 1 here, because Move would take 0 or less as "stay": from row 3, a delta of -5 has
        // to give row 1, not row 3.
        if (deltaRow != 0 || std::abs(deltaCol) != 1)
            return Move(std::max(GetRow() + deltaRow, 1), std::max(GetColumn() + deltaCol, 1));
        return Moving([&] {
            EkEval(Ek(), {deltaCol > 0 ? TEdOp::CursorSwitchedRight : TEdOp::CursorSwitchedLeft}, ugGroupWithMotion);
        });
    }
    bool MoveBOL() override {
        return Moving([&] { CursorLeftOfLine(Ek(), true); });
    }
    bool MoveEOL() override {
        return Moving([&] { CursorRightOfLine(Ek(), true); });
    }
    bool MoveEOF() override {
        return Moving([&] { EndCursor(Ek()); });
    }
    bool MoveCursor(TOTASkip over, TFlagSet<TOTASkipOption> options) override {
        // The number of over goes straight into the bits for CursorSkip, so TOTASkip has to keep
        // the numbering of the kernel's skip constants.
        const int skip = static_cast<int>(over) | (options.Has(TOTASkipOption::Right) ? SkipRight : SkipLeft) |
                         (options.Has(TOTASkipOption::AcrossLines) ? SkipStream : SkipLeft);
        return Moving([&] { CursorSkip(Ek(), skip, true); });
    }
    bool GotoLine(int line) override {
        // A line of 0 or less asks the user; if the dialog gives no line, the cursor stays and the
        // answer is false.
        const auto chosen = line > 0 ? line : GotoLineDialog(GetRow(), GetLastRow());
        return chosen && Moving([&] { Move(*chosen, 1); });
    }
    void Tab(int count) override {
        Moving([&] {
            // The sign gives the direction and the size the number of steps: -2 goes back two
            // tabs, and 0 moves nothing.
            for (int step = 0; step < std::abs(count); ++step)
                EkEval(Ek(), {TCursorToTabArgs{false, count > 0}}, ugGroupWithMotion);
        });
        CheckRefresh();
    }
    void Save() override { FSavedPositions.push_back(Ek().Cursor); }
    // Goes back through Move, which clamps the line in case the text has become shorter since
    // Save. The latest position comes first.
    void Restore() override {
        if (FSavedPositions.empty())
            return;
        Move(FSavedPositions.back().LineNum, FSavedPositions.back().Col);
        FSavedPositions.pop_back();
    }

    // Changing

    void InsertText(std::string_view text) override { InsertString(Ek(), text); }
    void InsertBlock(IOTAEditBlock& block) override { InsertText(block.GetText()); }
    // With a control, the character passes through its key handling like a typed one, and what
    // comes back is inserted; 0 inserts nothing.
    void InsertCharacter(char32_t character) override {
        InsertWideCharacter(Control() ? Control()->Keys().HandleKeyPress(character) : character);
    }
    void InsertWideCharacter(char32_t character) override {
        if (character != 0)
            InsertLiteral(Ek(), character);
    }
    void InsertFile(std::string_view fileName) override {
        if (fileName.empty())
            return ControlCommand(TControlCommand::ReadBlock);
        TFileStream file(fileName);
        InsertFromStream(Ek(), file, true);
    }
    void Paste() override { PasteInto(*FEditView); }
    void Align(int count) override { Repeat(TEdOp::Align, count, ugGroupWithMotion); }
    bool Delete(int count) override { return Repeat(TEdOp::DeleteChar, count, ugGroupWithDataChangeDelete); }
    bool BackspaceDelete(int count) override {
        return Repeat(TEdOp::BackspaceDelete, count, ugGroupWithDataChangeDelete);
    }

    // Searching

    TOTASearch& GetSearchOptions() override { return FSearch; }
    TOTASearch& GetReplaceOptions() override { return FReplace; }
    TOTASearchResult Search(std::string_view pattern, TOTASearchOptions options) override {
        // The pattern may point into FSearch itself, as it does from SearchAgain. The copy is made
        // before the assignment overwrites the old text.
        FSearch = {.SearchText = std::string(pattern), .Options = options};
        return ToOTA(DoInternalSearch(Ek(), ToRecord(FSearch)));
    }
    TOTASearchResult Replace(std::string_view pattern, std::string_view text, TOTASearchOptions options) override {
        // Prompting and replacing all are not parameters, so they carry over from the former
        // settings, which a plug-in changes through GetReplaceOptions.
        FReplace = {std::string(pattern), std::string(text), options, FReplace.PromptOnReplace, FReplace.ReplaceAll};
        const TReplaceQuery ask = [this](const std::string& found) {
            // Brings the view up to date before the question, so that the user can see the match
            // being asked about.
            CheckRefresh();
            return ReplaceQuery(found, {});
        };
        // Needs to be a variable: the replacing counts into it, and ReplaceCount is read only
        // afterwards.
        TEdSearchRec record = ToRecord(FReplace);
        const TSearchOutcome outcome = DoInternalReplace(Ek(), ask, record);
        return ToOTA(outcome, record.ReplaceCount);
    }
    // Repeats the remembered search from the cursor on. FromCursor then stays in the remembered
    // options, since Search stores what it is given.
    TOTASearchResult SearchAgain() override {
        return Search(FSearch.SearchText, FSearch.Options | TOTASearchOption::FromCursor);
    }
    TOTASearchResult ReplaceAgain() override {
        return Replace(FReplace.SearchText, FReplace.ReplaceText, FReplace.Options | TOTASearchOption::FromCursor);
    }
    void Search() override { ControlCommand(TControlCommand::GetFindString); }
    void Replace() override { ControlCommand(TControlCommand::Replace); }
    void RepeatLastSearchOrReplace() override { ControlCommand(TControlCommand::RepeatSearch); }

private:
    bool Moving(const auto& move) {
        const TEdPos from = Ek().Cursor;
        move();
        // Comes before the comparison, because fixing the view may move the cursor too.
        FixEd(Ek());
        return Ek().Cursor != from;
    }

    /// At least once. Answers whether the text changed.
    bool Repeat(TEdOp operation, int count, TUndoGroup group) {
        bool changed = false;
        for (int step = 0; step < std::max(count, 1); ++step) {
            // Cleared before each step so that the flag shows what this step did. Delete(3) with
            // one character left may change the text in the first step only and still answers
            // true.
            Ek().Editor->ModifyFlags.Set(TModifyFlag::Changed, false);
            EkEval(Ek(), {operation}, group);
            changed |= Ek().Editor->ModifyFlags.Has(TModifyFlag::Changed);
        }
        // Leaves the flag set if one of the steps changed something, not just the last.
        Ek().Editor->ModifyFlags.Set(TModifyFlag::Changed, changed);
        FixCursor(Ek());
        return changed;
    }

    std::vector<TEdPos> FSavedPositions;
    TOTASearch FSearch, FReplace;
};

}  // namespace

Ref<IOTAEditPosition> NewOTAEditPosition(TEditView& view) {
    return New<TOTAEditPosition>(view);
}

}  // namespace tavrin
