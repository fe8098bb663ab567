#pragma once

#include <functional>
#include <memory>

#include "base/Event.h"
#include "plugin-api/Messages.h"

/// The lines of the message view and their groups. Main thread only: a worker hands its messages over with Post.
namespace tavrin {

class TLine;
struct IMessageGroup;

using TLines = std::vector<std::unique_ptr<TLine>>;
using TLineFilter = std::function<bool(const TLine&)>;

/// A row of the message view. It belongs to its parent, or at the top level to its group.
class TLine : public virtual TObject {
public:
    virtual std::string GetLineText() const = 0;
    virtual std::string GetFileName() const { return {}; }

    virtual bool CanGotoSource() const { return false; }
    /// May end the line.
    virtual void GotoSource() {}
    /// Shows the place, and leaves the focus where it is.
    virtual void TrackSource() {}
    virtual void ShowHelp() {}

    /// With the painter's font and pen. Unless they are overridden, these two show the plain text.
    virtual void Draw(QPainter& painter, const QRect& rect, bool wrap) const;
    virtual QRect CalcRect(const QFont& font, int maxWidth, bool wrap) const;
    /// Measured once.
    int GetLineMaxWidth(const QFont& font) const;

    /// Null until it is added to one.
    IMessageGroup* Group() const { return FParent ? FParent->Group() : FGroup; }
    TLine* Parent() const { return FParent; }
    /// Among its siblings.
    int Index() const { return FIndex; }
    const TLines& Children() const { return FChildren; }

    template <std::derived_from<TLine> T, class... TArgs>
    T& AddChild(TArgs&&... args) {
        return static_cast<T&>(AddChild(std::make_unique<T>(std::forward<TArgs>(args)...)));
    }
    TLine& AddChild(std::unique_ptr<TLine> child);

private:
    friend class TLineBuffer;

    /// Of a line at the top level; the others belong to their parent's.
    IMessageGroup* FGroup = nullptr;
    TLine* FParent = nullptr;
    TLines FChildren;
    int FIndex = 0;
    mutable int FLineMaxWidth = 0;
};

enum class TMessageGroupAutoScrollType { Always, Never, Auto };

/// The lines of one tab: `group.Add<TTitleLine>("Done").AddChild<TCompilerMsgLine>(...)`
struct IMessageGroup : virtual IOTAMessageGroup {
    template <std::derived_from<TLine> T, class... TArgs>
    T& Add(TArgs&&... args) {
        return static_cast<T&>(Add(std::make_unique<T>(std::forward<TArgs>(args)...)));
    }
    virtual TLine& Add(std::unique_ptr<TLine> line) = 0;

    /// Those of the top level. The others go with their parents.
    virtual const TLines& GetLines() = 0;
    int GetCount() { return static_cast<int>(GetLines().size()); }
    virtual int GetErrorCount() = 0;
    /// Hands over the lines that it takes out.
    virtual TLines Remove(const TLineFilter& matches) = 0;
    virtual void Clear() = 0;

    /// Its place in the list of groups, and its tab; -1 once it is removed.
    virtual int GetGroupIndex() = 0;
    virtual TMessageGroupAutoScrollType GetAutoScrollType() = 0;
    /// Whether the view scrolls to the next line that is added.
    virtual bool FollowsNewLines() = 0;
    /// The view tells whether the user is at the last line.
    virtual void SetAtEnd(bool atEnd) = 0;
    /// `line` is the focused one, or null.
    virtual void CustomizeLocalMenu(QMenu& /*menu*/, TLine* /*line*/) {}

    TEvent<TLine&> LineAdded, ChildAdded;
    /// Sent before the lines are freed.
    TEvent<> LinesRemoved;
};

}  // namespace tavrin
