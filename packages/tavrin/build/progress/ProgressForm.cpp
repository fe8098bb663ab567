/*
 * Shows the figures of the shared progress monitor while work runs, and turns Cancel into a
 * request to stop. The form puts its own listener on the monitor when it is made and gives the old
 * one back when it is destroyed. It can run the work itself in a modal loop, or be shown by one of
 * two other ways while the work goes on elsewhere. In each case Finished has to be called at the
 * end: until then CloseQuery refuses to close the form.
 */
#include "tavrin/build/progress/ProgressForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "base/Scope.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/PathDisplay.h"
#include "ui/Application.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

/// Its text never changes the size of the dialog.
QLabel* NameLabel(std::string_view name) {
    QLabel* label = Note(name);
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 52);
    return label;
}

QLabel* CountLabel(std::string_view name) {
    QLabel* label = Label(name, "0");
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

TLayoutItem Counter(const char* caption, QLabel* count) {
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    SetLayout(box, Row{caption, Stretch(count)});
    box->layout()->setContentsMargins(8, 5, 8, 5);
    return Stretch(box);
}

// Before the first layout a label's width may be smaller than its minimum. Taking the larger of
// the two keeps the name from being cut too short.
void ShowName(QLabel* label, std::string_view name) {
    SetText(label, MinimizeName(name, label->font(), std::max(label->width(), label->minimumWidth())));
}

// Goes from the gravest kind down, so a build with both warnings and hints reports the warnings.
const char* Outcome(const TProgressMonitor& monitor) {
    if (monitor.HasErrors())
        return "There are errors.";
    if (monitor.GetErrorCount(TMsgKind::Warn) > 0)
        return "There are warnings.";
    return monitor.GetErrorCount(TMsgKind::Hint) > 0 ? "There are hints." : "Done.";
}

}  // namespace

TProgressForm::TProgressForm(bool wait)
    : TDialog("Compiling"),
      FProjectName(NameLabel("ProjectName")),
      FAction(Label("Action", "Compiling:")),
      FFileName(NameLabel("FileName")),
      FCurrLines(CountLabel("CurrLines")),
      FTotalLines(CountLabel("TotalLines")),
      FHintCount(CountLabel("HintCount")),
      FWarningCount(CountLabel("WarningCount")),
      FErrorCount(CountLabel("ErrorCount")),
      FCancelButton(Button("CancelButton", "Cancel", [this] { EndModal(FDone ? Ok : Cancel); })),
      FAutoClose(CheckBox("AutoCloseChk", "&Automatically close on successful compile",
                          EnvironmentOptions().AutoCloseProgressDlg.Value())),
      FWait(wait) {
    SetComponentName(this, "ProgressForm");
    // Reserves the width of this text from the start, so that changing to it does not shift the
    // file name beside it.
    FAction->setMinimumWidth(FAction->fontMetrics().horizontalAdvance(sProgressCompiling));
    FCancelButton->setDefault(true);
    SetBody(
        Column{Grid{{"Project:", Stretch(FProjectName)}, {FAction, Stretch(FFileName)}},
               Row{Counter("Current line:", FCurrLines), Counter("Total lines:", FTotalLines)},
               Row{Counter("Hints:", FHintCount), Counter("Warnings:", FWarningCount), Counter("Errors:", FErrorCount)},
               Row{FAutoClose, Stretch(), FCancelButton}});
    // The dialog follows the size hint of its layout and cannot be resized by the user, which is
    // why the labels above keep their text out of that hint.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FCancelButton->setFocus();
    Closed.Add(this, &TProgressForm::SaveAutoClose);

    // The previous listener is kept for the destructor, so forms that overlap must be destroyed in
    // the reverse order of their making. After FDone the listener leaves the labels alone, or it
    // would overwrite the outcome that Finished shows.
    FOldListener = ProgressMonitor().SetOnUpdate([this] {
        if (!FDone)
            ShowMonitor();
        // A tool's work that holds the main thread (RunModal) gets the dialog painted and Cancel delivered.
        if (FWorkOnMainThread && !FDone)
            Application().ProcessMessages();
        return !FCancelHit;
    });
}

TProgressForm::~TProgressForm() {
    ProgressMonitor().SetOnUpdate(std::move(FOldListener));
}

