#pragma once

#include <memory>

#include "base/IniFile.h"

/// The arrangement of all windows: a layout file, and the same sections in a desktop file.
namespace tavrin {

/// One that is cut short, or is none at all, gives the default layout. Does nothing without a main window.
void LoadDesktopState(const TMemIniFile& layout);
void SaveDesktopState(TCustomIniFile& layout, bool isProject);
/// The one that came with the installation, whatever the user made of their copy.
void RestoreDefaultLayout();

/// For windows that are neither edit windows nor registered desktop forms.
class TDesktopWindowLoader {
public:
    virtual ~TDesktopWindowLoader() = default;

    virtual void LoadWindows(const TCustomIniFile& /*layout*/) {}
    virtual void SaveWindows(TCustomIniFile& /*layout*/) {}
};

TDesktopWindowLoader& RegisterDesktopWindowLoader(std::unique_ptr<TDesktopWindowLoader> loader);
void UnregisterDesktopWindowLoader(const TDesktopWindowLoader& loader);
void ClearDesktopWindowLoaders();

}  // namespace tavrin
