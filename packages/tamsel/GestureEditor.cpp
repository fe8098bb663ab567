/*
 * Edits one gesture, whose points can be drawn, typed into a grid or moved by keys, then played
 * back or tested. FGesture holds the edited copy. A change of points passes through
 * ScaleDisplayPoints, which refreshes the grid, the scaled drawing and the actions, and then
 * UpdateConflictWarning, which compares the gesture with the others. SetMode switches between
 * recording, editing and testing. FFilling is set while the code itself fills the controls, so
 * that their signals are not taken for the user's. CloseQuery has the last word on whether OK may
 * close the form.
 */
#include "tamsel/GestureEditor.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "design-runtime/DesignLibrary.h"
#include "ui/Actions.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"
#include "tamsel/GestureConflicts.h"
#include "tamsel/GestureDesign.h"
#include "tamsel/GestureEditorParts.h"
#include "tamsel/GestureForms.h"
#include "tamsel/GestureWidgets.h"

namespace tamsel {
namespace {

constexpr int HelpContext = 27280;
// The limits are compared exactly by the zoom actions, which works because Zoom rounds each factor
// to tenths.
constexpr double ZoomStep = 0.2, MinZoom = 1.0, MaxZoom = 4.0;

bool HasOption(const TGesture& gesture, std::string_view option) {
    return std::ranges::any_of(gesture.Options, [&](const std::string& o) { return SameText(o, option); });
}

/// Cells take digits, signs and blanks, never letters.
class TCoordinateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The validator refuses letters and nothing else, so "12.5" can be entered; GridEdited
        // takes what is not a whole number as 0. The validator belongs to the editor and goes away
        // with it.
        auto* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[^\\p{L}]*"), edit));
        return editor;
    }
};

}  // namespace

