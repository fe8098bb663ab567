/*
 * Turns a designer's components into rectangles on the surface and answers questions about them:
 * what lies under a point, where something may be dropped, which place is free. Build reads the
 * components into FItems, with Local in the parent's coordinates and Bounds on the surface, then
 * resolves parents, bounds and at last the places of non-visual boxes; the queries read that
 * state. Items are named by their index in FItems, 0 being the root and -1 nothing, so an index
 * holds until the next Build. Snapping, resizing, guide lines, hints and box faces are worked out
 * by functions that leave the layout as it is.
 */
#include "form-designer/surface/SurfaceLayout.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ranges>

namespace design {
namespace {

/// The classes of the class library whose instances hold controls; their descendants do too.
constexpr std::string_view ContainerClasses[] = {"TCustomForm",  "TCustomFrame",         "TCustomPanel",
                                                 "TCustomGroupBox", "TScrollingWinControl", "TTabSheet",
                                                 "TToolBar"};
/// What is known without the design library's description.
constexpr std::string_view KnownContainers[] = {"TForm",      "TFrame",  "TPanel",   "TGroupBox",
                                                "TRadioGroup", "TScrollBox", "TTabSheet", "TToolBar"};

bool IsOneOf(std::string_view name, std::span<const std::string_view> names) {
    return std::ranges::any_of(names, [&](std::string_view each) { return SameText(each, name); });
}

}  // namespace

// The comparisons are strict, so rectangles that merely touch do not intersect: one from 0 to 10
// and one from 10 to 20 are apart. Boxes can therefore be placed edge to edge.
bool Intersects(const TRect& a, const TRect& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

// The points may come in any order, so a band can be drawn in any direction: (30, 10) and (10, 40)
// give left 10, top 10, width 20, height 30.
TRect RectBetween(TPoint a, TPoint b) {
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::abs(a.X - b.X), std::abs(a.Y - b.Y)};
}

int TGrid::Round(int value, int step) {
    if (step <= 1)
        return value;
    // Division truncates towards zero, so negative values are rounded away from it by hand to get
    // the grid line below. With step 8, -5 gives -8 and 12 gives 8.
    const int below = value >= 0 ? value / step * step : -((-value + step - 1) / step * step);
    // Halfway goes up, on both sides of zero: with step 8, 12 becomes 16 and -4 becomes 0, while
    // -5 stays at -8.
    return value - below >= (step + 1) / 2 ? below + step : below;
}

TRect HandleRect(const TRect& bounds, TSizeHandle handle) {
    // Shifting the corner by half a handle first centres all the handles on the edges and corners,
    // so the outer half of each lies outside the bounds.
    const int left = bounds.Left - HandleSize / 2, top = bounds.Top - HandleSize / 2;
    const int middleX = left + bounds.Width / 2, middleY = top + bounds.Height / 2;
    const int right = left + bounds.Width, bottom = top + bounds.Height;
    switch (handle) {
        case TSizeHandle::TopLeft: return {left, top, HandleSize, HandleSize};
        case TSizeHandle::Top: return {middleX, top, HandleSize, HandleSize};
        case TSizeHandle::TopRight: return {right, top, HandleSize, HandleSize};
        case TSizeHandle::Right: return {right, middleY, HandleSize, HandleSize};
        case TSizeHandle::BottomRight: return {right, bottom, HandleSize, HandleSize};
        case TSizeHandle::Bottom: return {middleX, bottom, HandleSize, HandleSize};
        case TSizeHandle::BottomLeft: return {left, bottom, HandleSize, HandleSize};
        case TSizeHandle::Left: return {left, middleY, HandleSize, HandleSize};
        case TSizeHandle::None: break;
    }
    return {};
}

TSizeHandle HandleAt(const TRect& bounds, TPoint point) {
    // On a small control the handles overlap, and the first in the enumeration wins, beginning
    // with the top left one. The loop needs the enumerators from TopLeft to Left to be
    // consecutive.
    for (int each = static_cast<int>(TSizeHandle::TopLeft); each <= static_cast<int>(TSizeHandle::Left); ++each)
        if (Contains(HandleRect(bounds, static_cast<TSizeHandle>(each)), point))
            return static_cast<TSizeHandle>(each);
    return TSizeHandle::None;
}

bool MovesLeftEdge(TSizeHandle handle) {
    return handle == TSizeHandle::TopLeft || handle == TSizeHandle::Left || handle == TSizeHandle::BottomLeft;
}

bool MovesTopEdge(TSizeHandle handle) {
    return handle == TSizeHandle::TopLeft || handle == TSizeHandle::Top || handle == TSizeHandle::TopRight;
}

// The moved edges are snapped, not the size, so an edge lands on a grid line even when the control
// began off the grid, and the opposite edge stays where it was. For a control from 8 to 24 on a
// grid of 8, pulling the right edge to 8 gives width 8, and pulling it to -16 gives left -16 and
// width 24.
TRect Resized(const TRect& bounds, TSizeHandle handle, TPoint delta, const TGrid& grid) {
    int left = bounds.Left, top = bounds.Top, right = bounds.Left + bounds.Width, bottom = bounds.Top + bounds.Height;
    const bool moveLeft = MovesLeftEdge(handle);
    const bool moveRight = handle == TSizeHandle::TopRight || handle == TSizeHandle::Right || handle == TSizeHandle::BottomRight;
    const bool moveTop = MovesTopEdge(handle);
    const bool moveBottom = handle == TSizeHandle::BottomLeft || handle == TSizeHandle::Bottom || handle == TSizeHandle::BottomRight;
    if (moveLeft)
        left = grid.SnapX(left + delta.X);
    if (moveRight)
        right = grid.SnapX(right + delta.X);
    if (moveTop)
        top = grid.SnapY(top + delta.Y);
    if (moveBottom)
        bottom = grid.SnapY(bottom + delta.Y);
    // An edge dropped on the opposite one stops a step short of it, where the form would no longer show the control.
    const int stepX = grid.Snap ? std::max(grid.X, 1) : 1, stepY = grid.Snap ? std::max(grid.Y, 1) : 1;
    // It is the moved edge that gives way, away from the fixed one; the width is then one step and
    // not zero.
    if (left == right && moveLeft)
        left -= stepX;
    else if (left == right && moveRight)
        right += stepX;
    if (top == bottom && moveTop)
        top -= stepY;
    else if (top == bottom && moveBottom)
        bottom += stepY;
    // An edge dragged past the opposite one turns the control over, as a rubber band does, where stopping it there
    // left a control of no size that the form no longer showed.
    return {std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)};
}

