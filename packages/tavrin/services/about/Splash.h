#pragma once

/// The start-up window: a picture, the plug-ins that have announced themselves, and what is being loaded.
namespace tavrin {

/// Sets SplashScreen and SplashScreenServices.
void InitSplashServices();
void DoneSplashServices();

/// Shows the last product picture, or else our own, unless the switch -NS was given. The window is "SplashScreen".
void ShowSplashScreen();
void HideSplashScreen(bool hide);
/// The entries of the plug-ins stay, for a later splash screen.
void KillSplashScreen();

}  // namespace tavrin
