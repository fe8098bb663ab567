#include "tamsel/GestureDesign.h"

#include "base/Errors.h"
#include "design-runtime/DesignLibrary.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "tamsel/GestureSelectionEditor.h"

namespace tamsel {
namespace {

TGestureLibraryFn& LibraryFn() {
    static TGestureLibraryFn library;
    return library;
}

}  // namespace

void SetGestureLibrary(TGestureLibraryFn library) { LibraryFn() = std::move(library); }

const design::TDesignLibrary& GestureLibrary() {
    if (LibraryFn())
        return LibraryFn()();
    auto* environment = designer::InstalledDesignEnvironment();
    if (!environment)
        throw Exception("The form designer is not installed");
    // The gestures' editors work on a form being designed, in the library that holds it; before any form was
    // designed, the library is started and the editor asked again once it is there.
    if (!environment->Ready()) {
        environment->Require();
        throw Exception("The design library is not loaded yet: it is being built for the first form");
    }
    return environment->Runtime().Library();
}

std::vector<TGesture> StandardGestures() {
    // The inspector asks for them with every row it paints; each build of the library has a path of its own.
    static std::string cachedPath;
    static std::vector<TGesture> cached;
    const auto& library = GestureLibrary();
    if (cached.empty() || library.Path() != cachedPath) {
        cached = library.StandardGestures();
        cachedPath = library.Path();
    }
    return cached;
}

double GestureLikeness(const TGesturePoints& path, const TGesture& gesture) {
    const auto match = GestureLibrary().RecognizeGesture(path, {gesture}, false);
    return match.Id == 0 ? 0.0 : match.Likeness;
}

TGesturePoints NormalizeGesturePoints(const TGesturePoints& points) {
    return points.empty() ? points : GestureLibrary().NormalizeGesture(points);
}

TGestureItems ManagerGestures(IPersistentObject& manager) {
    return GesturesFromCollection(manager.GetPropValue("Gestures"), {});
}

void SetManagerGestures(IPersistentObject& manager, const TGestureItems& gestures) {
    manager.SetPropValue("Gestures", GesturesToCollection(gestures, true));
}

TGestureItems ControlGestures(IPersistentObject& control) {
    return GesturesFromCollection(control.GetPropValue("Touch.Gestures"), StandardGestures());
}

void SetControlGestures(IPersistentObject& control, const TGestureItems& gestures) {
    control.SetPropValue("Touch.Gestures", GesturesToCollection(gestures, false));
}

Ref<IDesignComponent> ControlGestureManager(IDesignComponent& control) {
    const std::string name = control.GetPropValue("Touch.GestureManager");
    if (name.empty())
        return nullptr;
    const auto designer = control.GetDesigner();
    return designer ? designer->FindComponent(name) : nullptr;
}

TAvailableGestures AvailableGestures(IDesignComponent* manager) {
    TAvailableGestures available;
    for (auto& gesture : StandardGestures())
        available.Standard.push_back({gesture, {}});
    if (manager)
        available.Recorded = ManagerGestures(*manager);
    for (auto& gesture : GestureLibrary().RegisteredGestures()) {
        // The unit that declares a registered gesture is known from now on, for the forms that choose it.
        if (!gesture.Unit.empty())
            TGestureSelectionEditor::AddGesture(gesture.Name, gesture.Unit);
        available.Registered.push_back({std::move(gesture), {}});
    }
    return available;
}

}  // namespace tamsel