TGestureEditorForm::TGestureEditorForm(std::string_view caption) : TDialog(caption, HelpContext) {
    setObjectName("GestureEditorForm");
    FActions = new TActionList(this, "ActionList1");
    FNameEdit = Edit("NameEdit");
    FSensitivity = new QSlider(Qt::Horizontal);
    FSensitivity->setObjectName("SensitivityTrackBar");
    FSensitivity->setRange(1, 100);
    FSensitivity->setPageStep(5);
    // Set before the signal is connected, so nothing reacts to it; the label below repeats the
    // value by hand.
    FSensitivity->setValue(80);
    FSensitivityLabel = Label("SensitivityLabel", "80%");
    FDirectional = CheckBox("cbDirectional", "&Unidirectional (single start point)");

    FGrid = new QTableWidget(0, 2);
    FGrid->setObjectName("Grid");
    FGrid->setHorizontalHeaderLabels({"X", "Y"});
    FGrid->setColumnWidth(0, 75);
    FGrid->setColumnWidth(1, 75);
    FGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setItemDelegate(new TCoordinateDelegate(FGrid));
    FGrid->setFixedWidth(190);

    FToolBar = new QToolBar;
    FToolBar->setObjectName("ToolBar1");
    FPages = new QStackedWidget;
    FPages->setObjectName("PageControl1");
    FPaintBox = new TGesturePaintBox(*this);
    FScrollBox = new QScrollArea;
    FScrollBox->setObjectName("ScrollBox1");
    FScrollBox->setBackgroundRole(QPalette::Base);
    FScrollBox->setWidget(FPaintBox);
    FScrollBox->setAlignment(Qt::AlignCenter);
    FRecorder = new TGesturePad(nullptr, "GestureRecorder1", "Draw a gesture here using the mouse or touch screen.");
    FTester = new TGesturePad(nullptr, "GesturePreview1", "Draw the gesture here using the mouse or touch screen.");
    auto* editing = Panel(Column{FScrollBox});
    editing->setObjectName("EditingTabSheet");
    auto* recording = Panel(Column{FRecorder});
    recording->setObjectName("RecordingTabSheet");
    auto* testing = Panel(Column{FTester});
    testing->setObjectName("TestingTabSheet");
    // SetMode addresses the pages by their index: 0 for recording, 1 for editing and 2 for
    // testing. The order here must match.
    FPages->addWidget(recording);
    FPages->addWidget(editing);
    FPages->addWidget(testing);
    FTestResult = Label("TestResultPanel");
    FTestResult->setAlignment(Qt::AlignCenter);
    FTestResult->setAutoFillBackground(true);
    QFont bold = FTestResult->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    FTestResult->setFont(bold);
    FTestResult->hide();

    // The tool bar has to exist by now, since the actions put their buttons on it.
    BuildActions();
    SetBody(Column{Group(" Properties ", Form{{"&Name:", FNameEdit},
                                              {"&Sensitivity:", Row{Stretch(FSensitivity), FSensitivityLabel}},
                                              {FDirectional}}),
                   Stretch(Group(" Points ", Row{FGrid, Stretch(Column{FToolBar, FTestResult, Stretch(FPages)})})),
                   Buttons(Ok | Cancel | Help)});
    resize(684, 612);
    setMinimumSize(700, 650);

    FBalloon = new TConflictBalloon(this, [this] { ShowConflicts(); });
    // Runs once after each start, so a warning stays for five seconds after the latest change that
    // caused it.
    FBalloonTimer = new QTimer(this);
    FBalloonTimer->setSingleShot(true);
    FBalloonTimer->setInterval(5000);
    Connect(FBalloonTimer, &QTimer::timeout, this, [this] { HideBalloon(); });
    FResultTimer = new QTimer(this);
    FResultTimer->setObjectName("Timer1");
    FResultTimer->setSingleShot(true);
    FResultTimer->setInterval(1500);
    Connect(FResultTimer, &QTimer::timeout, this, [this] {
        FTestResult->hide();
        // The gesture is drawn again from its start.
        FTester->SetAnimated(false);
        // The mode may have changed while the result was on show, and only testing animates the
        // gesture.
        FTester->SetAnimated(FMode == TMode::Testing);
    });
    // Unlike the other two this timer repeats, one tick for each step, until SimulationTick stops
    // it.
    FSimulationTimer = new QTimer(this);
    Connect(FSimulationTimer, &QTimer::timeout, this, [this] { SimulationTick(); });

    // The signal textEdited comes only from typing, not from setText, so SetGesture needs no guard
    // here.
    Connect(FNameEdit, &QLineEdit::textEdited, this, [this](const QString& text) { FGesture.Name = FromQt(text); });
    Connect(FDirectional, &QCheckBox::toggled, this, [this](bool on) {
        if (FFilling)
            return;
        // The option is taken out in whatever case it is spelled before it is put in, so it is
        // never listed twice.
        std::erase_if(FGesture.Options, [](const std::string& o) { return SameText(o, UniDirectionalOption); });
        if (on)
            FGesture.Options.insert(FGesture.Options.begin(), UniDirectionalOption);
        UpdateConflictWarning();
    });
    Connect(FSensitivity, &QSlider::valueChanged, this, [this](int position) { SensitivityChanged(position); });
    Connect(FGrid, &QTableWidget::cellChanged, this, [this](int row, int column) { GridEdited(row, column); });
    Connect(FGrid, &QTableWidget::currentCellChanged, this, [this] { FPaintBox->update(); });
    // Record and Test both reach the design library, and GestureLibrary throws when there is none,
    // so they run inside Guarded.
    FRecorder->Drawn.Add(this, [this](const TGesturePoints& stroke) { Guarded([&] { Record(stroke); }); });
    FTester->Drawn.Add(this, [this](const TGesturePoints& stroke) { Guarded([&] { Test(stroke); }); });

    FPages->setCurrentIndex(1);
    // Comes last because it touches the pages, the tester, the actions and the edits, which must
    // all exist.
    SetMode(TMode::Editing);
}

TGestureEditorForm::~TGestureEditorForm() = default;

