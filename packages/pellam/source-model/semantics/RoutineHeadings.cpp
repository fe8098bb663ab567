#include "pellam/source-model/semantics/RoutineHeadings.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "pellam/source-model/parsing/Headings.h"
#include "pellam/source-model/semantics/UnitSymbolModelWalker.h"

namespace pellam::semantics {
namespace {

using namespace ormic::insight;

TParamMode ParamMode(TParamFlags flags) {
    if (flags.Has(TParamFlag::Var))
        return TParamMode::Var;
    if (flags.Has(TParamFlag::Out))
        return TParamMode::Out;
    if (flags.Has(TParamFlag::Const))
        return flags.Has(TParamFlag::Reference) ? TParamMode::ConstRef : TParamMode::Const;
    return TParamMode::Value;
}

/// A parameter list longer than this is left to the model: none is, but for a text that never closes its "(".
constexpr size_t LongestList = 1 << 16;

/// Where the ")" that closes the "(" at `open` stands; -1 where none does, or where a comment or a directive, which a
/// plain scan would read otherwise than the parse, comes first.
int CloserOf(std::string_view text, size_t open) {
    if (open >= text.size() || text[open] != '(')
        return -1;
    int depth = 0;
    bool quoted = false;
    for (size_t at = open; at < text.size() && at - open < LongestList; ++at) {
        const char c = text[at];
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (quoted) {
            // A quote inside a literal is written twice, which closes the literal and opens it again.
            quoted = c != '\'';
            continue;
        }
        switch (c) {
            case '\'': quoted = true; break;
            case '{': return -1;
            case '/':
                if (next == '/')
                    return -1;
                break;
            case '(':
                if (next == '*')
                    return -1;
                ++depth;
                break;
            case ')':
                if (--depth == 0)
                    return int(at);
                break;
            default: break;
        }
    }
    return -1;
}

bool SameParams(const std::vector<TCodeParam>& a, const std::vector<TCodeParam>& b) {
    const auto same = [](const TCodeParam& x, const TCodeParam& y) {
        return x.Name.str() == y.Name.str() && x.Type.Name.str() == y.Type.Name.str() && !x.Type.Inline &&
               !y.Type.Inline && x.Default.str() == y.Default.str() && x.Declared.File == y.Declared.File &&
               x.Declared.Line == y.Declared.Line && x.Declared.Column == y.Declared.Column && x.Mode == y.Mode &&
               x.OpenArray == y.OpenArray;
    };
    return std::ranges::equal(a, b, same);
}

}  // namespace

std::vector<TCodeParam> ParamsAsWritten(const std::vector<tavrin::TMethodParam>& params,
                                        const std::vector<TWrittenParam>& written, int shift, std::string_view text,
                                        const TSpotOf& spot) {
    std::vector<TCodeParam> made;
    made.reserve(params.size());
    for (const tavrin::TMethodParam& param : params)
        made.push_back({.Name = param.Name,
                        .Type = {.Name = param.TypeName},
                        .Mode = ParamMode(param.Flags),
                        .OpenArray = param.Flags.Has(TParamFlag::Array)});
    // Types as they are written, for the resolver: the heading's own are those that the designer compares.
    if (written.size() == made.size()) {
        const auto at = [shift](int position) { return position > 0 ? position + shift : 0; };
        for (size_t i = 0; i < made.size(); ++i) {
            const TWrittenParam& param = written[i];
            made[i].Declared = spot(at(param.NamePos));
            made[i].Type.Name = WrittenType(text, at(param.TypeStart), at(param.TypeEnd));
            made[i].Default = WrittenValue(text, at(param.DefaultStart), at(param.DefaultEnd));
        }
    }
    return made;
}

std::optional<std::vector<TCodeParam>> ReadParamList(std::string_view text, int open, const TSpotOf& spot) {
    const int close = open > 0 ? CloserOf(text, size_t(open)) : -1;
    if (close < 0)
        return std::nullopt;
    const TLentScanner lent;
    TPascalScanner& scanner = *lent;
    scanner.StartScannerPlainCode(std::string(text.substr(size_t(open), size_t(close + 1 - open))));
    std::optional<std::vector<tavrin::TMethodParam>> params;
    std::vector<TWrittenParam> written;
    try {
        scanner.TokenToSymbol();
        params = ParseParamList(scanner, ')', &written);
        if (scanner.Token() != ')')
            params.reset();
    } catch (const std::exception&) {
        params.reset();
    }
    scanner.StopScanner();
    if (!params)
        return std::nullopt;
    return ParamsAsWritten(*params, written, open, text, spot);
}

TRoutineHeadings::TRoutineHeadings(size_t count, std::string_view fileName) : FFile(fileName) {
    FRoutines.reserve(count);
}

TCodeRoutine* TRoutineHeadings::Make() {
    if (FRoutines.size() == FRoutines.capacity())
        return nullptr;
    return &FRoutines.emplace_back();
}

std::optional<size_t> TRoutineHeadings::IndexOf(const TCodeRoutine& routine) const {
    // Compared as numbers: a routine made on its own lies outside the block.
    const auto at = reinterpret_cast<uintptr_t>(&routine), first = reinterpret_cast<uintptr_t>(FRoutines.data());
    if (at < first || at >= first + FRoutines.size() * sizeof(TCodeRoutine))
        return std::nullopt;
    return (at - first) / sizeof(TCodeRoutine);
}

void TRoutineHeadings::LeaveInText(TCodeRoutine& routine, int open, std::string_view text, const TSpotOf& spot) {
    const auto index = IndexOf(routine);
    if (!index || routine.OwnParams.empty())
        return;
    // Only where the text reads as the parse did, so that every caller sees the same parameters.
    if (const auto again = ReadParamList(text, open, spot); again && SameParams(*again, routine.OwnParams)) {
        routine.OwnParams.clear();
        routine.ParamsInText = true;
        routine.ParamsAt = uint32_t(open);
    }
}

std::vector<TCodeParam> TRoutineHeadings::Params(const TCodeRoutine& routine) const {
    const auto place = IndexOf(routine);
    if (!place || !routine.ParamsAt || !FTokens)
        return routine.OwnParams;
    const size_t index = *place;
    // The routine whose scope or call is being completed is asked for again and again as the user types, on the main
    // thread: the last one read is kept for every thread under a lock, as a thread's first touch of a cache of its own
    // in a loaded library waits for the loader, which a worker that maps a package holds.
    struct TLastRead {
        std::mutex Lock;
        uint64_t Reading = 0;
        size_t Index = 0;
        std::vector<TCodeParam> Params;
    };
    static TLastRead last;
    {
        const std::lock_guard held(last.Lock);
        if (last.Reading == FReading && last.Index == index)
            return last.Params;
    }
    const TSourceTokens& tokens = *FTokens;
    const auto spot = [&](int position) -> TSourceSpot {
        if (position <= 0)
            return {};
        const auto [line, column] = tokens.LineAndColumnOf(position);
        return {FFile, line, column};
    };
    auto params = ReadParamList(tokens.Text(), int(routine.ParamsAt), spot).value_or(std::vector<TCodeParam>());
    const std::lock_guard held(last.Lock);
    last.Reading = FReading;
    last.Index = index;
    last.Params = params;
    return params;
}

void TRoutineHeadings::ReadFrom(std::shared_ptr<const TSourceTokens> tokens) const {
    FTokens = std::move(tokens);
    FReading = NextReading();
}

uint64_t TRoutineHeadings::NextReading() {
    static std::atomic<uint64_t> readings = 0;
    return ++readings;
}

}  // namespace pellam::semantics
