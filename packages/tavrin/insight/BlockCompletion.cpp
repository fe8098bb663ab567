/*
 * Inserts the text that closes a block, and reads the token on either side of the caret.
 * CompleteBlock works out the indentation and the caret's column while the buffer is still
 * unchanged, then expands the template, writes it through one undoable writer, and places the
 * caret last. The token functions share one character test, applied before or after the caret.
 */
#include "tavrin/insight/BlockCompletion.h"

#include "base/Scope.h"
#include "base/Text.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"

namespace tavrin {
namespace {

enum class TCharClass { Blank, Letter, Digit, Sign };

TCharClass ClassOf(char c) {
    const auto code = static_cast<unsigned char>(c);
    // Bytes from 128 up fall in this class too: they end a word of ASCII letters, and a run of
    // them forms a token of its own.
    if (code <= ' ' || code >= 128)
        return TCharClass::Blank;
    if (IsAsciiLetter(c))
        return TCharClass::Letter;
    return IsDigit(c) ? TCharClass::Digit : TCharClass::Sign;
}

/// Skips blanks, then takes the characters of the first one's class.
TCharTest SameClassAfterBlanks() {
    // Shared by all copies of the test, so each token needs a fresh one. In "  foo1" the blanks
    // pass, "f" fixes the class as Letter, and "1" ends the token.
    struct TState {
        bool Skipping = true;
        TCharClass First = TCharClass::Blank;
    };
    return [state = std::make_shared<TState>()](char c) {
        if (static_cast<unsigned char>(c) > ' ') {
            if (std::exchange(state->Skipping, false))
                state->First = ClassOf(c);
            return ClassOf(c) == state->First;
        }
        return state->Skipping && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    };
}

std::string EditorToken(IOTAEditView& view, bool previous) {
    TEditView* page = TEditView::Of(Ref<IInterface>(&view));
    if (!page)
        return {};
    const TCharTest test = SameClassAfterBlanks();
    const TEditorToken token = RipEditorToken(page, std::numeric_limits<int>::max(), previous ? test : TCharTest(),
                                              previous ? TCharTest() : test, false, reNone);
    // The skipped blanks passed the test as well, so they are still in the text.
    return std::string(TrimView(token.Text));
}

/// The line end that the buffer gives what is inserted.
std::string LineEndOf(IOTAEditView& view) {
    if (TEditView* page = TEditView::Of(Ref<IInterface>(&view)))
        return std::string(LineBreakText(page->EkView.Editor->LineBreak));
    return "\n";
}

}  // namespace

bool CompleteBlock(IOTAEditView& view, TOTAEditPos insertPos, TOTAEditPos indentPos, std::string_view templateText,
                   const TBlockCompletionFlags& flags) {
    if (templateText.empty())
        return false;
    // Counted from 0, unlike Col. It stays the caret's column unless text is found on the indent
    // line below.
    int column = view.ConvertPos(insertPos).CharIndex;
    const std::string lineEnd = LineEndOf(view);
    std::string indent = lineEnd;
    if (flags.IndentFromIndentColumn) {
        // Col counts from 1, so column 5 gives four spaces; 0 or less gives none.
        indent.append(std::max(indentPos.Col - 1, 0), ' ');
    } else {
        const Ref<IOTAEditPosition> position = view.GetPosition();
        std::string leading;
        {
            // Reading the line moves the view's position, so it is put back even when a call
            // throws.
            position->Save();
            TFinally restore([&] { position->Restore(); });
            position->Move(indentPos.Line, 1);
            leading = position->Read(indentPos.Col);
        }
        const auto text = std::ranges::find_if(leading, [](char c) { return static_cast<unsigned char>(c) > ' '; });
        // When the characters read are all blank, the indentation stays empty.
        if (text != leading.end()) {
            // Turns a character index into a column, so tabs count at their width: text after one
            // tab that is 4 wide is at column 5, which gives four spaces.
            const int col = view.ConvertPos(TOTACharPos{indentPos.Line, static_cast<int>(text - leading.begin())}).Col;
            column = col - 1;
            indent.append(col - 1, ' ');
        }
    }
    // A template may hold line ends of its own: they too become the buffer's.
    const std::string text = AdjustLineBreaks(ReplaceStr(templateText, "|", indent), lineEnd);
    const Ref<IOTAEditBuffer> buffer = view.GetBuffer();
    {
        const Ref<IOTAEditWriter> writer = buffer->CreateUndoableWriter();
        // The writer keeps the text up to this offset, and Insert adds the new text there.
        writer->CopyTo(static_cast<int>(view.CharPosToPos(view.ConvertPos(insertPos))));
        writer->Insert(text);
    }

    TOTAEditPos caret{column + 1, insertPos.Line + flags.CaretLineOffset};
    if (flags.CaretToLineEnd) {
        // MoveEOL starts from the cursor, so the cursor must be on the right line first. The
        // result is read back so that a block indent adds to the line's end.
        view.SetCursorPos(caret);
        view.GetPosition()->MoveEOL();
        caret = view.GetCursorPos();
    }
    if (flags.BlockIndentCaret)
        caret.Col += buffer->GetEditOptions()->GetBlockIndent();
    view.SetCursorPos(caret);
    return true;
}

std::string GetPrevEditorToken(IOTAEditView& view) {
    return EditorToken(view, true);
}

std::string GetNextEditorToken(IOTAEditView& view) {
    return EditorToken(view, false);
}

}  // namespace tavrin
