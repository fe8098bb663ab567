#pragma once

#include "tavrin/editor-core/messages/MsgLines.h"

/// The lines that plug-ins add.
namespace tavrin {

class TToolTitleLine : public TTitleLine {
public:
    using TTitleLine::TTitleLine;
};

/// Shows a plug-in's own message, and those below it.
class TToolMessageLine : public TFileMessageLine {
public:
    explicit TToolMessageLine(const Ref<IOTACustomMessage>& message);

    std::string GetFileName() const override { return FCustomMsg->GetFileName(); }
    std::string GetLineText() const override { return FCustomMsg->GetLineText(); }
    void Draw(QPainter& painter, const QRect& rect, bool wrap) const override;
    QRect CalcRect(const QFont& font, int maxWidth, bool wrap) const override;

    bool CanGotoSource() const override;
    void GotoSource() override;
    void TrackSource() override;
    void ShowHelp() override { FCustomMsg->ShowHelp(); }

private:
    Ref<IOTACustomMessage> FCustomMsg;
    /// The same object, where it has these interfaces.
    Ref<IOTACustomMessage100> FCustomMsg100;
    Ref<INTACustomDrawMessage> FCustomDrawMsg;
};

class TToolCompilerMessageLine : public TCompilerMsgLine {
public:
    TToolCompilerMessageLine(const TOTAMessage& message, TMsgKind kind);

    /// The topic of its keyword, else the tool's list of messages, else the tool's own topic.
    void ShowHelp() override;

private:
    std::string FHelpKeyword;
    int FHelpContext;
};

bool IsToolLine(const TLine& line);

}  // namespace tavrin
