#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plugin-api/DesignIntf.h"

/// Where the components of a designed root lie on its design surface, and the rules of pointing, snapping and
/// moving them. Knows no widgets: everything is read from the components' Left, Top, Width and Height.
namespace design {

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

inline bool Contains(const TRect& rect, TPoint point) {
    return point.X >= rect.Left && point.Y >= rect.Top && point.X < rect.Left + rect.Width &&
           point.Y < rect.Top + rect.Height;
}
bool Intersects(const TRect& a, const TRect& b);
/// The rectangle between two corners, whichever way they were dragged.
TRect RectBetween(TPoint a, TPoint b);

/// The grid of the surface: its spacing, and whether positions snap to it.
struct TGrid {
    int X = 8, Y = 8;
    bool Snap = true;
    bool Show = true;
    /// A moved control's edges take those of the controls beside it when they come near, shown by lines.
    bool Guidelines = false;

    int SnapX(int value) const { return Snap ? Round(value, X) : value; }
    int SnapY(int value) const { return Snap ? Round(value, Y) : value; }
    static int Round(int value, int step);
};

/// The eight handles of a single selection, clockwise from the top left corner.
enum class TSizeHandle { None, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

inline constexpr int HandleSize = 5;
/// A non-visual component shows as a box of this size at its Left and Top.
inline constexpr int NonVisualSize = 28;
/// Below its box lies the room of its name; what a non-visual component takes of the surface is box and name.
inline constexpr int NonVisualCaptionRoom = 16;
/// The room a non-visual component takes at a place: its box and the row of its name under it, as wide as the box.
TRect NonVisualFootprint(TPoint place);
/// How wide a name is written under a box; none while names are not shown.
using TCaptionMeasure = std::function<int(std::string_view name)>;
/// The least size of a root that has none of its own.
inline constexpr int MinimumRootWidth = 320, MinimumRootHeight = 240;

/// The rectangle of a handle of a control's bounds.
TRect HandleRect(const TRect& bounds, TSizeHandle handle);
/// Which handle of the bounds lies under the point.
TSizeHandle HandleAt(const TRect& bounds, TPoint point);
/// Whether the handle moves the left edge, or the top one; the opposite edge stays where it is.
bool MovesLeftEdge(TSizeHandle handle);
bool MovesTopEdge(TSizeHandle handle);
/// The bounds after dragging the handle by delta, snapped where the grid says. An edge dragged past the opposite one
/// turns the bounds over; one dropped on it keeps the size that a drag just past it gives, a step of the grid.
TRect Resized(const TRect& bounds, TSizeHandle handle, TPoint delta, const TGrid& grid);

/// One component on the surface.
struct TSurfaceItem {
    Ref<IDesignComponent> Component;
    /// Index of the component it lies on; -1 for the root.
    int Parent = -1;
    /// Its place in its parent's client area, as the form file holds it.
    TRect Local;
    /// Its place on the surface.
    TRect Bounds;
    bool Control = false;
    /// It can hold controls of its own: the root, panels, group boxes, tab sheets and the like.
    bool Container = false;
    /// It has a place of its own. A non-visual component has none while its Left and Top are 0 or cannot be read: it is
    /// shown where it covers neither controls nor other non-visual components, inside the form where there is room.
    bool Placed = true;
    /// Its place can be read, and so written: what a drag or the arrow keys move.
    bool Movable = true;
    /// Among the controls of its parent, a higher one lies above; creation order until the stacking is known.
    int Stacking = 0;
    /// How wide a non-visual component's name is written under its box; 0 while names are not shown.
    int CaptionWidth = 0;
};

/// The components of one root as the surface shows them. The root is item 0. Rebuilt whenever the designer says that
/// its components changed.
class TSurfaceLayout {
public:
    /// Names wider than their boxes take that room too, so that no two are written over each other. Set before
    /// Build.
    void SetCaptionMeasure(TCaptionMeasure measure) { FMeasure = std::move(measure); }
    /// Reads every component of the designer but those that a non-visual one holds (the items of a menu), which show
    /// in that one's own editor. Controls whose place cannot be read lie at 0, 0.
    void Build(IDesigner& designer);

    const std::vector<TSurfaceItem>& Items() const { return FItems; }
    bool Empty() const { return FItems.empty(); }
    const TSurfaceItem& Root() const { return FItems.front(); }
    int IndexOf(const Ref<IDesignComponent>& component) const;
    const TSurfaceItem* Find(const Ref<IDesignComponent>& component) const;

