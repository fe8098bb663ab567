#pragma once

#include <string>

#include "ui/Forms.h"
#include "tamsel/GestureModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;

inline namespace tessel {
class TAction;
class TActionList;
}  // namespace tessel

namespace tamsel {

class TGesturePad;
class TGesturePaintBox;

/// "Custom Gesture Designer": one recorded gesture, drawn, edited point by point, tested and compared with the
/// other gestures. It works on its own copy, which the caller takes after OK.
class TGestureEditorForm : public TDialog {
public:
    enum class TMode { Recording, Editing, Testing };
    enum class TPointState { Normal, Selected, Erased };

    explicit TGestureEditorForm(std::string_view caption = "Custom Gesture Designer");
    ~TGestureEditorForm() override;

    void SetGesture(const TGestureItem& gesture);
    /// The manager's other recorded gestures: for the name check and the conflicts.
    void SetGestureList(TGestureItems gestures);
    void SetMode(TMode mode);
    TMode Mode() const { return FMode; }
    const TGestureItem& Gesture() const { return FGesture; }

    /// What the check found last, refreshed after every change once the dialog shows.
    const TGestureConflicts& Conflicts() const { return FConflicts; }
    bool GestureConflictsExist();
    /// The text the warning shows; empty while there are no conflicts.
    std::string ConflictWarning() const;

    TActionList& Actions() const { return *FActions; }
    TAction* Action(std::string_view name) const;
    /// Takes a stroke as the recorder or the test pad would.
    void Record(const TGesturePoints& stroke);
    void Test(const TGesturePoints& stroke);
    /// The current point, the grid's row less one.
    int CurrentPoint() const;
    void SetCurrentPoint(int index);
    /// Pixels of the paint box that the points are drawn at.
    TGesturePoints DisplayPoints() const;
    int GridSize() const { return FGridSize; }
    double ZoomFactor() const { return FZoomFactor; }
    /// Whether a simulation is playing.
    bool Simulating() const { return FSimulationStep >= 0; }

    /// Painting and the mouse on the editing page.
    void PaintPoints(QPainter& painter, QRect client);
    void PointsMouseDown(QPoint at);
    void PointsMouseMove(QPoint at);
    void PointsMouseUp(QPoint at);

protected:
    bool CloseQuery(TModalResult result) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildActions();
    void ScaleDisplayPoints(bool recalculate);
    /// Stores the points, rescaling with recalculation when the changed point was or is a boundary point.
    void PointsChanged(const TGesturePoints& points, int changed, bool wasBoundary);
    void FillGrid();
    void GridEdited(int row, int column);
    void MovePoint(int dx, int dy, bool snap);
    void InsertPoint();
    void DeletePoint();
    void Zoom(double factor);
    void Simulate();
    void SimulationTick();
    void ToggleTesting();
    void ShowTestResult(bool recognized, double likeness);
    void SensitivityChanged(int position);
    void UpdateConflictWarning();
    void HideBalloon();
    void ShowConflicts();
    void Commit();

    TGestureItem FGesture;
    TGestureItems FGestureList;
    std::string FOriginalGestureName;
    TGestureConflicts FConflicts;
    TGestureScaling FScaling;
    int FGridSize = 350;
    int FBorderOffset = 50;
    double FZoomFactor = 1.0;
    bool FDragging = false;
    int FDragIndex = -1;
    QPoint FDragStartPoint;
    TGesturePoint FDragGesturePoint;
    bool FDragWasBoundary = false;
    TMode FMode = TMode::Editing;
    bool FShown = false;
    bool FFilling = false;
    int FSimulationStep = -1;
    int FSimulationRow = 0;

    TActionList* FActions;
    QLineEdit* FNameEdit;
    QSlider* FSensitivity;
    QLabel* FSensitivityLabel;
    QCheckBox* FDirectional;
    QTableWidget* FGrid;
    QToolBar* FToolBar;
    QStackedWidget* FPages;
    QScrollArea* FScrollBox;
    TGesturePaintBox* FPaintBox;
    TGesturePad* FRecorder;
    TGesturePad* FTester;
    QLabel* FTestResult;
    QTimer* FResultTimer;
    QTimer* FSimulationTimer;
    QLabel* FBalloon;
    QTimer* FBalloonTimer;
};

}  // namespace tamsel
