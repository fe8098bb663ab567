#include "tavrin/services/ui/CancelBkgCompDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "base/Object.h"
#include "tavrin/services/BackgroundCompile.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

class TCancelBkgCompDlg : public TDialog {
public:
    explicit TCancelBkgCompDlg(bool waits) : TDialog("Confirm"), FWaits(waits) {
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
        if (result != Yes || !FWaits || !GetBackgroundCompileActive())
            return true;
        StandardButton(Yes)->setEnabled(false);
        ShowDots();
        FDots.StartRepeating(TMilliseconds(500));
        // The compile thread's end is posted here, after the build's own end.
        CancelBackgroundCompileThen(
            [dialog = TWeak<TCancelBkgCompDlg>(this)] {
                if (dialog)
                    dialog->EndModal(Yes);
            },
            this);
        return false;
    }

    void ShowDots() { SetText(FCancelling, "Cancelling" + std::string(++FTicks % 4, '.')); }

    const bool FWaits;
    QLabel* FCancelling = Label("CancellingLabel");
    size_t FTicks = 0;
    TTimer FDots{[this] { ShowDots(); }};
};

}  // namespace

bool AskToCancelBackgroundCompile() {
    return TCancelBkgCompDlg(true).ShowModal() == Yes;
}

bool ConfirmCancelBackgroundCompile() {
    return TCancelBkgCompDlg(false).ShowModal() == Yes;
}

}  // namespace tavrin
