#include <chrono>

#include "TestEditor.h"
#include "edit-engine/text/LineEdits.h"

namespace qvreditu {
namespace {

/// Forty lines, every fifth one numbered, with the line end given.
std::string Numbered(std::string_view end) {
    std::string text;
    for (int line = 0; line < 40; ++line)
        text += (line % 5 == 0 ? "line " + std::to_string(line) : std::string("same")) + std::string(end);
    return text;
}

// Edits in parts, one edit in each part, make the text the other byte for byte, whatever its line ends, and one Undo
// takes all of them back; the one edit of a comparison cut short does the same.
TEST(LineEdits, MakeTheOtherTextInPartsAndUndoInOneStep) {
    const struct {
        std::string Before, After;
    } cases[] = {
        {"", "a\nb\n"},
        {"a\nb\n", ""},
        {"a\nb\nc", "a\nx\nc"},              // no final line end
        {"a\r\nb\r\n", "a\nb\r\n"},          // only a line end differs
        {"a\r\nb\n", "a\r\n\nb\n"},          // a line put in after a CR LF
        {"a\rb\n", "a\r\nb\n"},              // a CR that comes to stand before an LF
        {"a\r\nb\n", "a\rb\n"},              // an LF that goes from after a CR
        {Numbered("\n"), Numbered("\r\n")},  // a run longer than one edit takes
        {Numbered("\n"), "head\n" + Numbered("\n").substr(20) + "tail"},
    };
    for (const auto& [before, after] : cases) {
        for (const bool cutShort : {false, true}) {
            TTestEditor editor(before);
            TEditorBuffer& buffer = editor.Buffer();
            buffer.ReversalEditsAtOnce = 0;
            const std::vector<TUndoEdit> edits =
                cutShort ? OneEditBetween(before, after) : LineEditsBetween(before, after);
            EXPECT_LE(edits.size(), cutShort ? 1u : 40u);
            buffer.EditInPartsUntil(editor.View, edits, "Recovering", std::chrono::steady_clock::now());
            for (size_t part = 0; buffer.Reversing() && part <= edits.size(); ++part)
                buffer.GoOnReversing(editor.View, std::chrono::steady_clock::now());
            EXPECT_FALSE(buffer.Reversing());
            EXPECT_EQ(editor.Text(), after) << before;
            EXPECT_EQ(buffer.Text().LineCount(), TTestEditor(after).Buffer().Text().LineCount()) << before;
            editor.Run({TEdOp::Undo});
            EXPECT_EQ(editor.Text(), before) << after;
        }
    }
}

}  // namespace
}  // namespace qvreditu