// ShowModal blocks, so the work is queued first and starts from the modal loop. The guard calls
// Finished even if the work throws; otherwise the dialog could not be closed. The lambda refers to
// locals of this call, which stay alive until ShowModal returns.
void TProgressForm::RunModal(const std::function<void()>& work) {
    FWorkOnMainThread = true;
    TTimer start([&] {
        TFinally finish([this] { Finished(); });
        work();
    });
    start.StartOnce(TMilliseconds(0));
    ShowModal();
}

// Returns at once, although the other windows of the application take no input while the form is
// open. The form deletes itself on closing, so a caller must not use its pointer after that.
void TProgressForm::ShowBlocking() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // It belongs to the window it holds, as a dialog shown modally does: with no owner a window manager may stack it
    // under the main window, which then takes no input and shows nothing of why.
    if (QWidget* owner = Application().DialogOwner(); owner && owner != this) {
        // Creates the native window now, because windowHandle may be null before the first show.
        createWinId();
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    show();
}

void TProgressForm::ShowInBackground() {
    constexpr int Margin = 5;
    constexpr double Opacity = 200.0 / 255;
    setParent(Application().MainForm(), Qt::Tool);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowOpacity(Opacity);
    // Read before show, which may move the activation to this form.
    QWidget* active = QApplication::activeWindow();
    show();
    // Not every window system heeds the attribute, and a typed blank would press Cancel.
    if (active)
        active->activateWindow();
    // Measured after show, when the window frame can be counted in. With an available area that
    // ends at (1919, 1079), the corner of the frame goes to (1914, 1074).
    QRect bounds = frameGeometry();
    bounds.moveBottomRight(screen()->availableGeometry().bottomRight() - QPoint(Margin, Margin));
    move(bounds.topLeft());
}

void TProgressForm::Finished() {
    const TProgressMonitor& monitor = ProgressMonitor();
    // Comes before EndModal, since CloseQuery answers with this flag.
    FDone = true;
    const bool cancelled = FCancelHit || monitor.WasCancelled();
    // Errors keep the form open whatever the check box says, unless the work was cancelled.
    // Without errors it stays open just if FWait is set and the box is unchecked.
    if (cancelled || !(monitor.HasErrors() || (FWait && !FAutoClose->isChecked())))
        return EndModal(Ok);

    // Brings the final counts in first. It also writes the file name, so the outcome has to be set
    // after it.
    ShowMonitor();
    QFont bold = FFileName->font();
    bold.setBold(true);
    FFileName->setFont(bold);
    SetText(FFileName, Outcome(monitor));
    SetText(FCancelButton, "OK");
}

// While work runs, an attempt to close becomes a request to cancel and is refused. The form stays
// until the work has ended and Finished closes it.
bool TProgressForm::CloseQuery(TModalResult) {
    if (!FDone) {
        FCancelHit = true;
        ProgressMonitor().Cancel();
    }
    return FDone;
}

// A missing project and an empty action or title leave the earlier text standing. Fatal errors are
// counted together with the ordinary ones.
void TProgressForm::ShowMonitor() {
    const TProgressMonitor& monitor = ProgressMonitor();
    if (auto project = monitor.GetProject())
        ShowName(FProjectName, project->GetFileName());
    ShowName(FFileName, monitor.GetFileName());
    if (std::string action = Trim(monitor.GetAction()); !action.empty())
        SetText(FAction, action);
    if (std::string title = monitor.GetTitle(); !title.empty())
        SetCaption(title);
    FCurrLines->setNum(monitor.GetFileLineCount());
    FTotalLines->setNum(monitor.GetTotalLineCount());
    FHintCount->setNum(monitor.GetErrorCount(TMsgKind::Hint));
    FWarningCount->setNum(monitor.GetErrorCount(TMsgKind::Warn));
    FErrorCount->setNum(monitor.GetErrorCounts({TMsgKind::Error, TMsgKind::Fatal}));
}

// Runs when the form closes, and writes the settings just if the user changed the box.
void TProgressForm::SaveAutoClose() {
    TEnvironmentOptions& options = EnvironmentOptions();
    if (FAutoClose->isChecked() == options.AutoCloseProgressDlg.Value())
        return;
    options.AutoCloseProgressDlg.Set(FAutoClose->isChecked());
    options.Compiling.SavePropValues();
}

}  // namespace tavrin
