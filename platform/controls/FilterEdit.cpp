/*
 * Delays reports of typing with a single-shot timer that starts anew at each change, so only the
 * last text before a pause is sent.
 */
#include "controls/FilterEdit.h"

#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Images.h"
#include "ui/QtText.h"

inline namespace kiriv {

TFilterEdit::TFilterEdit(std::string_view name, std::string_view cueText) {
    SetComponentName(this, name);
    setPlaceholderText(ToQt(cueText));
    setClearButtonEnabled(true);
    addAction(ThemeIcon("edit-find"), LeadingPosition);

    FDelay.setSingleShot(true);
    SetInterval(200);
    Connect(&FDelay, &QTimer::timeout, this, &TFilterEdit::Report);
    Connect(this, &QLineEdit::textChanged, this, [this] { text().isEmpty() ? Report() : FDelay.start(); });
}

void TFilterEdit::Flush() {
    if (FilterPending())
        Report();
}

void TFilterEdit::Report() {
    // An emptied box or a Flush gets here before the timer has run out; left running, it would
    // report the same text twice.
    FDelay.stop();
    if (text().isEmpty())
        ClearFilter.Send();
    else
        PerformFilter.Send(Text(this));
}

}  // namespace kiriv
