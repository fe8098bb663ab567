/*
 * Lets the user draw a gesture and tells whether it matches the given one. SetGesture must come
 * before the first stroke, as it supplies both the pad's guide and the gesture Test compares with.
 * The pad sends each finished stroke to Test, which shows a verdict that the timer hides again.
 */
#include "tamsel/GestureTester.h"

#include <QLabel>
#include <QTimer>

#include "design-runtime/DesignLibrary.h"
#include "ui/Layout.h"
#include "ui/QtText.h"
#include "tamsel/GestureDesign.h"
#include "tamsel/GestureForms.h"
#include "tamsel/GestureWidgets.h"

namespace tamsel {

TGestureTestForm::TGestureTestForm() : TDialog("Test Gesture") {
    setObjectName("GestureTestForm");
    FPad = new TGesturePad(nullptr, "GesturePreview1", "Draw the gesture here using the mouse or touch screen");
    FResult = Label("ResultPanel");
    FResult->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the Window colour that Test puts into its palette.
    FResult->setAutoFillBackground(true);
    FResult->setFixedHeight(24);
    QFont bold = FResult->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    FResult->setFont(bold);
    FResult->hide();
    FTimer = new QTimer(this);
    FTimer->setObjectName("Timer1");
    FTimer->setSingleShot(true);
    FTimer->setInterval(1500);
    Connect(FTimer, &QTimer::timeout, this, [this] { FResult->hide(); });
    FPad->Drawn.Add(this, [this](const TGesturePoints& stroke) { Guarded([&] { Test(stroke); }); });
    SetBody(Column{Stretch(FPad), FResult, Buttons(TModalResult::Close)});
    resize(320, 358);
}

void TGestureTestForm::SetGesture(const TGesture& gesture) {
    FGesture = gesture;
    FPad->SetGuide(gesture.Points);
}

void TGestureTestForm::Test(const TGesturePoints& stroke) {
    if (FTimer->isActive())
        FResult->hide();
    // The gesture under test is the sole candidate, so a likeness to others plays no part. An Id
    // of 0 means no match.
    const auto match = GestureLibrary().RecognizeGesture(stroke, {FGesture}, false);
    const bool recognized = match.Id != 0;
    QPalette palette = FResult->palette();
    palette.setColor(QPalette::Window, QColor(0xD8, 0xD8, 0xD8));
    palette.setColor(QPalette::WindowText, recognized ? QColor(0x00, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00));
    FResult->setPalette(palette);
    FResult->setText(recognized ? ToQt(std::string(sGestureMatched) + " (" + LikenessText(match.Likeness) + ")")
                                : QString(sNoGestureMatch));
    FResult->show();
    // Starting a running timer begins its 1500 ms anew: a second stroke after 1000 ms keeps the
    // result up until 2500 ms.
    FTimer->start();
}

void ShowGestureTester(const TGesture& gesture) {
    TGestureTestForm form;
    // The form copies the gesture before the modal loop runs, so the caller's lists may change
    // while the dialog is open.
    form.SetGesture(gesture);
    form.ShowModal();
}

}  // namespace tamsel
