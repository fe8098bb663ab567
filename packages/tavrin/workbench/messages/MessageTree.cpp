/*
 * Presents one message group as a virtual tree whose nodes each hold a plain pointer to a line.
 * The group's events only adjust node counts; InitNode then ties a node to its line by position,
 * so node and line indexes have to agree at every level. Searching walks the lines themselves and
 * makes nodes only for the line it settles on. Drawing, widths, hints and copied text are all read
 * from the line behind a node.
 */
#include "tavrin/workbench/messages/MessageTree.h"

#include <QPainter>
#include <QScreen>

#include "base/Scope.h"
#include "tavrin/editor-core/messages/SearchLines.h"
#include "tavrin/workbench/messages/MessageText.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

/// Of the results of a search. Every open row costs time whenever more results arrive.
constexpr int FilesShownOpen = 50;

/// Shows the whole of a line that the tree cuts off.
class TMessageHintWindow : public THintWindow {
public:
    explicit TMessageHintWindow(const TLine& line) : FLine(&line) {}

    void Prepare(const THintInfo& info) override {
        setFont(info.HintControl->font());
        // The margins added here are taken off again in paintEvent, so the text gets exactly the
        // area measured for it: a 200 by 16 text makes a window of 206 by 20.
        resize(FLine->CalcRect(font(), info.HintMaxWidth, true).marginsAdded(Margins).size());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        THintWindow::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::ToolTipText));
        if (FLine)
            Guarded([&] { FLine->Draw(painter, rect().marginsRemoved(Margins), true); });
    }

private:
    static constexpr QMargins Margins{3, 2, 3, 2};

    // The line can be removed while its hint is still on screen. The reference is then null and
    // paintEvent draws the empty hint alone.
    TWeak<const TLine> FLine;
};

}  // namespace

TMessageTree::TMessageTree(Ref<IMessageGroup> group) : FMessageGroup(std::move(group)) {
    setAccessibleName("Message View Tree");
    setFrameShape(NoFrame);
    SetMultiSelect(true);
    SetHintHandler(viewport(), [this](THintInfo& hint) { return DescribeHint(hint); });

    OnInitNode = [this](TVirtualNode& node) { InitNode(node); };
    OnInitChildren = [this](TVirtualNode& node) {
        SetChildCount(&node, static_cast<int>(LineOf(node).Children().size()));
    };
    OnGetText = [](TVirtualNode& node, int) { return LineOf(node).GetLineText(); };
    OnDrawNode = [](const TCellPaintInfo& cell) { LineOf(cell.Node).Draw(cell.Painter, cell.ContentRect, false); };
    OnGetNodeWidth = [this](TVirtualNode& node, const QFontMetrics&) { return LineOf(node).GetLineMaxWidth(font()); };
    OnDoubleClick.Add(this, &TMessageTree::Activate);
    OnEnter.Add(this, &TMessageTree::Activate);
    // Only a focused top-level node without a next sibling counts as the end. A child of the last
    // line does not, nor does having no focus.
    OnFocusChanged.Add(
        this, [this](TVirtualNode* node) { FMessageGroup->SetAtEnd(node && !node->Parent() && !node->NextSibling()); });

    FMessageGroup->LineAdded.Add(this, &TMessageTree::LineAdded);
    FMessageGroup->ChildAdded.Add(this, &TMessageTree::ChildAdded);
    FMessageGroup->LinesRemoved.Add(this, &TMessageTree::LinesRemoved);
    // Lines that were in the group before the subscription raise no event, so they are taken in by
    // hand.
    LineAdded();
}

// Reads the parent's Data to find the siblings, so a parent has to be initialized before its
// children.
void TMessageTree::InitNode(TVirtualNode& node) {
    const TLines& siblings = node.Parent() ? LineOf(*node.Parent()).Children() : FMessageGroup->GetLines();
    TLine* line = siblings[node.Index()].get();
    node.Data = line;
    // A line's children get their nodes once it is expanded: a group of a million results has a node for each file,
    // not for each result.
    if (!line->Children().empty())
        SetHasChildren(&node, true);
    if (line->Index() < FilesShownOpen && dynamic_cast<TFindTitleLine*>(line))
        SetExpanded(&node, true);
}

// Climbs to the top-level line, then comes down by index. A gap anywhere on the way gives null,
// and nothing is created.
TVirtualNode* TMessageTree::NodeOf(const TLine& line) const {
    if (!line.Parent())
        return Child(nullptr, line.Index());
    TVirtualNode* parent = NodeOf(*line.Parent());
    return parent ? Child(parent, line.Index()) : nullptr;
}

// Takes the same way as NodeOf, but has each ancestor make its children first, so a line under
// collapsed parents can be reached too.
TVirtualNode* TMessageTree::MakeNodeOf(const TLine& line) {
    if (!line.Parent())
        return Child(nullptr, line.Index());
    TVirtualNode* parent = MakeNodeOf(*line.Parent());
    EnsureChildren(parent);
    return parent ? Child(parent, line.Index()) : nullptr;
}

void TMessageTree::LineAdded() {
    SetRootNodeCount(FMessageGroup->GetCount());
    if (FMessageGroup->FollowsNewLines())
        ScrollIntoView(Child(nullptr, RootNodeCount() - 1));
}