std::optional<int> ReadInt(IPersistentObject& object, std::string_view property) {
    std::string text;
    try {
        text = object.GetPropValue(property);
    } catch (const std::exception&) {
        // A property that cannot be read counts as absent, so one component without it does not
        // stop the whole layout from being built.
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number. An empty text, one with something after the digits, or a
    // value too large for an int gives no value, which callers tell apart from a real 0.
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

bool TSurfaceLayout::IsContainerClass(std::string_view className, const Ref<IDesignClasses>& classes) {
    // A described class is judged by its ancestry alone, which also covers descendants the lists
    // do not name. Without a description there is just the name to compare, so both lists are
    // asked.
    if (const TClassDescription* description = classes ? classes->FindClass(className) : nullptr)
        return std::ranges::any_of(ContainerClasses, [&](std::string_view each) {
            return description->InheritsFrom(each);
        });
    return IsOneOf(className, ContainerClasses) || IsOneOf(className, KnownContainers);
}

void TSurfaceLayout::SizeRootWithoutSize() {
    TSurfaceItem& root = FItems.front();
    // This needs Local of all items but must run before their bounds are resolved, because the
    // root's bounds are copied from its Local.
    if (!root.Component->IsRoot() || !root.Local.Empty())
        return;
    // A root that has no size of its own, as a data module, is as large as its components need, and at least as
    // large as a small empty form, so that there is room to drop the next one.
    root.Local.Width = MinimumRootWidth;
    root.Local.Height = MinimumRootHeight;
    for (const TSurfaceItem& item : FItems | std::views::drop(1)) {
        // The extra NonVisualSize leaves room for one more box beyond the outermost component.
        root.Local.Width = std::max(root.Local.Width, item.Local.Left + item.Local.Width + NonVisualSize);
        root.Local.Height = std::max(root.Local.Height, item.Local.Top + item.Local.Height + NonVisualSize);
    }
}

// Works in passes, since each needs the one before it complete: read the items, size the root,
// find parents, resolve bounds, place the boxes. The designer has to list the root first, as item
// 0 is taken for it throughout. The components are read and never written here, so a box that is
// shown elsewhere for lack of room keeps its own Left and Top.
void TSurfaceLayout::Build(IDesigner& designer) {
    FItems.clear();
    FIndexes.clear();
    FClientTop = 0;
    const auto components = designer.GetComponents();
    if (components.empty())
        return;
    const auto designers = Designers();
    const Ref<IDesignClasses> classes = designers ? designers->GetClasses() : nullptr;
    for (const auto& component : components) {
        // What a non-visual component holds, as a menu its items, is shown by that component's own editor.
        if (!component->IsRoot() && !component->IsControl())
            if (const auto holder = component->GetParentComponent();
                holder && !holder->IsRoot() && !holder->IsControl())
                continue;
        // The index is taken before the item is added, so it is the one the item will get.
        // Components skipped above are not entered, and IndexOf gives -1 for them.
        FIndexes.emplace(component.Get(), static_cast<int>(FItems.size()));
        TSurfaceItem item{.Component = component, .Stacking = static_cast<int>(FItems.size())};
        item.Control = component->IsRoot() || component->IsControl();
        item.Container = component->IsRoot() || (item.Control && IsContainerClass(component->GetClassName(), classes));
        const auto left = ReadInt(*component, "Left"), top = ReadInt(*component, "Top");
        // Both coordinates must be readable; one alone is no place. Placed may still be withdrawn
        // below for a box at the corner, while Movable stays.
        item.Placed = item.Movable = left && top;
        item.Local.Left = left.value_or(0);
        item.Local.Top = top.value_or(0);
        if (component->IsRoot()) {
            // The surface starts at the form's corner, so where the form would stand on the screen
            // plays no part.
            item.Local.Left = item.Local.Top = 0;
            // The client size goes first, as the children are placed in the client area; the outer
            // size serves when there is none, and 0 lets SizeRootWithoutSize decide.
            item.Local.Width = ReadInt(*component, "ClientWidth").value_or(ReadInt(*component, "Width").value_or(0));
            const auto height = ReadInt(*component, "Height"), clientHeight = ReadInt(*component, "ClientHeight");
            item.Local.Height = clientHeight.value_or(height.value_or(0));
            // A form's menu bar lies above its client area, where its controls and boxes are placed.
            FClientTop = height && clientHeight && *height > *clientHeight ? *height - *clientHeight : 0;
        } else if (item.Control) {
            item.Local.Width = ReadInt(*component, "Width").value_or(0);
            item.Local.Height = ReadInt(*component, "Height").value_or(0);
        } else {
            item.Local.Width = item.Local.Height = NonVisualSize;
            // Without a measuring function the caption width is left alone, and Footprint then
            // reckons with the box's fixed room for a caption.
            if (FMeasure)
                item.CaptionWidth = FMeasure(component->GetName());
            // The form's corner is where a component lands that was never given a place.
            item.Placed = item.Placed && (item.Local.Left != 0 || item.Local.Top != 0);
        }
        FItems.push_back(std::move(item));
    }
    SizeRootWithoutSize();
    // A separate pass, because a parent may stand later in the list and has its index only once
    // all items are read.
    for (size_t index = 1; index < FItems.size(); ++index) {
        const auto parent = FItems[index].Component->GetParentComponent();
        const auto found = parent ? FIndexes.find(parent.Get()) : FIndexes.end();
        // A control whose parent is unknown, and every non-visual component, lies on the root.
        FItems[index].Parent = found == FIndexes.end() || !FItems[index].Control ? 0 : found->second;
    }
    // Parents may come after their children in creation order: each item's bounds are resolved once, parents first.
    std::vector<bool> placed(FItems.size(), false);
    const auto place = [&](auto&& self, int index, int depth) -> void {
        TSurfaceItem& item = FItems[index];
        if (placed[index])
            return;
        // Marked before the climb to the parent, so parents that form a circle end here instead of
        // recursing for ever. It also means an item reached through one of its children is not
        // worked out twice.
        placed[index] = true;
        if (item.Parent < 0 || depth > static_cast<int>(FItems.size())) {
            item.Bounds = item.Local;
            // Local holds the client height, while the bounds on the surface include the menu bar
            // above it. A client height of 200 under a bar of 20 gives bounds 220 high.
            item.Bounds.Height += FClientTop;
            return;
        }
        self(self, item.Parent, depth + 1);
        const TPoint origin = ClientOrigin(item.Parent);
        item.Bounds = {origin.X + item.Local.Left, origin.Y + item.Local.Top, item.Local.Width, item.Local.Height};
    };
    for (int index = 0; index < static_cast<int>(FItems.size()); ++index)
        place(place, index, 0);
    // Last, since finding room needs the resolved bounds of the controls and the size of the root.
    PlaceNonVisuals();
}

void TSurfaceLayout::SetNonVisualPlace(int index, TPoint local) {
    const TPoint origin = ClientOrigin(0);
    TSurfaceItem& item = FItems[index];
    // Local and Bounds change together: FootprintOf reads the first, painting and HitTest the
    // second, and they must agree on where the box is.
    item.Local.Left = local.X;
    item.Local.Top = local.Y;
    item.Bounds.Left = origin.X + local.X;
    item.Bounds.Top = origin.Y + local.Y;
}

TRect NonVisualFootprint(TPoint place) {
    // The room for the caption belongs to the footprint, so a box below does not cover the name of
    // the one above.
    return {place.X, place.Y, NonVisualSize, NonVisualSize + NonVisualCaptionRoom};
}

bool TSurfaceLayout::CoversNonVisual(const TRect& footprint, std::span<const int> ignoring,
                                     const std::vector<bool>& settled) const {
    // Only settled boxes count. Controls are never marked as settled by the callers here, so they
    // do not block a place in this test; PlaceNonVisuals checks them on its own.
    for (int index = 1; index < static_cast<int>(FItems.size()); ++index)
        if (settled[index] && std::ranges::find(ignoring, index) == ignoring.end() &&
            Intersects(footprint, FootprintOf(index)))
            return true;
    return false;
}

TPoint TSurfaceLayout::FreeNonVisualPlace(int index, TPoint wanted, std::span<const int> ignoring,
                                          const TGrid& grid) const {
    std::vector<bool> settled(FItems.size(), false);
    // All boxes count as settled, the one being placed too. A caller that moves a box has to name
    // it in ignoring, as Nudge does with all the movable ones, or its old place would stand in its
    // way.
    for (int each = 1; each < static_cast<int>(FItems.size()); ++each)
        settled[each] = !FItems[each].Control;
    return FreePlace(index, wanted, ignoring, grid, settled);
}

TRect TSurfaceLayout::Footprint(int index, TPoint place) const {
    TRect footprint = NonVisualFootprint(place);
    // An index outside the layout is allowed and gets the plain footprint, as does a box whose
    // caption was not measured.
    if (index < 0 || index >= static_cast<int>(FItems.size()) || FItems[index].CaptionWidth == 0)
        return footprint;
    // The name is written centred under the box, and never left of the surface's edge.
    const int width = std::max(NonVisualSize, FItems[index].CaptionWidth + 4);
    // The same centring and the same stop at the left edge as in PaintNonVisual. Should one change
    // without the other, names could overlap although the layout holds their places to be free.
    footprint.Left = std::max(0, place.X + NonVisualSize / 2 - width / 2);
    footprint.Width = width;
    return footprint;
}

TRect TSurfaceLayout::FootprintOf(int index) const {
    const TPoint origin = ClientOrigin(0);
    return Footprint(index, {origin.X + FItems[index].Local.Left, origin.Y + FItems[index].Local.Top});
}

// Ring 0 is the wanted place itself, so a free one comes back unchanged and unsnapped, which is
// how Nudge learns that a move is allowed. Negative coordinates are first raised to 0. The place
// is in client coordinates, as Left and Top are.
TPoint TSurfaceLayout::FreePlace(int index, TPoint wanted, std::span<const int> ignoring, const TGrid& grid,
                                 const std::vector<bool>& settled) const {
    // A very fine grid would make the rings creep outward, so a step is at least 4.
    const int stepX = std::max(grid.X, 4), stepY = std::max(grid.Y, 4);
    // Places are in the root's client coordinates, footprints on the surface.
    const TPoint origin = ClientOrigin(0);
    const TPoint start{std::max(wanted.X, 0), std::max(wanted.Y, 0)};
    // The search grows with the number of items that can be in the way: up to 8 items give 32
    // rings, 20 items give 80.
    const int reach = 4 * std::max(FItems.size(), size_t(8));
    // Ring by ring around the wanted place; in a ring the nearest free place wins.
    for (int ring = 0; ring <= reach; ++ring) {
        std::optional<TPoint> best;
        long bestDistance = 0;
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                // Only the rim of the square is new; what lies inside was tried in the smaller
                // rings.
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                const TPoint candidate{start.X + dx * stepX, start.Y + dy * stepY};
                if (candidate.X < 0 || candidate.Y < 0 ||
                    CoversNonVisual(Footprint(index, {origin.X + candidate.X, origin.Y + candidate.Y}), ignoring,
                                    settled))
                    continue;
                // Measured in pixels, not steps, as the grid may differ per axis. On an 8 by 8
                // grid the place beside has 64 and the diagonal one 128, so the first wins. Among
                // equals the first found stays, which is the upper one.
                const long distance = long(dx * stepX) * (dx * stepX) + long(dy * stepY) * (dy * stepY);
                if (!best || distance < bestDistance)
                    best = candidate, bestDistance = distance;
            }
        if (best)
            return *best;
    }
    // Nothing free within reach: the box is put at the start, even though it overlaps another
    // there.
    return start;
}

void TSurfaceLayout::PlaceNonVisuals() {
    if (FItems.empty())
        return;
    // Those with places of their own first, in creation order: one that lies on an earlier one shows beside it.
    std::vector<bool> settled(FItems.size(), false);
    const TGrid grid;
    for (int index = 1; index < static_cast<int>(FItems.size()); ++index) {
        TSurfaceItem& item = FItems[index];
        if (item.Control || !item.Placed)
            continue;
        // Controls do not matter in this pass: a box with a place of its own stays there even on
        // top of a control.
        if (CoversNonVisual(FootprintOf(index), {}, settled))
            SetNonVisualPlace(index, FreePlace(index, {item.Local.Left, item.Local.Top}, {}, grid, settled));
        settled[index] = true;
    }
    // Then those without a place: row by row from the form's corner, where they cover no control and no other box;
    // where the form has no such room left, on controls but still apart; where it has none at all, below the form.
    std::vector<TRect> controls;
    for (const TSurfaceItem& item : FItems | std::views::drop(1))
        if (item.Control)
            controls.push_back(item.Bounds);
    const TRect& root = FItems.front().Local;
    const TPoint origin = ClientOrigin(0);
    const auto find = [&](int index, bool avoidControls) -> std::optional<TPoint> {
        // The caption must fit above the lower edge too, so a root lower than one grid step plus
        // box and caption yields no place at all.
        for (int y = grid.Y; y + NonVisualSize + NonVisualCaptionRoom <= root.Height; y += grid.Y)
            for (int x = grid.X; x + NonVisualSize <= root.Width; x += grid.X) {
                const TRect footprint = Footprint(index, {origin.X + x, origin.Y + y});
                // A long name can reach further right than its box, which the loop's own limit
                // does not see.
                if (footprint.Left + footprint.Width > origin.X + root.Width)
                    continue;
                if (CoversNonVisual(footprint, {}, settled))
                    continue;
                if (avoidControls &&
                    std::ranges::any_of(controls, [&](const TRect& control) { return Intersects(control, footprint); }))
                    continue;
                return TPoint{x, y};
            }
        return std::nullopt;
    };
    for (int index = 1; index < static_cast<int>(FItems.size()); ++index) {
        TSurfaceItem& item = FItems[index];
        if (item.Control || item.Placed)
            continue;
        // The order of the three attempts is the order of preference, and the last always gives a
        // place, so the value can be used without a further test.
        std::optional<TPoint> at = find(index, true);
        if (!at)
            at = find(index, false);
        if (!at)
            at = FreePlace(index, {grid.X, root.Height}, {}, grid, settled);
        SetNonVisualPlace(index, *at);
        // From here on the next boxes keep clear of this one, so the row fills in creation order.
        settled[index] = true;
    }
}

int TSurfaceLayout::IndexOf(const Ref<IDesignComponent>& component) const {
    const auto found = FIndexes.find(component.Get());
    return found == FIndexes.end() ? -1 : found->second;
}

const TSurfaceItem* TSurfaceLayout::Find(const Ref<IDesignComponent>& component) const {
    const int index = IndexOf(component);
    // The pointer leads into FItems and is good until the next Build.
    return index < 0 ? nullptr : &FItems[index];
}

TPoint TSurfaceLayout::ClientOrigin(int index) const {
    const TRect& bounds = FItems[index].Bounds;
    // Just the root has a menu bar above its client area; for other items the client area is taken
    // to start at their corner.
    return {bounds.Left, bounds.Top + (index == 0 ? FClientTop : 0)};
}

int TSurfaceLayout::HitTest(TPoint point) const {
    if (FItems.empty() || !Contains(Root().Bounds, point))
        return -1;
    // Boxes are painted over all controls, so they are asked first, and from the last to the first
    // because a later box is painted over an earlier one.
    for (int index = static_cast<int>(FItems.size()) - 1; index > 0; --index)
        if (!FItems[index].Control && Contains(FItems[index].Bounds, point))
            return index;
    // Down from the root: among the controls of a parent under the point, the one stacked highest lies on top.
    int found = 0;
    for (bool deeper = true; deeper;) {
        deeper = false;
        int top = -1;
        // A child is found only if its parent was hit before, so the part of a control that sticks
        // out of its parent does not answer. The list is searched in full at each level, as
        // children may stand before their parents.
        for (int index = 1; index < static_cast<int>(FItems.size()); ++index)
            if (FItems[index].Parent == found && FItems[index].Control && Contains(FItems[index].Bounds, point) &&
                (top < 0 || FItems[index].Stacking > FItems[top].Stacking))
                top = index;
        if (top > 0) {
            found = top;
            deeper = true;
        }
    }
    return found;
}

int TSurfaceLayout::ContainerAt(TPoint point) const {
    int index = HitTest(point);
    // A box or a plain control leads up to what holds it, at most to the root. A point off the
    // form stays -1.
    while (index > 0 && !FItems[index].Container)
        index = FItems[index].Parent;
    return index;
}

int TSurfaceLayout::DropContainerAt(TPoint point, std::span<const int> moving) const {
    int index = ContainerAt(point);
    // Under the mouse may lie where a moved container was, or a container on it: what moves cannot take itself.
    const auto onMoving = [&](int candidate) {
        return std::ranges::any_of(moving, [&](int moved) { return IsWithin(candidate, moved); });
    };
    // Suppose panel 5 lies on panel 3 and 3 is being moved: over 5 the climb goes from 5 to 3, as
    // both are on what moves, and on to whatever holds 3. The root ends it in any case.
    while (index > 0 && (onMoving(index) || !FItems[index].Container))
        index = FItems[index].Parent;
    return index;
}

std::vector<int> TSurfaceLayout::InBand(const TRect& band, int parent) const {
    std::vector<int> result;
    // Direct children only, so a band drawn on a panel does not take what lies on an inner panel.
    // Touching the band is enough, and boxes belong to the root.
    for (int index = 1; index < static_cast<int>(FItems.size()); ++index)
        if (FItems[index].Parent == parent && Intersects(FItems[index].Bounds, band))
            result.push_back(index);
    return result;
}

bool TSurfaceLayout::IsWithin(int a, int b) const {
    // An item counts as within itself. The limit on depth ends the climb should the parents form a
    // circle.
    for (int depth = 0; a >= 0 && depth <= static_cast<int>(FItems.size()); ++depth, a = FItems[a].Parent)
        if (a == b)
            return true;
    return false;
}

// The moved rectangle has to be in surface coordinates, since it is compared with Bounds. Only
// controls with the same parent are candidates, and what is being dragged belongs in ignoring, or
// it would be drawn to its own old place.
TGuided Guide(const TSurfaceLayout& layout, int parent, const TRect& moved, std::span<const int> ignoring, int reach) {
    std::vector<const TSurfaceItem*> others;
    const auto& items = layout.Items();
    for (int index = 1; index < static_cast<int>(items.size()); ++index)
        if (items[index].Parent == parent && items[index].Control && std::ranges::find(ignoring, index) == ignoring.end())
            others.push_back(&items[index]);
    TGuided guided;
    // Per axis the nearest pair of edges within reach wins: near edges to near, far to far, and each to the other.
    const auto nearest = [&](auto begin, auto extent) -> std::optional<int> {
        // No value means no edge within reach, while 0 means already aligned, which still earns a
        // line. With reach 4, moved edges 98 and 148 and another control's 100 and 140, the shift
        // is 2: 100 - 98 is within reach, 140 - 148 is not.
        std::optional<int> best;
        const int edges[] = {begin(moved), begin(moved) + extent(moved)};
        for (const TSurfaceItem* other : others)
            for (const int target : {begin(other->Bounds), begin(other->Bounds) + extent(other->Bounds)})
                for (const int edge : edges)
                    if (std::abs(target - edge) <= reach && (!best || std::abs(target - edge) < std::abs(*best)))
                        best = target - edge;
        return best;
    };
    guided.ShiftX = nearest([](const TRect& r) { return r.Left; }, [](const TRect& r) { return r.Width; });
    guided.ShiftY = nearest([](const TRect& r) { return r.Top; }, [](const TRect& r) { return r.Height; });
    const TRect at{moved.Left + guided.ShiftX.value_or(0), moved.Top + guided.ShiftY.value_or(0), moved.Width,
                   moved.Height};
    // Lines are sought after the shift, by exact equality, so all controls that line up get one
    // and not just the one that gave the shift. Each line spans both rectangles, from the upper
    // top to the lower bottom or from the outer left to the outer right.
    for (const TSurfaceItem* other : others) {
        const TRect& b = other->Bounds;
        const int top = std::min(at.Top, b.Top), bottom = std::max(at.Top + at.Height, b.Top + b.Height);
        const int left = std::min(at.Left, b.Left), right = std::max(at.Left + at.Width, b.Left + b.Width);
        for (const int x : {at.Left, at.Left + at.Width})
            if (guided.ShiftX && (x == b.Left || x == b.Left + b.Width))
                guided.Lines.push_back({true, x, top, bottom});
        for (const int y : {at.Top, at.Top + at.Height})
            if (guided.ShiftY && (y == b.Top || y == b.Top + b.Height))
                guided.Lines.push_back({false, y, left, right});
    }
    return guided;
}

std::string DesignerHint(const TSurfaceItem& item, bool extended) {
    std::string hint = item.Component->GetName() + ": " + item.Component->GetClassName();
    // Place and size are told for controls other than the root; a box has no size to set, and the
    // root's place was dropped in Build.
    if (extended && item.Control && !item.Component->IsRoot())
        hint += "\nLeft: " + std::to_string(item.Local.Left) + ", Top: " + std::to_string(item.Local.Top) +
                "\nWidth: " + std::to_string(item.Local.Width) + ", Height: " + std::to_string(item.Local.Height);
    return hint;
}

std::string DragHint(const TRect& local, bool sizing) {
    return sizing ? "Width: " + std::to_string(local.Width) + ", Height: " + std::to_string(local.Height)
                  : "Left: " + std::to_string(local.Left) + ", Top: " + std::to_string(local.Top);
}

TNonVisualFace NonVisualFace(const TSurfaceItem& item, bool showCaptions) {
    TNonVisualFace face;
    face.IconClass = item.Component->GetClassName();
    const TRect& box = item.Bounds;
    // Taken from Bounds, so a copy with shifted bounds, as Paint passes during a drag, carries its
    // icon along.
    face.IconAt = {box.Left + (box.Width - NonVisualIconPixels) / 2, box.Top + (box.Height - NonVisualIconPixels) / 2};
    const std::string_view name = face.IconClass;
    // A leading T is dropped unless it is the whole name: TTimer gives Tim, T stays T, and a
    // shorter name gives what there is.
    face.Abbreviation = name.substr(name.size() > 1 && name.front() == 'T' ? 1 : 0, 3);
    if (showCaptions)
        face.Caption = item.Component->GetName();
    return face;
}

}  // namespace design
