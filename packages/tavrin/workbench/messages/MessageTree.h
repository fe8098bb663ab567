#pragma once

#include "controls/VirtualTree.h"
#include "tavrin/editor-core/messages/MsgLinesIntf.h"

inline namespace tessel {
struct THintInfo;
}

namespace tavrin {

/// Shows one group. Its nodes mirror the lines index for index; the children of a line have nodes once it has been
/// expanded.
class TMessageTree : public TVirtualTree {
public:
    explicit TMessageTree(Ref<IMessageGroup> group);

    const Ref<IMessageGroup>& Group() const { return FMessageGroup; }
    /// Null when there is none.
    TLine* FocusedLine() const;
    /// Expands its parents.
    void SelectLine(const TLine& line) { SelectOnly(MakeNodeOf(line)); }
    /// Selects the next line that matches, from the focused one or else the first. Null, and no change, without one.
    TLine* SelectNext(bool goForward, bool includeStart, const TLineFilter& matches);

    bool CanGotoSource() const;
    /// With `edit` the focus goes to the editor.
    void TrackSource(bool edit);
    /// A collapsed line comes with all below it.
    std::string SelectedLinesText() const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    static TLine& LineOf(TVirtualNode& node) { return *node.As<TLine*>(); }
    /// Null while a parent's children have no nodes.
    TVirtualNode* NodeOf(const TLine& line) const;
    TVirtualNode* MakeNodeOf(const TLine& line);
    const TLines& SiblingsOf(const TLine& line) const;
    /// In tree order, collapsed or not; null at the ends.
    TLine* NextLine(TLine* line) const;
    TLine* PreviousLine(TLine* line) const;

    void InitNode(TVirtualNode& node);
    void LineAdded();
    void ChildAdded(const TLine& child);
    void LinesRemoved();
    void Activate();
    bool DescribeHint(THintInfo& hint);

    Ref<IMessageGroup> FMessageGroup;
};

}  // namespace tavrin