    /// The topmost component under the point: non-visual ones first, then the deepest control, then the root; -1
    /// outside the root.
    int HitTest(TPoint point) const;
    /// The deepest container under the point, the root when no other is; -1 outside the root.
    int ContainerAt(TPoint point) const;
    /// The container that controls moved with the mouse go onto where it lets them go: the deepest one under the
    /// point that is none of them and lies on none of them; -1 outside the root.
    int DropContainerAt(TPoint point, std::span<const int> moving) const;
    /// The surface position of the client area of a container.
    TPoint ClientOrigin(int index) const;
    /// The components that lie on the parent and touch the band, in creation order.
    std::vector<int> InBand(const TRect& band, int parent) const;
    /// Whether a is b or lies on it, at any depth.
    bool IsWithin(int a, int b) const;
    /// The place nearest to wanted, in steps of the grid, where a non-visual component covers no other one; those
    /// ignored (the ones that move with it) do not count. Both in the root's client coordinates, never left of or
    /// above its corner.
    TPoint FreeNonVisualPlace(int index, TPoint wanted, std::span<const int> ignoring, const TGrid& grid) const;
    /// The order in which the controls of a parent lie above each other, where it is known (brought to front).
    void SetStacking(int index, int stacking) { FItems[index].Stacking = stacking; }

    /// Whether a class can hold controls. Without the design library's description only the names themselves count.
    static bool IsContainerClass(std::string_view className, const Ref<IDesignClasses>& classes);

private:
    void SizeRootWithoutSize();
    void PlaceNonVisuals();
    /// Whether the footprint covers one of the settled non-visual components, the ignored ones apart.
    bool CoversNonVisual(const TRect& footprint, std::span<const int> ignoring, const std::vector<bool>& settled) const;
    TPoint FreePlace(int index, TPoint wanted, std::span<const int> ignoring, const TGrid& grid,
                     const std::vector<bool>& settled) const;
    /// The room a non-visual component takes on the surface where it lies, or at a place of the surface.
    TRect FootprintOf(int index) const;
    TRect Footprint(int index, TPoint place) const;
    void SetNonVisualPlace(int index, TPoint local);
    std::vector<TSurfaceItem> FItems;
    std::unordered_map<const IDesignComponent*, int> FIndexes;
    /// How far the root's client area lies below its top: the height of a form's menu bar.
    int FClientTop = 0;
    TCaptionMeasure FMeasure;
};

/// A line that shows where an edge of a moved control meets an edge of a control beside it, in surface coordinates.
struct TGuideline {
    bool Vertical = true;
    /// The x of a vertical line, the y of a horizontal one.
    int Position = 0;
    /// Where it starts and ends along its length.
    int From = 0, To = 0;
    bool operator==(const TGuideline&) const = default;
};

/// Where a moved control goes by the designer guidelines: per axis, the shift that brings one of its edges onto an
/// edge of a control of the same parent, when one lies within reach, and the lines that show the edges it then
/// shares with those controls.
struct TGuided {
    std::optional<int> ShiftX, ShiftY;
    std::vector<TGuideline> Lines;
};
/// How near an edge comes before it takes the other control's.
inline constexpr int GuidelineReach = 4;
/// The moved rectangle lies on parent, in surface coordinates; the ignored ones (those that move with it) give no
/// edges.
TGuided Guide(const TSurfaceLayout& layout, int parent, const TRect& moved, std::span<const int> ignoring,
              int reach = GuidelineReach);

/// What the hint over a component says: its name and class, and with the extended hints of a control its place and
/// size.
std::string DesignerHint(const TSurfaceItem& item, bool extended);
/// What the hint says while a drag moves or sizes a control: where it is going, or the size it takes.
std::string DragHint(const TRect& local, bool sizing);

/// A non-visual component's box shows its palette icon at the palette's medium size.
inline constexpr int NonVisualIconSize = 1, NonVisualIconPixels = 24;

/// What the box of a non-visual component shows.
struct TNonVisualFace {
    /// The class whose palette icon fills the box.
    std::string IconClass;
    /// The icon's top left corner: the icon lies in the middle of the box.
    TPoint IconAt;
    /// What the box shows when no icon can be had: the class's name without its leading T, cut to three letters.
    std::string Abbreviation;
    /// The component's name, shown under the box; empty while captions are not shown.
    std::string Caption;
};
TNonVisualFace NonVisualFace(const TSurfaceItem& item, bool showCaptions);

/// Reads an integer property, or nothing when it cannot be read.
std::optional<int> ReadInt(IPersistentObject& object, std::string_view property);

}  // namespace design
