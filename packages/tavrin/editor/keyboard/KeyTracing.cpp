/*
 * Gathers the codes tried for one key stroke and writes them to the message view as a title line
 * with one child line per code.
 */
#include "tavrin/editor/keyboard/KeyTracing.h"

#include "base/Format.h"
#include "tavrin/editor-core/messages/MsgLines.h"

namespace tavrin {
namespace {

class TKeyDiagnosticsLine : public TLine {
public:
    // The line owns its finished text, so it does not depend on the trace or the stroke after
    // Write returns.
    explicit TKeyDiagnosticsLine(std::string text) : FText(std::move(text)) {}
    std::string GetLineText() const override { return FText; }

private:
    std::string FText;
};

}  // namespace

void TKeyTrace::Write(const TKeyStroke& stroke) const {
    // Alt alone decides the message name, so Ctrl+Alt+X is also titled WM_SYSKEYDOWN. The title is
    // written even if no code was noted.
    TLine& title = LineBufferList()
                       .AddList("Key Tracing")
                       ->Add<TKeyDiagnosticsLine>(Format("Key Message: %s, VK: $%.2x, Repeat: $%x, Flags: $%.8x",
                                                         stroke.Shift.Has(TShift::Alt) ? "WM_SYSKEYDOWN" : "WM_KEYDOWN",
                                                         stroke.Key, stroke.RepeatCount, stroke.ScanCode));
    for (const auto& [code, handled] : FCodes) {
        const TShortCut shortCut = KeyCodeToShortCut(code);
        title.AddChild<TKeyDiagnosticsLine>(Format("Internal KeyCode: $%.8x, ShortCut: $%.4x (%s), Handled: %s", code,
                                                   shortCut, ShortCutToText(shortCut), handled ? "True" : "False"));
    }
}

}  // namespace tavrin