// Each action carries its own conditions for being enabled and checked. They depend on the mode
// and the points, so SetMode calls Update on every action after either has changed.
void TGestureEditorForm::BuildActions() {
    auto editing = [this] { return FMode == TMode::Editing; };
    // Three points are the least a finished gesture may have; CloseQuery holds to the same limit.
    auto enough = [this] { return FGesture.Points.size() >= 3 && FMode != TMode::Recording; };
    auto add = [this](TActionInfo info, bool onToolBar = true) {
        auto* action = FActions->Add(std::move(info));
        if (onToolBar) {
            FToolBar->addAction(action);
            if (auto* button = FToolBar->widgetForAction(action))
                button->setObjectName(QString::fromStdString(action->Name() + "Button"));
        } else {
            // An action's shortcut works only once the action is added to a widget, so those
            // without a button are added to the form itself.
            addAction(action);
        }
        return action;
    };
    add({.Name = "RecordGestureCmd", .Caption = "Record", .Shortcut = "Ctrl+R", .Icon = "media-record",
         .Hint = "Record gesture",
         .Execute = [this] { SetMode(FMode == TMode::Recording ? TMode::Editing : TMode::Recording); },
         .Enabled = [this] { return FMode != TMode::Testing && !FGesture.Points.empty(); },
         .Checked = [this] { return FMode == TMode::Recording; }});
    add({.Name = "TestGestureCmd", .Caption = "Test", .Shortcut = "Ctrl+T", .Icon = "system-run",
         .Hint = "Test gesture", .Execute = [this] { ToggleTesting(); }, .Enabled = enough,
         .Checked = [this] { return FMode == TMode::Testing; }});
    add({.Name = "SimulateGestureCmd", .Caption = "Simulate", .Icon = "media-playback-start",
         .Hint = "Play simulation of gesture", .Execute = [this] { Simulate(); },
         .Enabled = [this, editing] { return editing() && !FGesture.Points.empty() && !Simulating(); }});
    add({.Name = "InsertPointCmd", .Caption = "Insert", .Shortcut = "Ctrl+Ins", .Icon = "list-add",
         .Hint = "Insert point", .Execute = [this] { InsertPoint(); }, .Enabled = editing});
    // Needs three points so that two are left; DeletePoint checks the same.
    add({.Name = "DeletePointCmd", .Caption = "Delete", .Shortcut = "Ctrl+Del", .Icon = "list-remove",
         .Hint = "Delete point", .Execute = [this] { DeletePoint(); },
         .Enabled = [this, editing] { return editing() && FGesture.Points.size() >= 3; }});
    add({.Name = "ZoomInCmd", .Caption = "Zoom In", .Shortcut = "Ctrl+Z", .Icon = "zoom-in", .Hint = "Zoom in",
         .Execute = [this] { Zoom(FZoomFactor + ZoomStep); },
         .Enabled = [this, editing] { return editing() && FZoomFactor < MaxZoom; }});
    add({.Name = "ZoomOutCmd", .Caption = "Zoom Out", .Shortcut = "Shift+Ctrl+Z", .Icon = "zoom-out",
         .Hint = "Zoom out", .Execute = [this] { Zoom(FZoomFactor - ZoomStep); },
         .Enabled = [this, editing] { return editing() && FZoomFactor > MinZoom; }});
    // The action is checkable and switches its own mark, so all that is left to do is to paint
    // again.
    add({.Name = "ShowDeviationCmd", .Caption = "Circles", .Icon = "draw-circle",
         .Hint = "Show point sensitivity circles", .Execute = [this] { FPaintBox->update(); }, .Enabled = editing});
    add({.Name = "ShowConflictsCmd", .Caption = "Conflicts", .Icon = "dialog-warning",
         .Hint = "Show conflict details", .Execute = [this] { ShowConflicts(); },
         .Enabled = [this] { return !FConflicts.empty(); }});
    // The circles are on until the user switches them off.
    auto* circles = Action("ShowDeviationCmd");
    circles->setCheckable(true);
    circles->setChecked(true);

    // Dx and Dy give a direction of one unit; Y grows downwards, so up is -1. With Snap they give
    // only the direction, and SnapOffset gives the distance.
    const struct {
        const char* Name;
        const char* Shortcut;
        int Dx, Dy;
        bool Snap;
    } moves[] = {
        {"MoveUpCmd", "Ctrl+Up", 0, -1, false},          {"MoveDownCmd", "Ctrl+Down", 0, 1, false},
        {"MoveLeftCmd", "Ctrl+Left", -1, 0, false},      {"MoveRightCmd", "Ctrl+Right", 1, 0, false},
        {"SnapUpCmd", "Shift+Ctrl+Up", 0, -1, true},     {"SnapDownCmd", "Shift+Ctrl+Down", 0, 1, true},
        {"SnapLeftCmd", "Shift+Ctrl+Left", -1, 0, true}, {"SnapRightCmd", "Shift+Ctrl+Right", 1, 0, true},
    };
    // The lambda copies move, since the array is gone when BuildActions returns and a reference
    // would point nowhere. These actions have no condition, so MovePoint checks for a current
    // point itself.
    for (const auto& move : moves)
        add({.Name = move.Name, .Shortcut = move.Shortcut,
             .Execute = [this, move] { MovePoint(move.Dx, move.Dy, move.Snap); }},
            false);
    // Has no button of its own: SetMode copies its enabled state to the OK button.
    add({.Name = "CommitChangesCmd", .Caption = "OK", .Execute = [this] { EndModal(Ok); }, .Enabled = enough}, false);
}

