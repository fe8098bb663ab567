#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/Notifier.h"

class QFont;
class QMenu;
class QPainter;
class QRect;

/// Writing to the message view. Main thread only: a worker hands its messages over with Post.
inline namespace dravel {

/// A tab of the message view.
struct IOTAMessageGroup : virtual IInterface {
    virtual std::string GetGroupName() = 0;
    /// Whether it always, or never, scrolls to a new line. Until this is set, it does while the last line is focused.
    virtual bool GetAutoScroll() = 0;
    virtual void SetAutoScroll(bool value) = 0;
    virtual bool GetCanClose() = 0;
    virtual void SetCanClose(bool value) = 0;
};

/// A line of the view. It becomes empty when the line is cleared.
using TOTAMessageRef = TWeak<TObject>;

enum class TOTAMessageKind { Hint, Warn, Error, Fatal, Info };

struct TOTAMessage {
    std::string FileName;
    std::string MessageStr;
    /// Shown in brackets before the message.
    std::string ToolName;
    int LineNumber = 0, ColumnNumber = 0;
    /// The line under which it goes, in whichever group that is.
    TOTAMessageRef Parent;
    std::string HelpKeyword;
    int HelpContext = 0;
};

/// A line that a plug-in describes itself.
struct IOTACustomMessage : virtual IInterface {
    virtual std::string GetLineText() = 0;
    virtual std::string GetFileName() { return {}; }
    virtual int GetLineNumber() { return 0; }
    virtual int GetColumnNumber() { return 0; }
    virtual void ShowHelp() {}
    /// Asked once, when it is added.
    virtual std::vector<Ref<IOTACustomMessage>> GetChildren() { return {}; }
};

/// For a message that leads somewhere else than to its file. An answer of nothing, or false, leaves it to the IDE.
struct IOTACustomMessage100 : virtual IOTACustomMessage {
    virtual std::optional<bool> CanGotoSource() = 0;
    virtual bool GotoSource() = 0;
    /// As GotoSource, but leaves the focus where it is.
    virtual bool TrackSource() = 0;
};

struct INTACustomDrawMessage : virtual IOTACustomMessage {
    virtual void Draw(QPainter& painter, const QRect& rect, bool wrap) = 0;
    virtual QRect CalcRect(const QFont& font, int maxWidth, bool wrap) = 0;
};

struct IOTAMessageNotifier : virtual IOTANotifier {
    virtual void MessageGroupAdded(const Ref<IOTAMessageGroup>&) {}
    virtual void MessageGroupDeleted(const Ref<IOTAMessageGroup>&) {}
};

struct INTAMessageNotifier : virtual IOTAMessageNotifier {
    /// May add items. They are taken out before the next call, and deleted if they are the menu's own.
    virtual void MessageViewMenuShown(QMenu& menu, const Ref<IOTAMessageGroup>& group, const TOTAMessageRef& line) = 0;
};

/// Where a group is left out, the first one is meant: that of the build.
struct IOTAMessageServices : virtual IInterface {
    using TGroup = Ref<IOTAMessageGroup>;

    virtual int AddNotifier(Ref<IOTAMessageNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    virtual TOTAMessageRef AddTitleMessage(std::string_view text, const TGroup& group = {}) = 0;
    virtual TOTAMessageRef AddToolMessage(const TOTAMessage& message, const TGroup& group = {}) = 0;
    virtual TOTAMessageRef AddCompilerMessage(const TOTAMessage& message, TOTAMessageKind kind) = 0;
    /// With all its children.
    virtual TOTAMessageRef AddCustomMessage(const Ref<IOTACustomMessage>& message, const TGroup& group = {},
                                            const TOTAMessageRef& parent = {}) = 0;

    /// Also removes the groups that can be closed.
    virtual void ClearAllMessages() = 0;
    virtual void ClearCompilerMessages() = 0;
    virtual void ClearSearchMessages() = 0;
    /// Removes the lines that were added through this service: from the group, or without one from all.
    virtual void ClearToolMessages(const TGroup& group = {}) = 0;
    virtual void ClearMessageGroup(const TGroup& group) = 0;

    /// Answers the group of that name if there is one. Names are compared exactly.
    virtual TGroup AddMessageGroup(std::string_view name) = 0;
    virtual void RemoveMessageGroup(const TGroup& group) = 0;
    virtual std::vector<TGroup> GetMessageGroups() = 0;
    virtual TGroup GetGroup(std::string_view name) = 0;

    /// Without a group, the tab stays as it is.
    virtual void ShowMessageView(const TGroup& group = {}) = 0;
    virtual void NextMessage(bool goForward) = 0;
    virtual void NextErrorMessage(bool goForward, bool errorsOnly) = 0;
};

}  // namespace dravel
