#pragma once

/// Add-on products that ask for a place on the splash screen and in the about box. Each has a subkey of "ThirdParty"
/// in the settings, whose default value names a resource file (".res") and whose other values name its bitmaps and
/// strings. A product whose file cannot be read is skipped.
namespace tavrin {

void AddThirdPartySplashEntries();
void AddThirdPartyAboutEntries();

}  // namespace tavrin