TAction* TGestureEditorForm::Action(std::string_view name) const { return FActions->Find(name); }

void TGestureEditorForm::SetGesture(const TGestureItem& gesture) {
    FGesture = gesture;
    // CloseQuery compares with this name, so that a gesture may keep its own.
    FOriginalGestureName = gesture.Name;
    // Without the flag, moving the slider would replace both tolerances and ticking the box would
    // rewrite the options.
    FFilling = true;
    // An error margin of 20 puts the slider at 80; a margin of 100 would give 0 and is held at 1,
    // the lowest position.
    FSensitivity->setValue(std::clamp(100 - gesture.ErrorMargin, 1, 100));
    FNameEdit->setText(ToQt(gesture.Name));
    FDirectional->setChecked(HasOption(gesture, UniDirectionalOption));
    FFilling = false;
    // The slider's position stands for both tolerances; the gesture keeps those it came with.
    FGesture.ErrorMargin = gesture.ErrorMargin;
    FGesture.Deviation = gesture.Deviation;
    // An empty gesture has nothing to scale, so only the grid is emptied.
    if (!FGesture.Points.empty())
        ScaleDisplayPoints(true);
    else
        FillGrid();
    UpdateConflictWarning();
}

// The list may hold the edited gesture under its original name; CloseQuery allows for that.
void TGestureEditorForm::SetGestureList(TGestureItems gestures) { FGestureList = std::move(gestures); }

// Other methods also call this with the current mode, which leaves the mode alone but brings the
// actions and the OK button up to date.
void TGestureEditorForm::SetMode(TMode mode) {
    FMode = mode;
    const bool editing = mode == TMode::Editing;
    for (QWidget* control : std::initializer_list<QWidget*>{FNameEdit, FSensitivity, FDirectional, FGrid})
        control->setEnabled(editing);
    FTestResult->hide();
    FPages->setCurrentIndex(mode == TMode::Recording ? 0 : mode == TMode::Editing ? 1 : 2);
    // A repeated call while testing must not give the tester its guide again in the middle of the
    // drawing.
    if (mode == TMode::Testing && !FTester->Animating())
        FTester->SetGuide(FGesture.Points);
    FTester->SetAnimated(mode == TMode::Testing);
    for (auto* action : FActions->Actions())
        action->Update();
    if (auto* ok = StandardButton(Ok))
        ok->setEnabled(Action("CommitChangesCmd")->isEnabled());
}

// With recalculate the design library normalises the points, which may change their numbers, so
// the grid is filled after that. Without it the points stay as they are, and the scaling in use is
// handed on as the starting point.
void TGestureEditorForm::ScaleDisplayPoints(bool recalculate) {
    if (recalculate && !FGesture.Points.empty())
        FGesture.Points = NormalizeGesturePoints(FGesture.Points);
    FillGrid();
    FScaling = ScaleGesture(FGesture.Points, FGridSize, recalculate, FScaling);
    FPaintBox->update();
    // The number of points may have changed, and the actions and the OK button depend on it.
    SetMode(FMode);
}

