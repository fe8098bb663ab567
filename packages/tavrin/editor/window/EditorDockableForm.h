#pragma once

#include "plugin-api/DockForm.h"

namespace tavrin {

class TEditWindow;

/// A tool window that belongs to one edit window, for a plug-in's frames. Closing it hides it.
class TEditorDockableForm : public TDockableForm {
public:
    TEditorDockableForm(TEditWindow& window, std::string_view name);

    /// The frame fills the form; it must be a child of it. Null hides them all.
    void ShowFrame(std::string_view caption, QWidget* frame);

    TAction* const ViewEditorCmd;
};

}  // namespace tavrin
