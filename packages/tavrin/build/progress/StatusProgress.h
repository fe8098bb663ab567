#pragma once

#include <QObject>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "tavrin/build/progress/ProgressMonitor.h"

namespace tavrin {

/// The build's status line, which the build offers as `Service<IBuildStatus>()` while it exists.
struct IBuildStatus : virtual IInterface {
    /// What a build without background compilation and without its dialog shows in the status bar; empty when the
    /// build ends.
    TEvent<const std::string&> EvStatusText;
};

/// Offers IBuildStatus.
void InitBuildStatus();
void DoneBuildStatus();

/// Stands for the dialog while a build without background compilation runs on the compile thread: it shows the
/// monitor through IBuildStatus's EvStatusText and cancels on Esc or Ctrl+Break; other input waits for the end of the
/// build, as it would behind the dialog.
class TStatusProgress : public QObject {
public:
    TStatusProgress();
    ~TStatusProgress() override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Update();

    TProgressMonitor::TListener FOldListener;
    std::string FShown;
    bool FCancelHit = false;
};

}  // namespace tavrin