void TGestureEditorForm::FillGrid() {
    // No current row is -1 and counts as the first.
    const int current = std::max(FGrid->currentRow(), 0);
    // Setting an item signals a changed cell, which GridEdited would otherwise take for typing.
    FFilling = true;
    FGrid->setRowCount(static_cast<int>(FGesture.Points.size()));
    for (int row = 0; row < FGrid->rowCount(); ++row) {
        const auto& p = FGesture.Points[static_cast<size_t>(row)];
        FGrid->setItem(row, 0, new QTableWidgetItem(QString::number(p.X)));
        FGrid->setItem(row, 1, new QTableWidgetItem(QString::number(p.Y)));
    }
    // Keeps the current row where it can: if row 5 was current and five rows are left, row 4
    // becomes current.
    if (FGrid->rowCount() > 0)
        FGrid->setCurrentCell(std::min(current, FGrid->rowCount() - 1), FGrid->currentColumn() < 0 ? 0 : FGrid->currentColumn());
    FFilling = false;
}

// The answer is -1 when no row is current, so callers check it before using it as an index.
int TGestureEditorForm::CurrentPoint() const { return FGrid->currentRow(); }

void TGestureEditorForm::SetCurrentPoint(int index) { FGrid->setCurrentCell(index, std::max(FGrid->currentColumn(), 0)); }

TGesturePoints TGestureEditorForm::DisplayPoints() const { return FScaling.Display; }

// The point counts as on the boundary if it was there before the change or is there now. Looking
// only at its new place would miss one that moved inwards and left the gesture smaller.
void TGestureEditorForm::PointsChanged(const TGesturePoints& points, int changed, bool wasBoundary) {
    FGesture.Points = points;
    ScaleDisplayPoints(wasBoundary || IsBoundaryPoint(points, static_cast<size_t>(changed)));
    UpdateConflictWarning();
}

void TGestureEditorForm::GridEdited(int row, int column) {
    if (FFilling || row < 0 || static_cast<size_t>(row) >= FGesture.Points.size())
        return;
    // The change is made on a copy, and the old place is judged before it, because PointsChanged
    // needs to know both.
    auto points = FGesture.Points;
    const bool wasBoundary = IsBoundaryPoint(points, static_cast<size_t>(row));
    bool number = false;
    // Blanks around the number are dropped; an empty cell or one that is not a whole number
    // becomes 0.
    const int value = FGrid->item(row, column)->text().trimmed().toInt(&number);
    (column == 0 ? points[static_cast<size_t>(row)].X : points[static_cast<size_t>(row)].Y) = number ? value : 0;
    PointsChanged(points, row, wasBoundary);
}

void TGestureEditorForm::MovePoint(int dx, int dy, bool snap) {
    const int row = CurrentPoint();
    // The row is -1 when no point is current, and there is nothing to move.
    if (row < 0 || static_cast<size_t>(row) >= FGesture.Points.size())
        return;
    auto points = FGesture.Points;
    auto& p = points[static_cast<size_t>(row)];
    const bool wasBoundary = IsBoundaryPoint(points, static_cast<size_t>(row));
    if (snap) {
        if (dx != 0)
            p.X += SnapOffset(p.X, dx);
        if (dy != 0)
            p.Y += SnapOffset(p.Y, dy);
    } else {
        p.X += dx;
        p.Y += dy;
    }
    PointsChanged(points, row, wasBoundary);
}

void TGestureEditorForm::InsertPoint() {
    auto points = FGesture.Points;
    // The call adds the point and answers its index; with no current point it starts from the
    // first.
    const size_t at = InsertGesturePoint(points, static_cast<size_t>(std::max(CurrentPoint(), 0)));
    FGesture.Points = points;
    // The new row must be in the grid before it can be made current. The grid is filled once more
    // by ScaleDisplayPoints, which keeps that row.
    FillGrid();
    SetCurrentPoint(static_cast<int>(at));
    ScaleDisplayPoints(false);
    UpdateConflictWarning();
}

void TGestureEditorForm::DeletePoint() {
    const int row = CurrentPoint();
    // A gesture never drops below two points here. After the last point is deleted, FillGrid moves
    // the current row up by one.
    if (FGesture.Points.size() > 2 && row >= 0 && static_cast<size_t>(row) < FGesture.Points.size()) {
        FGesture.Points.erase(FGesture.Points.begin() + row);
        ScaleDisplayPoints(false);
    }
    UpdateConflictWarning();
}

