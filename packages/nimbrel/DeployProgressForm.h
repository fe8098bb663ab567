#pragma once

#include <memory>

#include "nimbrel/DeployProject.h"
#include "ui/Forms.h"

class QLabel;
class QProgressBar;

/// Shows which file is being copied while a deployment runs, with a way to stop after it.
namespace nimbrel {

class TfrmDeployProgress : public TForm {
public:
    explicit TfrmDeployProgress(QWidget* owner = nullptr);

    /// Shown and painted, but not modal.
    static std::unique_ptr<TfrmDeployProgress> Execute(QWidget* owner);

    /// Shows the names; false once the user chose Cancel.
    bool UpdateProgress(std::string_view filename, std::string_view destination);
    TProgressBarState ProgressBarState() const { return FState; }
    void SetProgressBarState(TProgressBarState state);
    bool Cancelled() const { return FCancelled; }

private:
    QLabel* FFrom;
    QLabel* FTo;
    QProgressBar* FBar;
    TProgressBarState FState = TProgressBarState::Normal;
    bool FCancelled = false;
};

}  // namespace nimbrel
