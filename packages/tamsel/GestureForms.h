#pragma once

#include "plugin-api/DesignIntf.h"
#include "tamsel/GestureModel.h"


/// The windows of the gesture editors.
namespace tamsel {

/// "Custom Gestures - GestureManager1": the manager's recorded gestures, created, edited, deleted, imported and
/// exported. On OK they replace the manager's and it answers true; otherwise the manager stays as it was.
bool ShowGestureManagerEditor(const Ref<IDesignComponent>& manager);

/// "Test Gesture": the user draws, and sees whether the gesture was recognized and by how much.
void ShowGestureTester(const TGesture& gesture);

/// "Select Gestures - Button1": one window per control and designer, brought to the front when it is open.
void ShowGestureSelector(const Ref<IDesignComponent>& control, const Ref<IDesigner>& designer);

/// The texts of the test result.
inline constexpr char sGestureMatched[] = "Gesture recognized";
inline constexpr char sNoGestureMatch[] = "Gesture not recognized";

}  // namespace tamsel
