#pragma once

#include "plugin-api/DesignIntf.h"

class QWidget;

/// The design surface of a root, as the root's designer makes and feeds it.
namespace designer {

/// A new surface showing the form, which it takes as its child: the installed factory's, else the form designer's.
QWidget* MakeDesignSurface(const Ref<IDesigner>& designer, QWidget* form);
/// The surface takes a form that was read anew.
void AdoptForm(QWidget& surface, QWidget* form);
/// The grid's steps of every surface, across and down.
std::pair<int, int> SurfaceGridSteps();
/// What the surface shows the form in.
QWidget* SurfaceFormHost(QWidget& surface);

}  // namespace designer
