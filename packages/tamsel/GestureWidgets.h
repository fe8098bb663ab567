#pragma once

#include <QWidget>

class QTimer;

#include "base/Event.h"
#include "tamsel/GestureModel.h"

/// The small widgets the gesture editors share.
namespace tamsel {

/// A pad that the user draws a gesture on with the mouse (any button) or a pen: each stroke goes out when the button
/// is released, in the pad's pixels. It shows the stroke while it is drawn, over an optional hint of a gesture.
class TGesturePad : public QWidget {
public:
    TGesturePad(QWidget* parent, std::string_view name, std::string_view caption);

    /// A gesture drawn faintly behind the strokes, as a model to follow; none for an empty path.
    void SetGuide(TGesturePoints points);
    /// A dot runs along the guide from its start, drawing it over, again and again: how the gesture is drawn.
    /// Stopping starts it from the beginning next time; pausing keeps where it is.
    void SetAnimated(bool animated);
    void PauseAnimation();
    bool Animating() const;
    /// How far along the guide the dot is, from 0 to 1.
    double AnimationProgress() const { return static_cast<double>(FAnimationStep) / AnimationSteps; }
    TEvent<const TGesturePoints&> Drawn;

    static constexpr int AnimationSteps = 50;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString FCaption;
    TGesturePoints FStroke;
    TGesturePoints FGuide;
    bool FDrawing = false;
    QTimer* FAnimation;
    int FAnimationStep = 0;
};

/// The preview pane of "Select Gestures": the gesture in a frame, its start point marked and told in the legend at
/// the top, and a dot that runs along the path from the start, drawing it over, while the animation runs.
class TGesturePreviewPane : public QWidget {
public:
    TGesturePreviewPane(QWidget* parent, std::string_view name);

    /// None clears the pane; the dot starts again from the beginning.
    void SetGesture(const TGesture* gesture);
    bool HasGesture() const { return !FPoints.empty(); }
    /// The text beside the start-point marker: "Start point" for a gesture drawn one way only, else "Start points".
    QString Legend() const;
    void SetAnimated(bool animated);
    void PauseAnimation();
    bool Animating() const;
    /// How far along the path the dot is, from 0 to 1.
    double AnimationProgress() const { return std::min(static_cast<double>(FAnimationStep) / AnimationSteps, 1.0); }

    static constexpr int AnimationSteps = 40;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGesturePoints FPoints;
    bool FUniDirectional = false;
    QTimer* FAnimation;
    int FAnimationStep = 0;
};

/// The picture of a gesture's path in a square of size pixels, grey on the colour of the background, for lists.
QPixmap GesturePicture(const TGesturePoints& points, int size, QColor background = Qt::white);

}  // namespace tamsel
