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

/// While one lives, a layout that loads arranges the main window's panels and opens the edit windows at once, and
/// makes each other form that it shows in a turn of the event loop of its own, after: so a start shows the editor
/// and takes keys before the tool windows are built. Until its turn a form's state is kept, so that a desktop saved
/// meanwhile holds it as it was, and a form opened another way, or another desktop, takes the turn's place.
class [[nodiscard]] TFormsInTurns {
public:
    TFormsInTurns() { ++FCount; }
    TFormsInTurns(const TFormsInTurns&) = delete;
    ~TFormsInTurns() { --FCount; }

    static bool Active() { return FCount > 0; }

private:
    static inline int FCount = 0;
};

/// For windows that are neither edit windows nor registered desktop forms.
class TDesktopWindowLoader {
public:
    virtual ~TDesktopWindowLoader() = default;

    virtual void LoadWindows(const TCustomIniFile& /*layout*/) {}
    virtual void SaveWindows(TCustomIniFile& /*layout*/) {}
};

TDesktopWindowLoader& RegisterDesktopWindowLoader(std::unique_ptr<TDesktopWindowLoader> loader);
void UnregisterDesktopWindowLoader(const TDesktopWindowLoader& loader);
/// Also drops the turns of forms still to be made.
void ClearDesktopWindowLoaders();

}  // namespace tavrin
