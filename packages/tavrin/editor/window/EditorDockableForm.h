#pragma once

#include <functional>

#include "plugin-api/DockForm.h"

namespace tavrin {

class TEditWindow;

/// What an edit window's own tool windows ask of it.
struct TEditorDockableFormHost {
    /// Named to the handlers of the forms' events.
    TEditWindow& Window;
    /// The window as the form that owns them.
    TDesktopForm& Form;
    /// With `showCode` it also goes to the first view tab.
    std::function<void(bool showCode)> ActivateForm;
    std::function<bool()> HasPage;
    std::function<void()> FocusEditor;
};

/// A tool window that belongs to one edit window, for a plug-in's frames. Closing it hides it.
class TEditorDockableForm : public TDockableForm {
public:
    TEditorDockableForm(const TEditorDockableFormHost& host, std::string_view name);

    /// The frame fills the form; it must be a child of it. Null hides them all.
    void ShowFrame(std::string_view caption, QWidget* frame);

    TAction* const ViewEditorCmd;
};

}  // namespace tavrin
