#pragma once

#include <QPoint>

#include <functional>
#include <optional>
#include <string>

#include "tavrin/services/ui/Verify.h"
#include "ui/Forms.h"

class QLineEdit;

namespace jostrin {

/// Evaluates an expression that the user typed, without waiting: `answer` hears its value, or nothing and why,
/// at once or once the debugger has answered.
using TRangeEvaluator = std::function<void(std::string expression,
                                           std::function<void(std::optional<std::string> value, std::string error)>)>;

/// Asks which elements of an array or pointer the inspector shows: the first one and how many. Both are expressions
/// that the debugger evaluates when the dialog is confirmed; OK waits for its answers (greyed meanwhile, while Cancel
/// does not), and the dialog closes once both are numbers in their limits, or says why not and stays open.
class TRangeDlg : public TDialog {
public:
    static constexpr int MinStart = -32768, MaxStart = 32767, MinCount = 1, MaxCount = 32767;

    /// Without an evaluator, the current debugger evaluates what is typed.
    explicit TRangeDlg(TRangeEvaluator evaluate = {});

    /// At the point, moved back inside the screen.
    void SetPosition(QPoint point);
    /// Clamped to what the dialog allows.
    void SetStartVal(int value);
    void SetEndVal(int value);
    int GetStartVal() const { return FStartVal; }
    int GetEndVal() const { return FEndVal; }
    /// Whether OK waits for the debugger to answer what was typed.
    bool Checking() const { return FChecking; }

private:
    bool CloseQuery(TModalResult result) override;
    /// Evaluates the start, then the count; the answers of an earlier check, or of one given up, are not heard.
    void Check();
    void CheckCount(uint64_t check);
    /// Whether the answer is of the check under way; a value found in its limits is kept in `value`.
    bool Heard(uint64_t check, const std::optional<std::string>& text, const std::string& error, QLineEdit* box,
               int min, int max, std::string_view label, tavrin::TVerifyMsg kind, int& value);
    void EndCheck();
    /// What is typed now, start and count.
    std::pair<std::string, std::string> Typed() const;

    QLineEdit* FStart;
    QLineEdit* FCount;
    int FStartVal = 0, FEndVal = 1;
    TRangeEvaluator FEvaluate;
    /// The number of the check under way, or of the last one; each answer names the check that asked for it.
    uint64_t FCheck = 0;
    bool FChecking = false;
    /// Inside CloseQuery, where an answer that comes at once decides rather than ending the dialog itself.
    bool FQuerying = false;
    /// The texts that the last check found valid.
    std::optional<std::pair<std::string, std::string>> FValidTexts;
};

}  // namespace jostrin
