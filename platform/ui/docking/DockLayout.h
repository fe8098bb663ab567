#pragma once

#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

inline namespace tessel {

/// Where a window goes in relation to others. Tab is on top of them.
enum class TDockSide { Left, Top, Right, Bottom, Tab };

/// Takes a band off one side of a rectangle, and answers the band. Tab takes it all.
QRect CutOff(QRect& room, TDockSide side, int size);

/// Windows that share a place as tabs, or several such places side by side or one above the other.
struct TDockNode {
    enum class TKind { Tabs, Row, Column };

    TKind Kind = TKind::Tabs;
    /// Its share of its parent, in thousandths.
    int Weight = 1000;
    TStrings Names;
    std::string Current;
    std::vector<TDockNode> Children;
};

/// A layout fitted into a rectangle. It points into the layout, and is valid until a window is added or removed.
struct TDockArrangement {
    struct TGroup {
        QRect Bounds;
        TStrings Names;
        std::string Current;
    };
    struct TGap {
        /// Moves the gap's near edge to a coordinate, as far as its neighbours can shrink.
        void MoveTo(int position) const;

        QRect Bounds;
        Qt::Orientation Direction;
        TDockNode *Before, *After;
        /// What the two neighbours cover together.
        int Start, Length;
    };

    std::vector<TGroup> Groups;
    std::vector<TGap> Gaps;
};

inline constexpr int DockGapWidth = 4;
inline constexpr int MinDockExtent = 48;

/// How the windows of one dock site are arranged, by name; so one that is closed, or not made yet, keeps its place.
/// No name occurs twice, no node but the root is empty, and a row or column has at least two children.
class TDockLayout {
public:
    /// Reads what Text wrote, such as "Column(600 Tabs('A',*'B'),400 Tabs('C'))". Nothing when it is malformed.
    static std::optional<TDockLayout> Parse(std::string_view text);
    std::string Text() const;

    TStrings Names() const;
    bool Contains(std::string_view name) const;
    bool IsOneGroup() const { return FRoot.Kind == TDockNode::TKind::Tabs; }

    /// Puts the names, as tabs, beside the group that holds `anchor`, or without one beside everything.
    void Insert(const TStrings& names, TDockSide side, std::string_view anchor = {});
    void Remove(std::string_view name);
    void Rename(std::string_view name, std::string_view newName);
    /// Brings its tab to the front; answers whether it was not there already.
    bool Select(std::string_view name);

    using TNameTest = std::function<bool(const std::string&)>;
    /// The windows that do not show leave their room to the others.
    TDockArrangement Arrange(const QRect& bounds, const TNameTest& shows);

private:
    TDockNode FRoot;
};

}  // namespace tessel
