#pragma once

#include <QPointer>

#include "ui/Forms.h"

namespace pellam {

/// The frame of the "Design" tab in one edit window. It hosts the design surface of the form being shown, and keeps
/// every key, Tab and Return among them, for the designer rather than for the window's navigation.
class TEditorFormDesigner : public TFrame {
public:
    explicit TEditorFormDesigner(QWidget* parent = nullptr);
    /// The hosted surface belongs to its designer: it is let go, not destroyed with the frame.
    ~TEditorFormDesigner() override;

    /// The surface shown now; null when none is, or once it is gone.
    QWidget* FocusedControl() const { return FFocusedControl; }
    /// Shows the surface in the frame in place of the one before, which is let go; null empties the frame.
    void SetFocusedControl(QWidget* control);

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> FFocusedControl;
};

}  // namespace pellam
