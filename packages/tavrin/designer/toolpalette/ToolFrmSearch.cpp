// Narrowing the palette to the buttons whose names hold a text.

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "base/Text.h"
#include "controls/CategoryButtons.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "ui/QtText.h"

namespace tavrin {

// Starts, narrows or ends a search; empty text ends it. The palette is reloaded for the new text,
// then either opened with its first button selected or returned to its recorded collapsed states.
void TToolForm::SetCurrentFilter(const std::string& text) {
    if (text == FCurrentFilter)
        return;
    // Done when a search starts, not as it goes on: going from "b" to "bu" skips this. By then
    // captions and categories are already changed for the search, and recording them would lose
    // the user's own state.
    if (FCurrentFilter.empty()) {
        FRestoreNotShowingCaptions = !FPalette->FullWidth();
        if (FRestoreNotShowingCaptions)
            SetFullWidth(true);
        RecordCollapsedStates();
    }
    FCurrentFilter = text;
    FSettingFilter = true;
    if (!FLoading) {
        // Must be read before LoadPalette, which drops the selection.
        const bool picked = FPalette->SelectedButton();
        LoadPalette();
        if (!text.empty()) {
            for (int index = 0; index < FPalette->CategoryCount(); ++index)
                FPalette->SetCollapsed(FPalette->Category(index), false);
            // Empty categories are passed over: the first button of the first category that has
            // one is selected.
            for (int index = 0; index < FPalette->CategoryCount(); ++index)
                if (auto& items = FPalette->Category(index).Items; !items.empty()) {
                    FPalette->SetSelectedButton(items.front().get());
                    break;
                }
        } else {
            for (int index = 0; index < FPalette->CategoryCount(); ++index) {
                TButtonCategory& category = FPalette->Category(index);
                FPalette->SetCollapsed(category, FCollapsedCats.Contains(category.Caption));
            }
        }
        // The reload dropped the selected button without a word: the services must not keep its tool picked.
        if (picked && !FPalette->SelectedButton())
            PaletteSelectedItemChange(nullptr);
        // An update holds the palette's layout and paint until it ends: the search is shown now, key by key.
        if (FUpdateCount > 0) {
            // The pair leaves the palette's update count as it was, with one paint in between.
            FPalette->EndUpdate();
            FPalette->BeginUpdate();
        }
    }
    if (FRestoreNotShowingCaptions && text.empty())
        SetFullWidth(false);
    FSettingFilter = false;
}

// The filter goes first, so that clearing the edit finds it already empty: SetCurrentFilter with
// the same text returns at once.
void TToolForm::RemoveCurrentFilter() {
    DropCurrentFilter();
    FFilterEdit->clear();
}

void TToolForm::DropCurrentFilter() {
    SetCurrentFilter({});
    FPalette->SetSelectedButton(nullptr);
    FPalette->SetFocusedButton(nullptr);
}

// Returns true for a key it has used up. Enter counts as used even when no button has the focus
// and nothing is run.
bool TToolForm::FilterEditKeyDown(QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (TButtonItem* focused = FPalette->FocusedButton())
                DoItemExecute(*focused);
            return true;
        case Qt::Key_Escape:
            RemoveCurrentFilter();
            FPalette->setFocus();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (FPalette->CategoryCount() == 0)
                return false;
            FPalette->setFocus();
            // The arrow then moves on from the button the search selected, rather than from no
            // button at all.
            if (!FPalette->FocusedButton() && FPalette->SelectedButton())
                FPalette->SetFocusedButton(FPalette->SelectedButton());
            {
                // The palette gets a key press of its own, since the original event belongs to the
                // edit.
                QKeyEvent forwarded(QEvent::KeyPress, event.key(), event.modifiers());
                QCoreApplication::sendEvent(FPalette, &forwarded);
            }
            return true;
        default: return false;
    }
}

// Typing on the palette starts or extends a search: with "bu" as the filter, a typed "T" gives
// "but". Control characters, below 32 or 127, are refused and left to the caller.
bool TToolForm::PaletteKeyPress(const QString& text) {
    if (text.isEmpty() || text.front().unicode() < 32 || text.front() == QChar(127))
        return false;
    FFilterEdit->setFocus();
    SetCurrentFilter(LowerCase(FCurrentFilter + FromQt(text)));
    FFilterEdit->setText(ToQt(FCurrentFilter));
    // The caret goes to the end with nothing selected; otherwise the next key typed in the edit
    // could replace the text instead of extending it.
    FFilterEdit->setCursorPosition(FFilterEdit->text().size());
    FFilterEdit->deselect();
    return true;
}

// Draws the part of the caption that matches the search in bold. For "TButton" and the filter
// "but" the match is at 1, and the parts are "T", "But" and "ton".
void TToolForm::PaletteDrawText(TButtonItem& button, QPainter& painter, QRect rect) {
    if (FCurrentFilter.empty())
        return FPalette->DrawCaption(painter, rect, button.Caption);
    const QString caption = ToQt(button.Caption);
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine;
    const int match = caption.toLower().indexOf(ToQt(FCurrentFilter));
    if (match < 0)
        return FPalette->DrawCaption(painter, rect, button.Caption);
    // Draws one part and moves the left edge past it, so each part is shortened to the width that
    // is left.
    auto drawPart = [&](const QString& part) {
        const QString shown = painter.fontMetrics().elidedText(part, Qt::ElideRight, rect.width());
        painter.drawText(rect, flags, shown);
        rect.setLeft(rect.left() + painter.fontMetrics().horizontalAdvance(shown));
    };
    // Measured on the QString, because the stored filter counts bytes and a letter such as "é"
    // takes two of them there.
    const int length = static_cast<int>(ToQt(FCurrentFilter).size());
    if (match > 0)
        drawPart(caption.left(match));
    QFont bold = painter.font();
    const QFont plain = bold;
    bold.setBold(true);
    painter.setFont(bold);
    drawPart(caption.mid(match, length));
    // The plain font returns before the last part, and the painter leaves with the font it came
    // with.
    painter.setFont(plain);
    drawPart(caption.mid(match + length));
}

}  // namespace tavrin
