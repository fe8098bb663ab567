#include "nimbrel/DeployProgressForm.h"

#include <QLabel>
#include <QProgressBar>

#include "ui/Application.h"

namespace nimbrel {
namespace {

/// A label that shortens a long path in its middle, so that both its start and its file name show.
class TPathLabel : public QLabel {
public:
    TPathLabel() { setMinimumWidth(360); }
    void SetPath(std::string_view path) {
        FPath = ToQt(path);
        setToolTip(FPath);
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    void Elide() { setText(fontMetrics().elidedText(FPath, Qt::ElideMiddle, width())); }
    QString FPath;
};

}  // namespace

TfrmDeployProgress::TfrmDeployProgress(QWidget* owner) : TForm("Deploying Files...", owner) {
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
    auto* from = Named<TPathLabel>("FromFile");
    auto* to = Named<TPathLabel>("ToFile");
    FFrom = from;
    FTo = to;
    FBar = Named<QProgressBar>("ProgressBar");
    FBar->setRange(0, 0);
    FBar->setTextVisible(false);
    auto* cancel = Button("CancelButton", "Cancel", [this] { FCancelled = true; });
    SetBody(Column{Form{{"From:", FFrom}, {"To:", FTo}}, FBar, Row{Stretch(), cancel}});
}

std::unique_ptr<TfrmDeployProgress> TfrmDeployProgress::Execute(QWidget* owner) {
    auto progress = std::make_unique<TfrmDeployProgress>(owner);
    progress->Show();
    progress->repaint();
    return progress;
}

bool TfrmDeployProgress::UpdateProgress(std::string_view filename, std::string_view destination) {
    static_cast<TPathLabel*>(FFrom)->SetPath(filename);
    static_cast<TPathLabel*>(FTo)->SetPath(destination);
    // A click on Cancel comes through the event loop while the files are copied; it takes effect at the next file.
    return !FCancelled;
}

void TfrmDeployProgress::SetProgressBarState(TProgressBarState state) {
    if (state == FState)
        return;
    FState = state;
    static constexpr const char* Colours[] = {"", "QProgressBar::chunk { background: #c0392b; }",
                                              "QProgressBar::chunk { background: #d4ac0d; }"};
    FBar->setStyleSheet(Colours[static_cast<int>(state)]);
    FBar->repaint();
}

}  // namespace nimbrel
