/*
 * Closes the Pascal block that is open at the cursor. Complete takes the buffer's text and the
 * style set in the environment options, has ChooseBlockCompletion work out what to insert, and
 * hands the result to CompleteBlock with the block's position. In ChooseBlockCompletion,
 * TPascalBlockParser finds the unclosed block, and the style and the words on either side of the
 * cursor settle the rest.
 */
#include "pellam/source-model/assist/PasBlockCompletion.h"

#include "pellam/source-model/assist/PasBlockParser.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/insight/BlockCompletion.h"

namespace pellam {
namespace {

/// The words after which the cursor is at the start of each kind of block.
constexpr std::pair<TToken, std::string_view> OpeningWords[] = {
    {tk::Begin, "begin"},
    {tk::Record, "record )"},
    {tk::Case, "case of"},
    {tk::Try, "try except finally"},
    {tk::Class, "class )"},
    {tk::Interface, "interface )"},
    {tk::Object, "object of )"},
    {tk::DispInterface, "dispinterface )"},
    {tk::Asm, "asm"},
    {tk::Repeat, "repeat"},
};

bool IsWordChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_';
}

/// The word, or else the character, at that end of the text.
std::string_view FirstToken(std::string_view text) {
    text = TrimView(text);
    return text.substr(0, std::max<size_t>(1, std::ranges::find_if_not(text, IsWordChar) - text.begin()));
}

std::string_view LastToken(std::string_view text) {
    text = TrimView(text);
    const size_t length = std::max<size_t>(1, std::find_if_not(text.rbegin(), text.rend(), IsWordChar) - text.rbegin());
    // For an empty text length is 1 and min cuts it to 0; without that the subtraction would wrap
    // round and substr would throw.
    return text.substr(text.size() - std::min(length, text.size()));
}

/// "end", "End" or "END", as the block's first word was typed.
std::string CaseLike(const TBlockInfo& block, std::string word) {
    // "begin" gives "end", "Begin" gives "End" and "BEGIN" gives "END". Only the first and last
    // letters are looked at.
    if (block.FirstChar == AsciiLower(block.FirstChar))
        return word;
    word.front() = AsciiUpper(word.front());
    return block.LastChar == AsciiLower(block.LastChar) ? word : UpperCase(word);
}

}  // namespace

std::optional<TBlockCompletion> ChooseBlockCompletion(const std::string& text, int cursorPos, TBlockWrapStyle style) {
    const auto block = TPascalBlockParser(text, cursorPos).UnclosedBlock();
    if (!block)
        return std::nullopt;
    // String literals and doc comments are settled before the style is looked at, so they are
    // completed under every style.
    if (block->Token == tk::StringLiteral)
        return TBlockCompletion{"' +|'", block->Pos, false, true, true};
    if (block->Token == tk::DocComment)
        return TBlockCompletion{"|///", block->Pos, true, true};

    const auto* opening = std::ranges::find(OpeningWords, block->Token, [](const auto& entry) { return entry.first; });
    if (opening == std::end(OpeningWords))
        return std::nullopt;
    const std::string_view before = std::string_view(text).substr(0, cursorPos),
                           after = std::string_view(text).substr(before.size());
    // True just after an opening word: "x: record" counts, and so does "class(TBase)" by its ")".
    // WithNewLine makes it true wherever the cursor is.
    const bool atStart =
        style == TBlockWrapStyle::WithNewLine || IndexText(LastToken(before), Split(opening->second, " ")) >= 0;
    if (!atStart && style == TBlockWrapStyle::NewBlocksOnly)
        return std::nullopt;

    const std::string breaks = atStart ? "||" : "|", end = CaseLike(*block, "end");
    if (block->Token == tk::Repeat)
        return TBlockCompletion{breaks + CaseLike(*block, "until") + " ;", block->Pos, atStart};
    // A try without its middle part gets that and the end in one go: right after "try" the text is
    // "||finally", a line break and "|end;".
    if (block->Token == tk::Try && !block->IntermediateSeen)
        return TBlockCompletion{breaks + CaseLike(*block, "finally") + "\r\n|" + end + ";",
                                block->Pos,
                                true,
                                false,
                                false,
                                atStart ? 1 : 2};
    // In Pascal a semicolon before "else" would cut the if statement short. After "if a then
    // begin" the text is "||end" when "else" follows and "||end;" when nothing does. A try gets
    // its semicolon in any case.
    const bool statementGoesOn = block->Token != tk::Try && IndexText(FirstToken(after), {"else", ")"}) >= 0;
    return TBlockCompletion{breaks + end + (statementGoesOn ? "" : ";"), block->Pos, atStart,
                            block->Token == tk::Try || !atStart};
}

bool Complete(IOTAEditView& view, TOTAEditPos editPos) {
    const TEditView* page = TEditView::Of(Ref<IInterface>(&view));
    TEditBuffer* buffer = page ? page->GetEditBuffer() : nullptr;
    if (!buffer || !buffer->Module())
        return false;
    const auto style = static_cast<TBlockWrapStyle>(EnvironmentOptions().CodeInsightBlockWrapStyle.Value());
    // The parser works with offsets into the text and CompleteBlock with editor positions, hence
    // the conversion here and the reverse one for BlockPos.
    const int cursorPos = static_cast<int>(view.CharPosToPos(view.ConvertPos(editPos)));
    const auto completion = ChooseBlockCompletion(buffer->GetText(), cursorPos, style);
    if (!completion)
        return false;
    const TOTAEditPos blockPos = view.ConvertPos(view.PosToCharPos(completion->BlockPos));
    return CompleteBlock(view, editPos, blockPos, completion->Text,
                         {.BlockIndentCaret = completion->AtStart,
                          .CaretToLineEnd = completion->CursorFollows,
                          .IndentFromIndentColumn = completion->InLiteral,
                          .CaretLineOffset = completion->LineCount});
}

}  // namespace pellam