void TGestureEditorForm::Zoom(double factor) {
    // Steps of 0.2 gather small errors; rounding to tenths lets the factor meet both limits
    // exactly, so that the zoom actions switch off there.
    factor = std::clamp(std::round(factor * 10) / 10, MinZoom, MaxZoom);
    // At a factor of 1.4 the grid is 490 wide, the border 70 and the whole box 630, which is the
    // grid with a border on both sides. The sizes must be set before the points are scaled to
    // them.
    FGridSize = RoundEven(factor * 350);
    FBorderOffset = RoundEven(factor * 50);
    FZoomFactor = factor;
    const int edge = RoundEven(factor * 450);
    FPaintBox->setFixedSize(edge, edge);
    ScaleDisplayPoints(false);
}

void TGestureEditorForm::SensitivityChanged(int position) {
    // The label follows the slider even while SetGesture fills the controls, but the tolerances
    // change only when the user moves it.
    FSensitivityLabel->setText(QString("%1%").arg(position));
    if (FFilling)
        return;
    const auto tolerances = SensitivityTolerances(position);
    FGesture.ErrorMargin = tolerances.ErrorMargin;
    FGesture.Deviation = tolerances.Deviation;
    UpdateConflictWarning();
    FPaintBox->update();
}

void TGestureEditorForm::Record(const TGesturePoints& stroke) {
    // A stroke of fewer than two points is ignored, and recording goes on.
    if (stroke.size() < 2)
        return;
    FGesture.Points = stroke;
    // Comes before the scaling, which ends by setting the current mode again, and before the
    // focus, which a disabled edit would not take.
    SetMode(TMode::Editing);
    ScaleDisplayPoints(true);
    UpdateConflictWarning();
    SetCurrentPoint(0);
    FPaintBox->update();
    FNameEdit->setFocus();
}

// ---------------------------------------------------------------------------------------------------------------
// Simulation and testing

void TGestureEditorForm::Simulate() {
    // There may be no delay for the number of points, and then nothing is played.
    const auto delay = SimulationStepDelay(FScaling.Display.size());
    if (!delay || Simulating())
        return;
    FSimulationRow = CurrentPoint();
    FSimulationStep = 0;
    // The whole form is disabled while the gesture plays, so that the points cannot change under
    // the running step.
    setEnabled(false);
    FSimulationTimer->start(*delay);
    // Brings the actions up to date, now that a simulation is running.
    SetMode(FMode);
}

void TGestureEditorForm::SimulationTick() {
    ++FSimulationStep;
    FPaintBox->update();
    // Four points make three segments: ticks 1 to 3 each add one, the third doubles the interval,
    // and the fourth ends the simulation.
    const int segments = static_cast<int>(FScaling.Display.size()) - 1;
    if (FSimulationStep == segments) {
        // The whole path stays a little longer before the points come back.
        FSimulationTimer->setInterval(FSimulationTimer->interval() * 2);
        return;
    }
    if (FSimulationStep > segments) {
        FSimulationTimer->stop();
        // The step is reset and the form enabled again before SetMode, whose actions ask whether a
        // simulation is running. The row that was current at the start is restored.
        FSimulationStep = -1;
        setEnabled(true);
        SetCurrentPoint(FSimulationRow);
        FPaintBox->update();
        SetMode(FMode);
    }
}

void TGestureEditorForm::ToggleTesting() {
    SetMode(FMode == TMode::Testing ? TMode::Editing : TMode::Testing);
}

void TGestureEditorForm::Test(const TGesturePoints& stroke) {
    if (FMode != TMode::Testing)
        return;
    // The result of the stroke before is taken away while this one is being judged.
    if (FResultTimer->isActive())
        FTestResult->hide();
    FTester->PauseAnimation();
    // The edited gesture is the only candidate, so the answer tells whether the stroke matches it
    // and not which gesture is nearest. An Id of 0 means no match.
    const auto match = GestureLibrary().RecognizeGesture(stroke, {FGesture}, false);
    ShowTestResult(match.Id != 0, match.Likeness);
}

