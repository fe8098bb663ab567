#pragma once

#include <QToolBar>

namespace tavrin {

inline constexpr char RecordToolBarName[] = "RecordToolBar";

/// The buttons in an edit window's status bar that play, record and stop the key macro. It starts hidden.
class TMacroBar : public QToolBar {
public:
    explicit TMacroBar(QWidget* parent);
};

}  // namespace tavrin
