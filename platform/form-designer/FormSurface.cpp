/*
 * Passes requests on to the design surface, which callers hold as a plain QWidget; a widget of
 * another type is left alone by AdoptForm and has a null form host.
 */
#include "form-designer/FormSurface.h"

#include "form-designer/surface/DesignSurface.h"

namespace designer {

QWidget* MakeDesignSurface(const Ref<IDesigner>& designer, QWidget* form) {
    return design::NewDesignSurface(designer, form);
}

void AdoptForm(QWidget& surface, QWidget* form) {
    if (auto* designSurface = dynamic_cast<design::TDesignSurface*>(&surface))
        designSurface->AdoptForm(form);
}

std::pair<int, int> SurfaceGridSteps() {
    const auto& grid = design::SurfaceGrid();
    // Each axis falls back to 8 by itself when its step is not positive: 0 and 4 give 8 and 4.
    return {grid.X > 0 ? grid.X : 8, grid.Y > 0 ? grid.Y : 8};
}

QWidget* SurfaceFormHost(QWidget& surface) {
    auto* designSurface = dynamic_cast<design::TDesignSurface*>(&surface);
    return designSurface ? designSurface->FormHost() : nullptr;
}

}  // namespace designer
