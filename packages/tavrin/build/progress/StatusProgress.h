#pragma once

#include <QObject>

#include "base/Event.h"
#include "tavrin/build/progress/ProgressMonitor.h"

namespace tavrin {

/// What a build without background compilation and without its dialog shows in the status bar; empty when the build
/// ends.
extern TEvent<const std::string&> EvBuildStatusText;

/// Stands for the dialog while a build without background compilation runs on the compile thread: it shows the
/// monitor through EvBuildStatusText and cancels on Esc or Ctrl+Break; other input waits for the end of the build,
/// as it would behind the dialog.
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
