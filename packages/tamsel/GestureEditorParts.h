#pragma once

#include <QIcon>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace tamsel {

class TGestureEditorForm;

/// The gesture editor's drawing of the points, which the editor paints and which hands it the mouse.
class TGesturePaintBox : public QWidget {
public:
    explicit TGesturePaintBox(TGestureEditorForm& editor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TGestureEditorForm& FEditor;
};

/// A warning that points at a button of its window; a click on it runs what it warns of.
class TConflictBalloon : public QLabel {
public:
    TConflictBalloon(QWidget* window, std::function<void()> clicked);
    /// Shows the icon left of the title and text, below the anchor.
    void Show(std::string_view title, std::string_view text, QWidget* anchor, const QIcon& icon);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> FClicked;
    QLabel* FIcon;
};

}  // namespace tamsel
