#include "form-designer/FormSurface.h"

#include "form-designer/surface/DesignSurface.h"

namespace designer {

QWidget* MakeDesignSurface(const Ref<IDesigner>& designer, QWidget* form) {
    auto* surface = new design::TDesignSurface(designer);
    surface->AdoptForm(form);
    return surface;
}

void AdoptForm(QWidget& surface, QWidget* form) {
    if (auto* designSurface = dynamic_cast<design::TDesignSurface*>(&surface))
        designSurface->AdoptForm(form);
}

QWidget* SurfaceFormHost(QWidget& surface) {
    auto* designSurface = dynamic_cast<design::TDesignSurface*>(&surface);
    return designSurface ? designSurface->FormHost() : nullptr;
}

}  // namespace designer
