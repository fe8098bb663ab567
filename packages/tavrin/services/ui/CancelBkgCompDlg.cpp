#include "tavrin/services/ui/CancelBkgCompDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "base/Object.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

class TCancelBkgCompDlg : public TDialog {
public:
    /// Without a way to stop the compile it only asks.
    explicit TCancelBkgCompDlg(TBackgroundCompileStop compile = {}) : TDialog("Confirm"), FCompile(std::move(compile)) {
        auto* image = new QLabel;
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(size));
        SetBody(Column{
            Row{image,
                Stretch(Column{"This operation requires the current background compile operation to be cancelled.",
                               "Cancel background compile operation and proceed?"})},
            Buttons(Yes | No, {FCancelling})});
    }

private:
    bool CloseQuery(TModalResult result) override {
        // Once Yes was pressed the build stops whatever follows: No then only stops waiting for its end.
        if (result != Yes || !FCompile.Running || !FCompile.Running())
            return true;
        StandardButton(Yes)->setEnabled(false);
        ShowDots();
        FDots.StartRepeating(TMilliseconds(500));
        // The compile thread's end is posted here, after the build's own end.
        FCompile.StopThen(
            [dialog = TWeak<TCancelBkgCompDlg>(this)] {
                if (dialog)
                    dialog->EndModal(Yes);
            },
            this);
        return false;
    }

    void ShowDots() { SetText(FCancelling, "Cancelling" + std::string(++FTicks % 4, '.')); }

    const TBackgroundCompileStop FCompile;
    QLabel* FCancelling = Label("CancellingLabel");
    size_t FTicks = 0;
    TTimer FDots{[this] { ShowDots(); }};
};

}  // namespace

bool AskToCancelBackgroundCompile(TBackgroundCompileStop compile) {
    return TCancelBkgCompDlg(std::move(compile)).ShowModal() == Yes;
}

bool ConfirmCancelBackgroundCompile() {
    return TCancelBkgCompDlg().ShowModal() == Yes;
}

}  // namespace tavrin
