#pragma once

#include "tavrin/build/progress/ProgressMonitor.h"
#include "ui/Forms.h"

namespace tavrin {

/// Shows the progress monitor, whose listener it is while it exists, and lets the user cancel.
class TProgressForm : public TDialog {
public:
    /// With `wait` it stays to show the outcome also when there are no errors.
    explicit TProgressForm(bool wait);
    ~TProgressForm() override;

    /// Runs the work once the dialog shows, and returns when the dialog is closed. For a project menu's tool, whose
    /// work a plug-in runs on the main thread; a build runs on the compile thread.
    void RunModal(const std::function<void()>& work);
    /// Shows it over the IDE, keeping the user's input out until the build ends. It deletes itself when it closes.
    void ShowBlocking();
    /// Shows it in a corner and leaves the focus where it is. It deletes itself when it closes.
    void ShowInBackground();
    /// Shows the outcome, or closes.
    void Finished();

protected:
    bool CloseQuery(TModalResult result) override;

private:
    void ShowMonitor();
    void SaveAutoClose();

    QLabel *FProjectName, *FAction, *FFileName, *FCurrLines, *FTotalLines, *FHintCount, *FWarningCount, *FErrorCount;
    QPushButton* FCancelButton;
    QCheckBox* FAutoClose;
    TProgressMonitor::TListener FOldListener;
    bool FWait;
    bool FCancelHit = false;
    bool FDone = false;
    bool FWorkOnMainThread = false;
};

}  // namespace tavrin
