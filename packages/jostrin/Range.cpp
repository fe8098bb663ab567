/*
 * Lets the user type a start and a count as expressions, and lets OK through once both evaluate to
 * numbers within their limits. OK reaches CloseQuery, which starts Check: the start is evaluated
 * first, its answer leads on to CheckCount, and Heard judges both answers. The evaluator may
 * answer at once or later, so FQuerying tells whether CloseQuery still decides or CheckCount has
 * to end the dialog itself. FCheck numbers the checks, which is how an answer that comes after an
 * edit or after closing is recognized and dropped.
 */
#include "jostrin/Range.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "drossel/engine/Debugger.h"
#include "jostrin/VornInspector.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace jostrin {
namespace {

/// The current debugger's evaluator, in decimal, on the thread that it stands in.
void EvaluateInDebugger(std::string expression,
                        std::function<void(std::optional<std::string> value, std::string error)> answer) {
    drossel::TDebugger* debugger = CurrentEngineDebugger();
    if (!debugger)
        return answer(std::nullopt, {});
    debugger->Aside().EvaluateLater(
        std::move(expression),
        [answer = std::move(answer)](vorn::TResult result, const vorn::TEvalResultInfo& info) {
            if (vorn::IsOk(result) && info.ReturnCode == 0)
                return answer(info.Result, {});
            // If the call went through but its return code is not 0, the result text is the reason
            // and is passed on. If the call itself failed the reason stays empty, and Heard puts a
            // general sentence in its place.
            answer(std::nullopt, vorn::IsOk(result) ? info.Result : std::string());
        },
        "D");
}

}  // namespace

TRangeDlg::TRangeDlg(TRangeEvaluator evaluate)
    : TDialog("Range", 1420), FEvaluate(evaluate ? std::move(evaluate) : TRangeEvaluator(EvaluateInDebugger)) {
    setObjectName("Range");
    FStart = Named<QLineEdit>("StartVal");
    FCount = Named<QLineEdit>("EndVal");
    SetBody(Column{Form{{"&Start", FStart}, {"&Count", FCount}}, Buttons(Ok | Cancel | Help)});
    SetStartVal(0);
    SetEndVal(1);
    FCount->setFocus();
    // What is typed while a check is under way is what counts: that check's answers are no longer heard.
    for (QLineEdit* box : {FStart, FCount})
        Connect(box, &QLineEdit::textEdited, this, [this] {
            if (FChecking)
                EndCheck();
        });
    // Nor are they heard once the dialog has closed.
    Closed.Add(this, [this](TModalResult) {
        if (FChecking)
            EndCheck();
    });
}

std::pair<std::string, std::string> TRangeDlg::Typed() const {
    return {Trim(FromQt(FStart->text())), Trim(FromQt(FCount->text()))};
}

bool TRangeDlg::CloseQuery(TModalResult result) {
    if (result != TModalResult::Ok)
        return true;
    if (FChecking)
        return false;
    // Check empties FValidTexts, and an empty optional equals no pair, so this passes only texts
    // that came through a whole check unchanged.
    if (FValidTexts == Typed())
        return true;
    // An answer that comes at once decides here; one that comes later closes the dialog, or keeps it open.
    FQuerying = true;
    Check();
    FQuerying = false;
    return !FChecking && FValidTexts == Typed();
}

void TRangeDlg::Check() {
    const uint64_t check = ++FCheck;
    FChecking = true;
    FValidTexts.reset();
    if (QPushButton* ok = StandardButton(TModalResult::Ok))
        ok->setEnabled(false);
    // The start first, then the count; a refusal keeps the dialog open with the box in question focused.
    FEvaluate(Typed().first, [self = TWeak<TRangeDlg>(this), check](std::optional<std::string> value,
                                                                     std::string error) {
        TRangeDlg* dialog = self.Get();
        if (dialog && dialog->Heard(check, value, error, dialog->FStart, MinStart, MaxStart, "Start",
                                    tavrin::TVerifyMsg::IntGen, dialog->FStartVal))
            dialog->CheckCount(check);
    });
}

void TRangeDlg::CheckCount(uint64_t check) {
    FEvaluate(Typed().second, [self = TWeak<TRangeDlg>(this), check](std::optional<std::string> value,
                                                                      std::string error) {
        TRangeDlg* dialog = self.Get();
        if (!dialog || !dialog->Heard(check, value, error, dialog->FCount, MinCount, MaxCount, "Count",
                                      tavrin::TVerifyMsg::IntGTZero, dialog->FEndVal))
            return;
        // The texts are recorded before EndCheck, and FQuerying is read last: during CloseQuery
        // the recorded texts let it return true, otherwise the dialog is ended from here.
        dialog->FValidTexts = dialog->Typed();
        dialog->EndCheck();
        if (!dialog->FQuerying)
            dialog->EndModal(TModalResult::Ok);
    });
}

bool TRangeDlg::Heard(uint64_t check, const std::optional<std::string>& text, const std::string& error, QLineEdit* box,
                      int min, int max, std::string_view label, tavrin::TVerifyMsg kind, int& value) {
    // If the user edits while check 3 is under way, EndCheck raises FCheck to 4, so the answer
    // naming 3 stops here. The next check is number 5.
    if (check != FCheck || !FChecking)
        return false;
    std::optional<int> number;
    if (!text) {
        // The check ends before the message shows, so OK is enabled again and the dialog is ready
        // for another try.
        EndCheck();
        FocusControl(box);
        ShowError(error.empty() ? "The expression cannot be evaluated" : error);
        return false;
    }
    number = tavrin::VerifyIntText(Trim(*text), box, min, max, label, kind);
    if (!number) {
        EndCheck();
        return false;
    }
    value = *number;
    return true;
}

void TRangeDlg::EndCheck() {
    // Raising the number here makes any answer still on its way a stale one.
    ++FCheck;
    FChecking = false;
    if (QPushButton* ok = StandardButton(TModalResult::Ok))
        ok->setEnabled(true);
}

void TRangeDlg::SetPosition(QPoint point) {
    move(tessel::BesidePoint(point, size()));
}

void TRangeDlg::SetStartVal(int value) {
    // A start of -40000 becomes -32768, and the box shows the clamped number rather than the one
    // passed in.
    FStartVal = std::clamp(value, MinStart, MaxStart);
    FStart->setText(ToQt(std::to_string(FStartVal)));
}

void TRangeDlg::SetEndVal(int value) {
    FEndVal = std::clamp(value, MinCount, MaxCount);
    FCount->setText(ToQt(std::to_string(FEndVal)));
}

}  // namespace jostrin
