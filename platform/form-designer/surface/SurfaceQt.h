#pragma once

#include <QPoint>
#include <QRect>

#include "form-designer/surface/SurfaceLayout.h"

/// The surface's places as Qt has them.
namespace design {

inline QRect ToQt(const TRect& rect) { return {rect.Left, rect.Top, rect.Width, rect.Height}; }
inline TPoint FromQt(QPoint point) { return {point.x(), point.y()}; }

/// How far the mouse goes before a press on a control, or on a part of one, becomes a drag.
constexpr int DragThreshold = 2;

}  // namespace design
