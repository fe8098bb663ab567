#pragma once

#include <QPoint>
#include <QRect>

#include "form-designer/surface/SurfaceLayout.h"

/// The surface's places as Qt has them.
namespace design {

inline QRect ToQt(const TRect& rect) { return {rect.Left, rect.Top, rect.Width, rect.Height}; }
inline TPoint FromQt(QPoint point) { return {point.x(), point.y()}; }

}  // namespace design