// Must be given a line that has a parent. If that parent has no node yet nothing needs doing, as
// InitNode looks at the children when the node comes.
void TMessageTree::ChildAdded(const TLine& child) {
    TVirtualNode* parent = NodeOf(*child.Parent());
    if (!parent)
        return;
    // Child nodes that exist already are brought up to the new count; otherwise the parent is only
    // marked as expandable.
    if (parent->ChildCount() > 0)
        SetChildCount(parent, static_cast<int>(child.Parent()->Children().size()));
    else
        SetHasChildren(parent, true);
}

// A removal shifts indexes and leaves nodes pointing at lines that are gone, so all nodes are
// dropped and made anew from what remains, within one update.
void TMessageTree::LinesRemoved() {
    const auto update = Updating(*this);
    ClearInSlices();
    SetRootNodeCount(FMessageGroup->GetCount());
}

TLine* TMessageTree::FocusedLine() const {
    TVirtualNode* node = FocusedNode();
    return node ? &LineOf(*node) : nullptr;
}

TLine* TMessageTree::SelectNext(bool goForward, bool includeStart, const TLineFilter& matches) {
    // The lines are walked, not the nodes, which the collapsed ones' children do not have yet.
    const TLines& top = FMessageGroup->GetLines();
    // Without a focused line the first one is the start, and is itself passed over if includeStart
    // is false. The search does not wrap round at either end.
    TLine* line = FocusedLine() ? FocusedLine() : top.empty() ? nullptr : top.front().get();
    const auto step = [&](TLine* from) { return goForward ? NextLine(from) : PreviousLine(from); };
    if (line && !includeStart)
        line = step(line);
    while (line && !matches(*line))
        line = step(line);
    if (line)
        SelectOnly(MakeNodeOf(*line));
    return line;
}

const TLines& TMessageTree::SiblingsOf(const TLine& line) const {
    return line.Parent() ? line.Parent()->Children() : FMessageGroup->GetLines();
}

// Goes to the first child, else to the next sibling of the line or of its nearest ancestor that
// has one. With A holding a0 and a1, followed by B, the order is A, a0, a1, B: from a1 the loop
// climbs to A and finds B.
TLine* TMessageTree::NextLine(TLine* line) const {
    if (!line->Children().empty())
        return line->Children().front().get();
    for (; line; line = line->Parent()) {
        const TLines& siblings = SiblingsOf(*line);
        if (line->Index() + 1 < static_cast<int>(siblings.size()))
            return siblings[line->Index() + 1].get();
    }
    return nullptr;
}

// The exact reverse of NextLine: from B it goes to A and down through last children to a1; from
// a0, at index 0, to its parent A.
TLine* TMessageTree::PreviousLine(TLine* line) const {
    if (line->Index() == 0)
        return line->Parent();
    line = SiblingsOf(*line)[line->Index() - 1].get();
    while (!line->Children().empty())
        line = line->Children().back().get();
    return line;
}

bool TMessageTree::CanGotoSource() const {
    const TLine* line = FocusedLine();
    return line && line->CanGotoSource();
}

void TMessageTree::TrackSource(bool edit) {
    if (CanGotoSource())
        edit ? FocusedLine()->GotoSource() : FocusedLine()->TrackSource();
}

void TMessageTree::Activate() {
    if (CanGotoSource())
        TrackSource(true);
    else if (TVirtualNode* node = FocusedNode())
        SetExpanded(node, !node->Expanded());
}

// An expanded node gives its own line only, since selected lines below it come up in their own
// turn. A collapsed one brings everything below it, and selected nodes within it are then skipped
// so that nothing is copied twice.
std::string TMessageTree::SelectedLinesText() const {
    TStrings text;
    const TVirtualNode* copiedWhole = nullptr;
    for (TVirtualNode* node : SelectedNodes()) {
        if (copiedWhole && node->IsWithin(copiedWhole))
            continue;
        AppendLineText(text, LineOf(*node), node->Level(), !node->Expanded());
        copiedWhole = node->Expanded() ? nullptr : node;
    }
    return Join(text, CRLF);
}

bool TMessageTree::DescribeHint(THintInfo& hint) {
    TVirtualNode* node = NodeAt(hint.CursorPos);
    if (!node)
        return false;
    const TLine& line = LineOf(*node);
    const QRect cell = CellRect(node);
    // No hint when the whole line is in view. In a viewport 320 wide, a line at 20 that is 300
    // wide just fits; one of 301, or one scrolled to -5, gets a hint.
    if (cell.left() >= 0 && cell.left() + line.GetLineMaxWidth(font()) <= viewport()->width())
        return false;
    hint.CursorRect = cell;
    hint.HintPos = viewport()->mapToGlobal(QPoint(std::max(cell.left(), 0), cell.top()));
    hint.HideTimeout = std::chrono::hours(24);
    hint.CreateWindow = [&line] { return new TMessageHintWindow(line); };
    return true;
}

bool TMessageTree::viewportEvent(QEvent* event) {
    // The plain hint of a tree would cover the line's own.
    return event->type() == QEvent::ToolTip || TVirtualTree::viewportEvent(event);
}

}  // namespace tavrin
