#pragma once

#include <algorithm>

namespace tavrin {

/// The extent that a popup of buttons takes when the user drags one of its edges to `size`: what lies inside its
/// frames (`frame` is the buttons' own, `otherFrame` the popup's around them) is a whole number of steps, the nearest
/// to what was dragged, and never less than `minimum`. So a drag shows whole rows or columns of buttons only.
constexpr int SnapToButtons(int size, int frame, int otherFrame, int minimum, int step) {
    const int frames = frame + otherFrame;
    const int inside = size - frames;
    if (step < 1)
        return std::max(inside, minimum) + frames;
    const int whole = (inside + step / 2) / step * step;
    return std::max(whole, minimum) + frames;
}

}  // namespace tavrin
