#pragma once

#include <string>
#include <string_view>
#include <vector>

class QWidget;

inline namespace dravel {
class TDockableForm;
}

inline namespace tessel {
class TDockClient;
}

namespace tavrin {

class TEditWindow;
class TEditorDockableForm;

/// The forms that an edit window owns, and those docked in its dock area, which may be anyone's.
class TEditWindowDocks {
public:
    explicit TEditWindowDocks(TEditWindow& window) : FWindow(window) {}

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
    /// Asks each owned form to refresh, while a page is selected.
    void Refresh();

private:
    TEditWindow& FWindow;
};

}  // namespace tavrin
