/*
 * Answers questions about the debugged program by passing them from the global debugger manager to
 * its current thread, process or debugger. The call-stack queries and the evaluation take an
 * absent manager or thread as an ordinary case and give a neutral or an error result. Number
 * fields in dialogs build on the same evaluation, and the breakpoint count and the module filters
 * gather over all debuggers.
 */
#include "tavrin/debugger/DebugProcs.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

Ref<IOTAThread> CurrentThread() {
    return DebugMgr ? DebugMgr->GetCurrentThread() : nullptr;
}

}  // namespace

int GetCallCount() {
    const auto thread = CurrentThread();
    return thread ? thread->GetCallCount() : 0;
}

std::string GetCallHeader(int frame) {
    const auto thread = CurrentThread();
    return thread ? thread->GetCallHeader(frame) : "";
}

std::optional<TOTASourceLocation> GetCallPos(int frame) {
    const auto thread = CurrentThread();
    if (!thread)
        return std::nullopt;
    // A location without a file name counts as no location, so the caller gets nothing instead of
    // a position it cannot open.
    TOTASourceLocation location = thread->GetCallPos(frame);
    return location.FileName.empty() ? std::nullopt : std::optional(std::move(location));
}

// Letters follow the order of the table, and the digits stand right after "F". With Hexadecimal
// and FloatingPoint, a repeat count of 4 and 2 digits the result is "4HF2"; a count or digits of 0
// adds nothing.
std::string MakeOptionsStr(TWatchFormats formats, int repeatCount, int digits) {
    using enum TWatchFormat;
    std::string options = repeatCount != 0 ? std::to_string(repeatCount) : "";
    const std::pair<TWatchFormat, const char*> letters[] = {{Hexadecimal, "H"}, {Character, "C"}, {Decimal, "D"},
                                                           {FloatingPoint, "F"}, {Memory, "M"}, {Pointer, "P"},
                                                           {Record, "R"}, {String, "S"}};
    for (const auto& [format, letter] : letters)
        if (formats.Has(format)) {
            options += letter;
            if (format == FloatingPoint && digits != 0)
                options += std::to_string(digits);
        }
    return options;
}

TOTAEvaluation EvaluateForDisplay(std::string_view expression, TWatchFormats formats, int repeatCount, int digits) {
    const auto debugger = DebugMgr ? DebugMgr->GetCurrentDebugger() : nullptr;
    if (!debugger)
        return {.Result = TOTAEvaluateResult::Error};
    const TOTAEvaluateRequest request{.Expression = std::string(expression),
                                      .FormatSpecifiers = MakeOptionsStr(formats, repeatCount, digits)};
    // Once there is a process, the debugger itself is no longer asked: a process without a current
    // thread gives an error, not the value of a constant.
    if (const auto process = DebugMgr->GetCurrentProcess()) {
        const auto thread = process->GetCurrentThread();
        return thread ? thread->Evaluate(request) : TOTAEvaluation{.Result = TOTAEvaluateResult::Error};
    }
    return debugger->Evaluate(request);
}

std::optional<int> DebugVerifyIntInEdit(QWidget* control, int min, int max, std::string_view label,
                                        TVerifyMsg kind) {
    // The decimal format is asked for because the text of the answer is then checked as an
    // integer.
    const TOTAEvaluation value = EvaluateForDisplay(Trim(Text(control)), {TWatchFormat::Decimal});
    if (value.Result != TOTAEvaluateResult::Ok) {
        FocusControl(control);
        ShowError(value.Text.empty() ? "The expression cannot be evaluated" : value.Text);
        return std::nullopt;
    }
    return VerifyIntText(Trim(value.Text), control, min, max, label, kind);
}

// Needs an existing debugger manager, unlike the queries above.
int GetTotalBreakpointCount() {
    size_t count = DebugMgr->Breakpoints.Items().size();
    for (const auto& debugger : DebugMgr->GetDebuggers())
        count += debugger->GetAdditionalBreakpoints().size();
    return static_cast<int>(count);
}

std::string GetAddModuleFilters() {
    TStrings entries, patterns;
    for (const auto& debugger : DebugMgr->GetDebuggers()) {
        const auto capable = Supports<IOTADebuggerModuleLoadBreakpoint>(debugger);
        const std::string filter = capable ? capable->GetModuleFileFilter() : "";
        if (filter.empty())
            continue;
        entries.push_back(filter);
        // With two debuggers that both answer "Libraries (*.dll)|*.dll", the pattern is kept once
        // and the combined entry reads "Modules (*.dll)|*.dll", while both entries stay in the
        // list after it.
        if (const size_t bar = filter.find('|'); bar != filter.npos)
            for (const std::string& pattern : SplitList(filter.substr(bar + 1)))
                if (std::ranges::none_of(patterns, [&](const std::string& seen) { return SameFileName(seen, pattern); }))
                    patterns.push_back(pattern);
    }
    if (!patterns.empty())
        entries.insert(entries.begin(), Format("Modules (%0:s)|%0:s", Join(patterns, ";")));
    entries.push_back("Any file (*.*)|*.*");
    return Join(entries, "|");
}

}  // namespace tavrin
