#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plugin-api/DesignIntf.h"
#include "tamsel/GestureModel.h"

namespace design {
class TDesignLibrary;
}

/// What the gesture editors read and write of the designed components and of the run time: a gesture manager's
/// recorded gestures, a control's gestures and its gesture manager, and the standard gestures, the recognizer and
/// the gesture files of the design library. Main thread only.
namespace tamsel {

/// The design library the designer uses now; waits, serving the user, while it is being built. Throws when there is
/// none.
const design::TDesignLibrary& GestureLibrary();
/// Where GestureLibrary looks; the installed form designer's library by default.
using TGestureLibraryFn = std::function<const design::TDesignLibrary&()>;
void SetGestureLibrary(TGestureLibraryFn library);

/// The standard gestures, 1 to 34.
std::vector<TGesture> StandardGestures();
/// How much of gesture the path matches, in per cent; 0 when it does not.
double GestureLikeness(const TGesturePoints& path, const TGesture& gesture);
TGesturePoints NormalizeGesturePoints(const TGesturePoints& points);

/// A gesture manager's recorded gestures.
TGestureItems ManagerGestures(IPersistentObject& manager);
void SetManagerGestures(IPersistentObject& manager, const TGestureItems& gestures);

/// A control's gestures (its Touch.Gestures): identifiers, names and actions.
TGestureItems ControlGestures(IPersistentObject& control);
void SetControlGestures(IPersistentObject& control, const TGestureItems& gestures);
/// The gesture manager that the control's Touch names, or null.
Ref<IDesignComponent> ControlGestureManager(IDesignComponent& control);

/// The gestures that a control may choose among, with their paths: the manager's recorded ones and the standard ones.
struct TAvailableGestures {
    TGestureItems Recorded;
    /// Those that code registers for the whole program.
    TGestureItems Registered;
    TGestureItems Standard;
};
TAvailableGestures AvailableGestures(IDesignComponent* manager);

}  // namespace tamsel
