#pragma once

inline namespace tessel {
class TCustomIniFile;
class TDockArea;
}  // namespace tessel

namespace tavrin {

class TEditWindowDocks;
class TWorkForm;

/// What an edit window keeps in a desktop beyond its bounds: whether it sat in the main window, the sections of the
/// forms it owns, and the layout of its dock area. It sees the window only as the work form that these belong to.
class TEditWindowDesktop {
public:
    TEditWindowDesktop(TWorkForm& form, const TEditWindowDocks& docks) : FForm(form), FDocks(docks) {}

    void Place(TDockArea& area) { FArea = &area; }

    /// Writes into the form's section, after the form's own state.
    void Save(TCustomIniFile& desktop, bool isProject) const;
    /// After the form's own state. `isFirst` is for window number 0, which sits in the main window unless the desktop
    /// says otherwise. Answers whether the window is to show.
    bool Load(const TCustomIniFile& desktop, bool isFirst, bool hasPages);
    void LoadOwnedForms(const TCustomIniFile& desktop) const;
    /// Whether the desktop loaded last had it in the main window.
    bool WasDocked() const { return FWasDocked; }

private:
    TWorkForm& FForm;
    const TEditWindowDocks& FDocks;
    TDockArea* FArea = nullptr;
    bool FWasDocked = false;
};

}  // namespace tavrin
