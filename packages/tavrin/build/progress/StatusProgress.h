#pragma once

#include <QObject>

#include "base/Event.h"
#include "tavrin/build/progress/ProgressMonitor.h"

namespace tavrin {

/// What a build on the main thread without its dialog shows in the status bar; empty when the build ends.
extern TEvent<const std::string&> EvBuildStatusText;

/// Keeps the windows painting and answering the build's calls while a build holds the main thread without its
/// dialog. It shows the monitor through EvBuildStatusText and cancels on Esc or Ctrl+Break; other input waits for
/// the end of the build, as it would behind the dialog.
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
