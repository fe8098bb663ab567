#include "pellam/source-model/semantics/TokenList.h"

#include <array>
#include <atomic>

namespace pellam::semantics {
namespace {

/// The kind of a cut-again run's first token, and the length of its span, in its `At`.
constexpr uint32_t KindBits = 0xFF, SpanShift = 8, SpanBits = 0x1FFFF;

/// The run that this thread cut last, of the list with that number.
struct TRecutRun {
    uint64_t List = 0;
    size_t Run = 0;
    std::array<TSourceToken, 64> Tokens;
};
thread_local TRecutRun LastRecut;

std::atomic<uint64_t> ListSerials{0};

}  // namespace

TSourceToken TTokenList::operator[](size_t at) const {
    const size_t run = at / RunLength, in = at % RunLength;
    if (run == FRuns.size())
        return FLast[in];
    const TRun& r = FRuns[run];
    if (r.Start == Whole)
        return FWhole[r.At + in];
    if (r.At & CutAgain) [[unlikely]]
        return Recut(run)[in];
    const uint32_t packed = FPacked[r.At + in];
    const int pos = r.Start + int(packed & 0xFFFF);
    return {TToken(packed >> 24), pos, pos + int((packed >> 16) & 0xFF)};
}

const TSourceToken* TTokenList::Recut(size_t run) const {
    TRecutRun& last = LastRecut;
    if (last.List != FSerial || last.Run != run) {
        const TRun& r = FRuns[run];
        const int end = r.Start + int((r.At >> SpanShift) & SpanBits);
        FRecut(*FText, r.Start, end, TToken(r.At & KindBits), last.Tokens);
        last.List = FSerial;
        last.Run = run;
    }
    return last.Tokens.data();
}

int TTokenList::StartOf(size_t run) const {
    if (run == FRuns.size())
        return FLast.front().Pos;
    const TRun& r = FRuns[run];
    return r.Start == Whole ? FWhole[r.At].Pos : r.Start;
}

size_t TTokenList::FirstAtOrAfter(int position) const {
    // The runs whose first token starts before the position; the token lies in the last of them, or starts the next.
    size_t low = 0, high = FRuns.size() + (FLast.empty() ? 0 : 1);
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (StartOf(middle) < position)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return 0;
    const size_t first = (low - 1) * RunLength, end = std::min(first + RunLength, size());
    size_t at = first + 1;
    while (at < end && (*this)[at].Pos < position)
        ++at;
    return at;
}

void TTokenList::push_back(const TSourceToken& token) {
    if (FLast.empty())
        FLast.reserve(RunLength);
    FLast.push_back(token);
    if (FLast.size() == RunLength)
        Close();
}

void TTokenList::CutAgainWhenRead(const std::string& text, TRecut recut) {
    FText = &text;
    FRecut = recut;
    FSerial = ++ListSerials;
}

size_t TTokenList::TakeRunsBefore(const TTokenList& other, size_t count) {
    const size_t runs = std::min(count / RunLength, other.FRuns.size());
    for (size_t run = 0; run < runs; ++run) {
        const TRun& r = other.FRuns[run];
        if (r.Start == Whole) {
            FRuns.push_back({Whole, uint32_t(FWhole.size())});
            FWhole.insert(FWhole.end(), other.FWhole.begin() + r.At, other.FWhole.begin() + r.At + RunLength);
        } else if (r.At & CutAgain) {
            FRuns.push_back(r);
        } else {
            FRuns.push_back({r.Start, uint32_t(FPacked.size())});
            FPacked.insert(FPacked.end(), other.FPacked.begin() + r.At, other.FPacked.begin() + r.At + RunLength);
        }
    }
    return runs * RunLength;
}

size_t TTokenList::MemoryUsed() const {
    return FRuns.capacity() * sizeof(TRun) + FPacked.capacity() * sizeof(uint32_t) +
           FWhole.capacity() * sizeof(TSourceToken) + FLast.capacity() * sizeof(TSourceToken);
}

void TTokenList::Close() {
    const int start = FLast.front().Pos;
    const bool fits = std::ranges::all_of(FLast, [start](const TSourceToken& t) {
        return t.Pos >= start && t.Pos - start <= 0xFFFF && t.End() - t.Pos <= 0xFF;
    });
    const bool keep = FKeepFilling;
    FKeepFilling = false;
    if (fits && FRecut && !keep) {
        // Kept as its span only where a scan of that span alone gives the same tokens.
        const int end = FLast.back().End();
        std::array<TSourceToken, RunLength> again;
        const auto same = [](const TSourceToken& a, const TSourceToken& b) {
            return a.Kind == b.Kind && a.Pos == b.Pos && a.End() == b.End();
        };
        if (FRecut(*FText, start, end, FLast.front().Kind, again) == RunLength &&
            std::equal(FLast.begin(), FLast.end(), again.begin(), same)) {
            FRuns.push_back({start, CutAgain | uint32_t(end - start) << SpanShift | FLast.front().Kind});
            FLast.clear();
            return;
        }
    }
    if (fits) {
        FRuns.push_back({start, uint32_t(FPacked.size())});
        for (const TSourceToken& t : FLast)
            FPacked.push_back(uint32_t(t.Pos - start) | uint32_t(t.End() - t.Pos) << 16 | uint32_t(t.Kind) << 24);
    } else {
        FRuns.push_back({Whole, uint32_t(FWhole.size())});
        FWhole.insert(FWhole.end(), FLast.begin(), FLast.end());
    }
    FLast.clear();
}

}  // namespace pellam::semantics
