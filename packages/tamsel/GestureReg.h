#pragma once

/// The registration of the touch and gesture components with the designer.
namespace tamsel {

void Register();

/// The designer's texts of this package.
inline constexpr char sTouchPage[] = "Touch";
inline constexpr char sGesturesPage[] = "Gestures";
inline constexpr char sCustomGesturesVerb[] = "Custom Gestures...";

}  // namespace tamsel
