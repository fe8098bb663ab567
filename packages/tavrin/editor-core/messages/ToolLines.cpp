/*
 * Turns what plug-ins add into message lines. TToolMessageLine keeps the plug-in's object and asks
 * it first, falling back on the base class where the object lacks an interface or leaves the
 * matter open. TToolCompilerMessageLine copies its message instead, and looks for help by the
 * tool's name and the keyword.
 */
#include "tavrin/editor-core/messages/ToolLines.h"

#include <QRect>

#include "base/Text.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/Services.h"

namespace tavrin {
namespace {

struct TToolHelp {
    std::string_view Tool, KeywordPattern, Fallback;
};

constexpr TToolHelp ToolHelp[] = {
    {"Ormic", "cm_%s_Sarvik", "compilermessages"},
    {"QCC32", "cm_%s_cpp", "cppcompilermessages"},
    {"QRCC32", "rcm_%s_cpp", "qrccmessages"},
    {"QLINK32", "lm_%s_cpp", "qlinkmessages"},
};

/// The best one first.
TStrings HelpKeywords(std::string_view tool, const std::string& keyword) {
    if (keyword.empty())
        return {};
    if (StartsText(keyword, "msb"))
        return {keyword, "MSBuild.Failed"};
    // For "QCC32" and keyword "E2034" this gives "cm_E2034_cpp", then "cppcompilermessages". The
    // tool's name must match exactly; an unlisted tool gets just the general topic below.
    for (const TToolHelp& help : ToolHelp)
        if (help.Tool == tool)
            return {ReplaceStr(help.KeywordPattern, "%s", keyword), std::string(help.Fallback)};
    return {"compilermessages"};
}

}  // namespace

// The base gets no message text, since GetLineText asks the plug-in each time. The children are
// read once, here, and each builds its own in turn; the line has no group yet, so no ChildAdded is
// sent.
TToolMessageLine::TToolMessageLine(const Ref<IOTACustomMessage>& message)
    : TFileMessageLine({message->GetFileName(), message->GetLineNumber(), message->GetColumnNumber()}, {}),
      FCustomMsg(message),
      FCustomMsg100(Supports<IOTACustomMessage100>(message)),
      FCustomDrawMsg(Supports<INTACustomDrawMessage>(message)) {
    for (const auto& child : message->GetChildren())
        AddChild<TToolMessageLine>(child);
}

void TToolMessageLine::Draw(QPainter& painter, const QRect& rect, bool wrap) const {
    FCustomDrawMsg ? FCustomDrawMsg->Draw(painter, rect, wrap) : TLine::Draw(painter, rect, wrap);
}

QRect TToolMessageLine::CalcRect(const QFont& font, int maxWidth, bool wrap) const {
    // Chosen by the same pointer as in Draw, so whoever paints the line has also measured it.
    return FCustomDrawMsg ? FCustomDrawMsg->CalcRect(font, maxWidth, wrap) : TLine::CalcRect(font, maxWidth, wrap);
}

bool TToolMessageLine::CanGotoSource() const {
    // No value means that the object lacks the interface or gives no answer; then having a file
    // name decides.
    const auto answer = FCustomMsg100 ? FCustomMsg100->CanGotoSource() : std::nullopt;
    return answer ? *answer : TFileMessageLine::CanGotoSource();
}

// In these two the plug-in may clear its messages, and with them this line.

void TToolMessageLine::GotoSource() {
    const TWeak self = this;
    // The local copy keeps the plug-in's object alive through the call even if this line, and
    // FCustomMsg100 with it, ends. `self` is tested after the call, so the base is not entered on
    // a line that is gone.
    if (const auto navigator = FCustomMsg100; !(navigator && navigator->GotoSource()) && self)
        TFileMessageLine::GotoSource();
}

void TToolMessageLine::TrackSource() {
    const TWeak self = this;
    if (const auto navigator = FCustomMsg100; !(navigator && navigator->TrackSource()) && self)
        TFileMessageLine::TrackSource();
}

// The tool's name becomes the prefix, which ShowHelp reads back as the tool.
TToolCompilerMessageLine::TToolCompilerMessageLine(const TOTAMessage& message, TMsgKind kind)
    : TCompilerMsgLine(kind, {message.FileName, message.LineNumber, message.ColumnNumber}, message.MessageStr,
                       message.ToolName),
      FHelpKeyword(message.HelpKeyword),
      FHelpContext(message.HelpContext) {}

void TToolCompilerMessageLine::ShowHelp() {
    const auto help = Service<IOTAHelpServices>();
    if (!help)
        return;
    if (FHelpKeyword.empty() && FHelpContext != 0)
        help->ShowContextHelp(FHelpContext);
    // The first keyword that the help system understands wins, so the order of HelpKeywords
    // matters.
    for (const std::string& keyword : HelpKeywords(PrefixStr(), FHelpKeyword))
        if (help->UnderstandsKeyword(keyword))
            return help->ShowKeywordHelp(keyword);
    help->ShowKeywordHelp(PrefixStr());
}

bool IsToolLine(const TLine& line) {
    // A plain TCompilerMsgLine is not one; classes derived from these three are.
    return dynamic_cast<const TToolTitleLine*>(&line) || dynamic_cast<const TToolMessageLine*>(&line) ||
           dynamic_cast<const TToolCompilerMessageLine*>(&line);
}

}  // namespace tavrin