void TGestureEditorForm::ShowTestResult(bool recognized, double likeness) {
    QPalette palette = FTestResult->palette();
    palette.setColor(QPalette::Window, QColor(0xD8, 0xD8, 0xD8));
    palette.setColor(QPalette::WindowText, recognized ? QColor(0x00, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00));
    FTestResult->setPalette(palette);
    FTestResult->setText(recognized ? ToQt(std::string(sGestureMatched) + " (" + LikenessText(likeness) + ")")
                                    : QString(sNoGestureMatch));
    FTestResult->show();
    // Starting a running timer begins its time anew, so each result stays for the full 1.5
    // seconds.
    FResultTimer->start();
}

// ---------------------------------------------------------------------------------------------------------------
// Conflicts and OK

bool TGestureEditorForm::GestureConflictsExist() {
    // Refills FConflicts, which the warning and the dialogs then read. It is cleared first, so
    // that an early return leaves no old conflicts behind.
    FConflicts.clear();
    // Nothing is compared before the form is shown, nor for a gesture of two points or fewer.
    if (!FShown || FGesture.Points.size() <= 2)
        return false;
    // Only the registered gestures are used from this; the recorded ones come from FGestureList,
    // so no manager is given.
    const auto available = AvailableGestures(nullptr);
    FConflicts = FindGestureConflicts(FGesture, StandardGestures(), FGestureList, available.Registered,
                                      &GestureLikeness);
    return !FConflicts.empty();
}

std::string TGestureEditorForm::ConflictWarning() const {
    return FConflicts.empty() ? std::string() : ConflictWarningText(FConflicts.size());
}

void TGestureEditorForm::UpdateConflictWarning() {
    GestureConflictsExist();
    // The action is enabled only while there are conflicts, so it is updated as soon as they are
    // known.
    Action("ShowConflictsCmd")->Update();
    HideBalloon();
    if (FConflicts.empty())
        return;
    QWidget* anchor = FToolBar->widgetForAction(Action("ShowConflictsCmd"));
    // The constructor made the balloon as a TConflictBalloon, which is what the cast relies on.
    static_cast<TConflictBalloon*>(FBalloon)->Show("Warning", ConflictWarning(), anchor,
                                                   Action("ShowConflictsCmd")->icon());
    FBalloonTimer->start();
}

void TGestureEditorForm::HideBalloon() {
    FBalloon->hide();
    FBalloonTimer->stop();
}

void TGestureEditorForm::ShowConflicts() {
    HideBalloon();
    ShowConflictsDialog(FConflicts);
}

// True lets the form close. Any result but Ok passes unchecked, so leaving without saving is not
// held up.
bool TGestureEditorForm::CloseQuery(TModalResult result) {
    if (result != Ok)
        return true;
    // Repeats the condition of the OK action, so that Ok is refused however it is reached.
    if (FGesture.Points.size() < 3 || FMode == TMode::Recording)
        return false;
    // With "Loop" and "Star" in the list, an edited "Loop" may keep its name but may not become
    // "Star".
    if (FindGestureByName(FGestureList, FGesture.Name) && FGesture.Name != FOriginalGestureName) {
        TMessageBox{.Text = "A gesture named " + FGesture.Name + " already exists.",
                    .Type = TMsgDlgType::Error,
                    .Buttons = TModalResult::Close}
            .Show();
        FNameEdit->setFocus();
        return false;
    }
    // The conflicts are found anew for the gesture as it now stands; with any, the user's choice
    // decides whether the form closes.
    if (GestureConflictsExist())
        return ShowContinueWithConflictsDialog(FConflicts);
    return true;
}

void TGestureEditorForm::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    // Set before the warning is updated, since GestureConflictsExist finds nothing until then.
    FShown = true;
    UpdateConflictWarning();
}

void TGestureEditorForm::changeEvent(QEvent* event) {
    TDialog::changeEvent(event);
    // The event comes both when the window becomes active and when it stops being so; only the
    // latter hides the balloon.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        HideBalloon();
}

}  // namespace tamsel
