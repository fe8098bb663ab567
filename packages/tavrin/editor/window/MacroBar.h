#pragma once

#include <QToolBar>
#include <functional>

namespace tavrin {

inline constexpr char RecordToolBarName[] = "RecordToolBar";

/// The buttons in an edit window's status bar that play, record and stop the key macro. It starts hidden.
class TMacroBar : public QToolBar {
public:
    /// `activateEditor` brings the window's editor back to the front and the focus, before a button acts.
    TMacroBar(QWidget* parent, std::function<void()> activateEditor);
};

}  // namespace tavrin
