#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tavrin/editor/window/EditorDockableForm.h"

class QWidget;

inline namespace dravel {
class TDesktopForm;
class TDockableForm;
}  // namespace dravel

inline namespace tessel {
class TDockArea;
class TDockClient;
}  // namespace tessel

namespace tavrin {

/// The forms that an edit window owns, and those docked in its dock area, which may be anyone's. It sees the window as
/// the form that owns them; the window itself it only names, to its own forms and to the handlers of its events.
class TEditWindowDocks {
public:
    explicit TEditWindowDocks(TEditorDockableFormHost host) : FHost(std::move(host)) {}

    void Place(TDockArea& area) { FArea = &area; }

    std::vector<TDockableForm*> Owned() const;
    std::vector<TDockClient*> Docked() const;
    /// Where the form keeps its state in a desktop.
    std::string Section(const TDockableForm& form) const;
    /// The window's own form of that name, made on the first call. Throws when something else has the name.
    TEditorDockableForm& Create(std::string_view name);
    /// Shows one of the form's own frames in it; null hides them all.
    void ShowFrame(std::string_view formName, std::string_view caption, QWidget* frame);
    /// The one that has the focus, or null.
    TDockableForm* Active() const;
    /// Announces each owned form as updated.
    void Update(bool clearCaptions);
    /// Asks each owned form to refresh.
    void Refresh();

private:
    /// Handed to each form the window makes.
    TEditorDockableFormHost FHost;
    TDockArea* FArea = nullptr;
};

}  // namespace tavrin
