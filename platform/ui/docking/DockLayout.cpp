/*
 * Keeps the arrangement of a dock site as a tree of tab groups, rows and columns, and turns it
 * into text and into rectangles. Edits find a group by name, change the tree and call Normalize
 * where its shape may have changed; parsed text passes through Normalize as well. Arrange divides
 * a rectangle by weights among the nodes that show something, and returns gaps that point back at
 * the nodes, so that dragging a gap rewrites their weights.
 */
#include "ui/docking/DockLayout.h"

#include "base/Format.h"

inline namespace tessel {
namespace {

using TKind = TDockNode::TKind;

constexpr int WholeWeight = 1000;
// In the order of TKind, as both TextOf and the parser convert between the index and the enum.
constexpr std::string_view KindNames[] = {"Tabs", "Row", "Column"};

template <class TNode>
TNode* GroupOf(TNode& node, std::string_view name) {
    if (IndexText(name, node.Names) >= 0)
        return &node;
    for (auto& child : node.Children)
        if (auto* group = GroupOf(child, name))
            return group;
    return nullptr;
}

void CollectNames(const TDockNode& node, TStrings& names) {
    names.insert(names.end(), node.Names.begin(), node.Names.end());
    for (const auto& child : node.Children)
        CollectNames(child, names);
}

// Scales the weights to add up to about the total: 600 and 200 shared out over 1000 become 750 and
// 250. Division rounds down, so each is kept at 1 or more; ArrangeNode divides by their sum.
void ShareOut(std::vector<TDockNode>& nodes, int total) {
    int sum = 0;
    for (const auto& node : nodes)
        sum += node.Weight;
    for (auto& node : nodes)
        node.Weight = std::max(1, node.Weight * total / sum);
}

/// Drops empty nodes, and dissolves a node into its parent if it is an only child or runs the same way.
void Normalize(TDockNode& node) {
    if (node.Kind == TKind::Tabs)
        return;
    std::vector<TDockNode> children;
    for (auto& child : node.Children) {
        // The child goes first, since this may change its kind: a row left with a single column
        // becomes that column, and then merges into a parent column.
        Normalize(child);
        if (child.Kind == node.Kind) {
            // The grandchildren divide the child's share, not the whole: halves of 500 under a
            // child of 400 move up as 200 each.
            ShareOut(child.Children, child.Weight);
            std::ranges::move(child.Children, std::back_inserter(children));
        } else if (!child.Names.empty() || !child.Children.empty()) {
            children.push_back(std::move(child));
        }
    }
    if (children.size() > 1) {
        ShareOut(children, WholeWeight);
        node.Children = std::move(children);
        return;
    }
    // The weight is a share of the parent's room, so whatever takes the node's place inherits it.
    // With no children left, that is an empty tab group.
    const int weight = node.Weight;
    node = children.empty() ? TDockNode() : std::move(children.front());
    node.Weight = weight;
}

std::string TextOf(const TDockNode& node) {
    TStrings items;
    for (const auto& name : node.Names)
        items.push_back((SameText(name, node.Current) ? "*" : "") + QuotedStr(name));
    for (const auto& child : node.Children)
        items.push_back(Format("%d %s", child.Weight, TextOf(child)));
    return Format("%s(%s)", KindNames[static_cast<int>(node.Kind)], Join(items, ","));
}

/// The text comes from a project's desktop file, so from anybody.
class TLayoutParser {
public:
    explicit TLayoutParser(std::string_view text) : FRest(text) {}

    // Anything but white space after the root makes the whole text malformed. The root is not
    // normalized yet.
    std::optional<TDockNode> Parse() {
        TDockNode root;
        if (FRest.size() > MaxLength || !ReadNode(root, 0) || !TrimView(FRest).empty())
            return std::nullopt;
        return root;
    }

private:
    static constexpr size_t MaxLength = 16'384;
    static constexpr int MaxDepth = 32;

    // Skips white space even when the token is not there, which ReadName relies on when it looks
    // for the quote.
    bool Take(std::string_view token) {
        FRest = TrimView(FRest);
        const bool found = FRest.starts_with(token);
        FRest.remove_prefix(found ? token.size() : 0);
        return found;
    }

    bool ReadNode(TDockNode& node, int depth) {
        // The test consumes the word it finds, so the search ends just behind it.
        auto kind = std::ranges::find_if(KindNames, [this](auto name) { return Take(name); });
        // The depth limit bounds the recursion here, and with it that of Normalize and the other
        // functions that walk the tree.
        if (kind == std::end(KindNames) || depth > MaxDepth || !Take("("))
            return false;
        node.Kind = static_cast<TKind>(kind - KindNames);
        if (Take(")"))
            return true;
        do {
            if (!(node.Kind == TKind::Tabs ? ReadName(node) : ReadChild(node, depth)))
                return false;
        } while (Take(","));
        return Take(")");
    }

    bool ReadName(TDockNode& group) {
        const bool current = Take("*");
        if (!FRest.starts_with('\''))
            return false;
        const std::string name = ExtractQuotedStr(FRest);
        // An empty or repeated name is dropped without failing the parse, so that no name occurs
        // twice in the tree.
        if (!name.empty() && FSeen.insert(name).second)
            group.Names.push_back(name);
        if (current)
            group.Current = name;
        return true;
    }

    bool ReadChild(TDockNode& parent, int depth) {
        FRest = TrimView(FRest);
        const std::string_view digits = FRest.substr(0, FRest.find_first_not_of("0123456789"));
        FRest.remove_prefix(digits.size());
        TDockNode& child = parent.Children.emplace_back();
        // A child without a number gets the whole weight. Zero is raised to 1, as the weights are
        // divided by later.
        child.Weight = std::clamp(StrToIntDef(digits, WholeWeight), 1, WholeWeight);
        return ReadNode(child, depth + 1);
    }

    std::string_view FRest;
    TTextSet FSeen;
};

bool Shows(const TDockNode& node, const TDockLayout::TNameTest& shows) {
    return std::ranges::any_of(node.Names, shows) ||
           std::ranges::any_of(node.Children, [&](const TDockNode& child) { return Shows(child, shows); });
}

void ArrangeGroup(const TDockNode& node, const QRect& bounds, const TDockLayout::TNameTest& shows,
                  TDockArrangement& result) {
    TStrings names;
    std::ranges::copy_if(node.Names, std::back_inserter(names), shows);
    // Current may name a form that has been removed or does not show; IndexText is then negative
    // and the first name that shows comes to the front. A group with nothing to show yields no
    // entry.
    if (!names.empty())
        result.Groups.push_back({bounds, names, names[std::max(0, IndexText(node.Current, names))]});
}

void ArrangeNode(TDockNode& node, const QRect& bounds, const TDockLayout::TNameTest& shows, TDockArrangement& result) {
    if (node.Kind == TKind::Tabs)
        return ArrangeGroup(node, bounds, shows, result);

    std::vector<TDockNode*> children;
    int weightLeft = 0;
    for (auto& child : node.Children)
        if (Shows(child, shows)) {
            children.push_back(&child);
            weightLeft += child.Weight;
        }
    const bool isRow = node.Kind == TKind::Row;
    auto slice = [&](int start, int length) {
        return isRow ? QRect(start, bounds.y(), length, bounds.height())
                     : QRect(bounds.x(), start, bounds.width(), length);
    };
    const int gaps = (static_cast<int>(children.size()) - 1) * DockGapWidth;
    int roomLeft = std::max(0, (isRow ? bounds.width() : bounds.height()) - gaps);
    int start = isRow ? bounds.x() : bounds.y(), previousLength = 0;
    for (TDockNode* previous = nullptr; TDockNode * child : children) {
        // Each child takes its part of what is left rather than of the whole, so the last one gets
        // all the rest and no pixel is lost. Weights of 600 and 400 in a row of 1000 leave 996
        // beside the gap: 597, then 399 from 601 on.
        const int length = roomLeft * child->Weight / weightLeft;
        // Start and Length cover the two neighbours without the gap between them, so a position
        // less Start is the length of the first.
        if (previous)
            result.Gaps.push_back({slice(start - DockGapWidth, DockGapWidth), isRow ? Qt::Horizontal : Qt::Vertical,
                                   previous, child, start - DockGapWidth - previousLength, previousLength + length});
        ArrangeNode(*child, slice(start, length), shows, result);
        roomLeft -= length;
        weightLeft -= child->Weight;
        start += length + DockGapWidth;
        previous = child;
        previousLength = length;
    }
}

}  // namespace

// QRect's right and bottom are the last pixels inside, hence the + 1. Cutting 20 off the right of
// a room from 0 to 99 leaves 0 to 79, and the band starts at 80.
QRect CutOff(QRect& room, TDockSide side, int size) {
    QRect band = room;
    switch (side) {
        case TDockSide::Left:
            band.setWidth(size);
            room.adjust(size, 0, 0, 0);
            break;
        case TDockSide::Top:
            band.setHeight(size);
            room.adjust(0, size, 0, 0);
            break;
        case TDockSide::Right:
            room.adjust(0, 0, -size, 0);
            band.setLeft(room.right() + 1);
            break;
        case TDockSide::Bottom:
            room.adjust(0, 0, 0, -size);
            band.setTop(room.bottom() + 1);
            break;
        case TDockSide::Tab: room = {}; break;
    }
    return band;
}

void TDockArrangement::TGap::MoveTo(int position) const {
    const int weight = Before->Weight + After->Weight;
    // Two neighbours too short for a minimum each stay as they are; std::clamp also requires that
    // its lower bound not exceed the upper.
    if (Length < 2 * MinDockExtent)
        return;
    const int before = std::clamp(position - Start, MinDockExtent, Length - MinDockExtent);
    // The sum of both weights stays the same, so the other nodes of the row or column keep their
    // size. With 600 and 400 over 996 pixels, a move to 298 gives 299 and 701.
    Before->Weight = std::clamp(weight * before / Length, 1, weight - 1);
    After->Weight = weight - Before->Weight;
}

std::optional<TDockLayout> TDockLayout::Parse(std::string_view text) {
    auto root = TLayoutParser(text).Parse();
    if (!root)
        return std::nullopt;
    TDockLayout layout;
    layout.FRoot = std::move(*root);
    Normalize(layout.FRoot);
    return layout;
}

std::string TDockLayout::Text() const {
    return TextOf(FRoot);
}

TStrings TDockLayout::Names() const {
    TStrings names;
    CollectNames(FRoot, names);
    return names;
}

bool TDockLayout::Contains(std::string_view name) const {
    return GroupOf(FRoot, name);
}

void TDockLayout::Insert(const TStrings& names, TDockSide side, std::string_view anchor) {
    TDockNode added;
    for (const auto& name : names) {
        // Removal may rebuild the tree, so it has to be finished before a pointer to the target is
        // taken. An anchor that is itself among the names is gone by then, and the root serves
        // instead.
        Remove(name);
        if (!name.empty() && IndexText(name, added.Names) < 0)
            added.Names.push_back(name);
    }
    if (added.Names.empty())
        return;
    added.Current = added.Names.front();

    TDockNode* target = GroupOf(FRoot, anchor);
    if (!target)
        target = &FRoot;
    if (side == TDockSide::Tab) {
        // Names live in tab groups, so with a row or column as the target they join its first
        // group.
        while (!target->Children.empty())
            target = &target->Children.front();
        target->Names.insert(target->Names.end(), added.Names.begin(), added.Names.end());
        target->Current = added.Current;
        return;
    }
    // The split takes over the target's weight and both halves start at 1000. A group of 400 in a
    // row, split sideways, thus ends as two of 200 once Normalize has merged the split into that
    // row.
    TDockNode split{.Kind = side == TDockSide::Left || side == TDockSide::Right ? TKind::Row : TKind::Column,
                    .Weight = std::exchange(target->Weight, WholeWeight)};
    // Happens with the root as target, since GroupOf finds tab groups. The newcomer gets an
    // average share: beside 600 and 400 it weighs 500, and the three end as 400, 266 and 333.
    if (target->Kind == split.Kind)
        added.Weight /= static_cast<int>(target->Children.size());
    split.Children = {std::move(*target), std::move(added)};
    if (side == TDockSide::Left || side == TDockSide::Top)
        std::ranges::reverse(split.Children);
    *target = std::move(split);
    Normalize(FRoot);
}

void TDockLayout::Remove(std::string_view name) {
    if (TDockNode* group = GroupOf(FRoot, name)) {
        group->Names.erase(group->Names.begin() + IndexText(name, group->Names));
        Normalize(FRoot);
    }
}

void TDockLayout::Rename(std::string_view name, std::string_view newName) {
    // The new name may hold a place already, which would make it occur twice. If the two names
    // match as text, though, this would remove the very entry to be renamed.
    if (!SameText(name, newName))
        Remove(newName);
    if (TDockNode* group = GroupOf(FRoot, name)) {
        if (SameText(group->Current, name))
            group->Current = newName;
        group->Names[IndexText(name, group->Names)] = newName;
    }
}

bool TDockLayout::Select(std::string_view name) {
    TDockNode* group = GroupOf(FRoot, name);
    if (!group || group->Current == name)
        return false;
    group->Current = name;
    return true;
}

TDockArrangement TDockLayout::Arrange(const QRect& bounds, const TNameTest& shows) {
    TDockArrangement result;
    ArrangeNode(FRoot, bounds, shows, result);
    return result;
}

}  // namespace tessel
