#pragma once

#include <optional>

#include "base/Threads.h"
#include "tavrin/editor-core/messages/MsgLinesIntf.h"

namespace tavrin {

class TEditBuffer;
class TFileEntry;

using TMsgKind = TOTAMessageKind;

/// A heading, in bold.
class TTitleLine : public TLine {
public:
    explicit TTitleLine(std::string title) : FTitle(std::move(title)) {}

    std::string GetLineText() const override { return FTitle; }
    void Draw(QPainter& painter, const QRect& rect, bool wrap) const override;
    QRect CalcRect(const QFont& font, int maxWidth, bool wrap) const override;

private:
    std::string FTitle;
};

/// A column counts the bytes of its line from 1.
struct TMessagePlace {
    std::string FileName;
    int Line = 1, Column = 1;
};

/// How a line brings its place into view, marked as the error line: the documents offer it at start-up, through
/// `Service<IMessagePlaces>()`, since showing a file may mean opening it. Until then a line leads nowhere.
struct IMessagePlaces : virtual IInterface {
    /// Throws when the file cannot be opened.
    virtual void ShowPlace(const TMessagePlace& place, bool focus) = 0;
};

/// The lines about the buffer's file follow its text from now on. Each buffer calls it as it is made.
void TrackMessagesIn(TEditBuffer& buffer);

/// A line about a place in a file. It follows that place while the file is edited, and leads nowhere once the text's
/// line is deleted.
class TFileMessageLine : public TLine {
public:
    TFileMessageLine(TMessagePlace place, std::string message);
    ~TFileMessageLine() override;

    std::string GetFileName() const override { return FPlace.FileName; }
    /// These two are as they were given.
    int GetLine() const { return FPlace.Line; }
    int GetColumn() const { return FPlace.Column; }
    const std::string& Message() const { return FMessage; }
    /// Where its text is now.
    std::optional<TMessagePlace> TrackedPlace() const;

    bool CanGotoSource() const override { return !GetFileName().empty(); }
    /// When that fails, the line leaves its group.
    void GotoSource() override;
    void TrackSource() override;

private:
    friend TFileEntry;

    TMessagePlace FPlace;
    std::string FMessage;
    std::shared_ptr<TFileEntry> FFileEntry;
    int FTrackIndex = -1;
};

/// Reads "[Prefix Error] Unit1.pas(12): Message".
class TCompilerMsgLine : public TFileMessageLine {
public:
    TCompilerMsgLine(TMsgKind kind, TMessagePlace place, std::string message, std::string prefix, int errorIndex = -1)
        : TFileMessageLine(std::move(place), std::move(message)),
          FKind(kind),
          FErrorIndex(errorIndex),
          FPrefixStr(std::move(prefix)) {}

    TMsgKind Kind() const { return FKind; }
    /// The compiler's number for the message, or -1.
    int ErrorIndex() const { return FErrorIndex; }
    const std::string& PrefixStr() const { return FPrefixStr; }
    std::string GetLineText() const override;

private:
    TMsgKind FKind;
    int FErrorIndex;
    std::string FPrefixStr;
};

/// Whether it is a compiler's error or fatal error, at the top level.
bool IsErrorLine(const TLine& line);

class TLineBuffer : public virtual IMessageGroup {
public:
    explicit TLineBuffer(std::string_view name) : FName(name) {}

    std::string GetGroupName() override { return FName; }
    int GetGroupIndex() override;
    bool GetCanClose() override { return FCanClose; }
    void SetCanClose(bool value) override { FCanClose = value; }

    using IMessageGroup::Add;
    TLine& Add(std::unique_ptr<TLine> line) override;
    const TLines& GetLines() override { return FLineList; }
    int GetErrorCount() override;
    TLines Remove(const TLineFilter& matches) override;
    void Clear() override;

    bool GetAutoScroll() override { return FAutoScrollType == TMessageGroupAutoScrollType::Always; }
    void SetAutoScroll(bool value) override;
    TMessageGroupAutoScrollType GetAutoScrollType() override { return FAutoScrollType; }
    bool FollowsNewLines() override;
    void SetAtEnd(bool atEnd) override { FAtEnd = atEnd; }

    /// Cleared lines are freed a slice at a time in later turns. This frees those still waiting, for the slice given
    /// or all of them.
    static void FreeClearedLines(std::optional<TMilliseconds> slice = {});

private:
    std::string FName;
    TLines FLineList;
    TMessageGroupAutoScrollType FAutoScrollType = TMessageGroupAutoScrollType::Auto;
    bool FAtEnd = false;
    bool FCanClose = true;
};

struct ISearchMessageGroup;

/// The groups, in the order of their tabs. The first is "Build", and always there.
class TLineBufferList {
public:
    TLineBufferList();

    const std::vector<Ref<IMessageGroup>>& Items() const { return FItems; }
    IMessageGroup& BuildGroup() const { return *FItems.front(); }
    /// The first of exactly that name, or nothing.
    Ref<IMessageGroup> GetGroup(std::string_view name) const;

    /// Each answers the group of that name if there is one, the second only if that is a search group.
    Ref<IMessageGroup> AddList(std::string_view name);
    Ref<ISearchMessageGroup> AddSearchList(std::string_view name);
    void RemoveList(Ref<IMessageGroup> group);
    /// Clears every group, and removes those that can be closed.
    void ClearAll();

    /// Lets the group add its items, and then the handlers of OnCustomizeLocalMenu.
    void CustomizeLocalMenu(QMenu& menu, IMessageGroup& group, TLine* line);

    /// Sent when the list has changed.
    TEvent<IMessageGroup&> OnListAdded, OnListRemoved;
    TEvent<QMenu&, IMessageGroup&, TLine*> OnCustomizeLocalMenu;

private:
    void Append(Ref<IMessageGroup> group);

    std::vector<Ref<IMessageGroup>> FItems;
};

TLineBufferList& LineBufferList();

// The message view. While there is no main window, these do nothing.

/// Brings it into sight, on the group's tab if one is given. The focus stays where it is.
void OpenMsgView(IMessageGroup* group = nullptr);
/// Puts the group's tab in front while the view is in sight, without bringing it into sight.
void BringMsgTabToFront(IMessageGroup& group);
void HideMsgViews();
/// Goes to the source of the selected tab's next line that has one.
void NextMessage(bool goForward);
/// Selects the build's next error, which may be the focused line itself; with `canShowSource`, the next that has a
/// place in a source if there is one, and shows it. Without an error it acts as NextMessage, unless `errorsOnly`.
void NextErrorMessage(bool goForward, bool errorsOnly, bool canShowSource);
/// Goes to the source of the group's first search result.
void ShowFirstFind(IMessageGroup& group);
void SelectLine(const TLine& line);

/// Frees all lines, which hold on to the editor and to plug-ins.
void DoneMsgLines();

}  // namespace tavrin
