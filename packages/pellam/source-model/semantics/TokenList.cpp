/*
 * Stores a token list as runs of RunLength tokens, so that most tokens take far less room than a
 * TSourceToken. Tokens gather in FLast, and Close turns a full run into one of three forms: a span
 * of text to scan again, packed 32-bit words, or whole tokens. Reading finds the run by division,
 * or through FShort once a run taken over from another list left one short, and then unpacks the
 * token or scans the span. Runs can be carried to the list of an edited text with only their start
 * moved, unless they are stored whole.
 */
#include "pellam/source-model/semantics/TokenList.h"

#include <array>
#include <atomic>
#include <tuple>

namespace pellam::semantics {
namespace {

/// The kind of a cut-again run's first token, and the length of its span, in its `At`.
constexpr uint32_t KindBits = 0xFF, SpanShift = 8, SpanBits = 0x1FFFF;

/// The run that this thread cut last, of the list with that number.
struct TRecutRun {
    // Zero matches no list that cuts again, since their numbers start at 1.
    uint64_t List = 0;
    size_t Run = 0;
    std::array<TSourceToken, 64> Tokens;
};
thread_local TRecutRun LastRecut;

// A number of its own for each list keeps a cached run from being taken for that of a later list
// at the same address.
std::atomic<uint64_t> ListSerials{0};

}  // namespace

TSourceToken TTokenList::operator[](size_t at) const {
    size_t run = at / RunLength, in = at % RunLength;
    if (!FShort.empty()) [[unlikely]]
        std::tie(run, in) = Locate(at);
    // The run after the closed ones is the one still filling.
    if (run == FRuns.size())
        return FLast[in];
    const TRun& r = FRuns[run];
    // Tested before the CutAgain bit, because At is then a plain index into FWhole.
    if (r.Start == Whole)
        return FWhole[r.At + in];
    if (r.At & CutAgain) [[unlikely]]
        return Recut(run)[in];
    // Offset in the low 16 bits, length in the next 8, kind in the top 8: in a run starting at
    // 1000, offset 10 and length 3 give a token from 1010 to 1013.
    const uint32_t packed = FPacked[r.At + in];
    const int pos = r.Start + int(packed & 0xFFFF);
    return {TToken(packed >> 24), pos, pos + int((packed >> 16) & 0xFF)};
}

// The pointer holds only until this thread cuts another run, so the caller copies its token out at
// once. Neighbouring reads in one run cost a single scan.
const TSourceToken* TTokenList::Recut(size_t run) const {
    TRecutRun& last = LastRecut;
    if (last.List != FSerial || last.Run != run) {
        const TRun& r = FRuns[run];
        const int end = r.Start + int((r.At >> SpanShift) & SpanBits);
        // The first kind is stored because it may depend on the token before the span, which this
        // scan does not see.
        FRecut(*FText, r.Start, end, TToken(r.At & KindBits), last.Tokens);
        last.List = FSerial;
        last.Run = run;
    }
    return last.Tokens.data();
}

std::pair<size_t, size_t> TTokenList::Locate(size_t at) const {
    // The last short run that starts at or before the token.
    const auto after = std::upper_bound(FShort.begin(), FShort.end(), at, [](size_t at, const TShortRun& run) {
        return at < run.Run * RunLength - run.MissingBefore;
    });
    if (after == FShort.begin())
        return {at / RunLength, at % RunLength};
    const TShortRun& run = *std::prev(after);
    const size_t first = run.Run * RunLength - run.MissingBefore;
    if (at < first + run.Count)
        return {run.Run, at - first};
    // Counts the missing tokens as if they were there, so that division works again. With runs of
    // 64 and run 2 holding 10, token 138 becomes 138 + 54 = 192, the first of run 3.
    const size_t counted = at + run.MissingBefore + (RunLength - run.Count);
    return {counted / RunLength, counted % RunLength};
}

// The inverse of Locate for a run's first token; the number of the filling run is accepted too.
size_t TTokenList::FirstOf(size_t run) const {
    const auto after = std::ranges::lower_bound(FShort, uint32_t(run), {}, &TShortRun::Run);
    if (after == FShort.begin())
        return run * RunLength;
    const TShortRun& before = *std::prev(after);
    return run * RunLength - before.MissingBefore - (RunLength - before.Count);
}

size_t TTokenList::CountOf(size_t run) const {
    if (run == FRuns.size())
        return FLast.size();
    const auto at = std::ranges::lower_bound(FShort, uint32_t(run), {}, &TShortRun::Run);
    return at != FShort.end() && at->Run == run ? at->Count : RunLength;
}

// Needs no scan, so the binary search over runs stays cheap. For the filling run, FLast must not
// be empty.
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
    const size_t first = FirstOf(low - 1), end = first + CountOf(low - 1);
    // The run's first token is known to start before the position. If the others do too, the
    // result is the next run's first index, or the list's size.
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

// Only the text's address is kept, so the text must outlive the list unchanged. Runs closed before
// this call are not kept as spans.
void TTokenList::CutAgainWhenRead(const std::string& text, TRecut recut) {
    FText = &text;
    FRecut = recut;
    FSerial = ++ListSerials;
}

// FLast must be empty here, or the taken run would come before tokens pushed earlier.
void TTokenList::TakeRun(const TTokenList& other, size_t run, ptrdiff_t shift) {
    const TRun& r = other.FRuns[run];
    const size_t count = other.CountOf(run);
    if (r.Start == Whole) {
        FRuns.push_back({Whole, uint32_t(FWhole.size())});
        for (size_t at = r.At; at < r.At + count; ++at) {
            const TSourceToken& t = other.FWhole[at];
            FWhole.emplace_back(t.Kind, int(t.Pos + shift), int(t.End() + shift));
        }
    } else if (r.At & CutAgain) {
        // Its span reads alike where the text moved it.
        FRuns.push_back({int(r.Start + shift), r.At});
    } else {
        FRuns.push_back({int(r.Start + shift), uint32_t(FPacked.size())});
        // Packed offsets count from the run's start, so they are copied unchanged whatever the
        // shift.
        FPacked.insert(FPacked.end(), other.FPacked.begin() + r.At, other.FPacked.begin() + r.At + count);
    }
    if (count < RunLength) {
        FShort.push_back({uint32_t(FRuns.size() - 1), uint32_t(count), FMissing});
        FMissing += RunLength - count;
    }
}

// Takes whole runs only: for 150 tokens in runs of 64 it takes two and returns 128, and the caller
// pushes the other 22.
size_t TTokenList::TakeRunsBefore(const TTokenList& other, size_t count) {
    size_t taken = 0;
    for (size_t run = 0; run < other.FRuns.size() && taken + other.CountOf(run) <= count; ++run) {
        taken += other.CountOf(run);
        TakeRun(other, run, 0);
    }
    return taken;
}

size_t TTokenList::RunStartFrom(size_t index) const {
    // One more than the closed runs, so that the filling run's start can be found as well.
    size_t low = 0, high = FRuns.size() + 1;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (FirstOf(middle) < index)
            low = middle + 1;
        else
            high = middle;
    }
    return low <= FRuns.size() ? FirstOf(low) : size();
}

// The index must be the first of a run in the other list, as RunStartFrom gives it, since whole
// runs are taken from there.
void TTokenList::TakeRunsBehind(const TTokenList& other, size_t index, ptrdiff_t shift) {
    if (index >= other.size())
        return;
    // Closes the run early, which may leave it short, so that the taken runs keep their own
    // bounds.
    if (!FLast.empty())
        Close();
    for (size_t run = other.Locate(index).first; run < other.FRuns.size(); ++run)
        TakeRun(other, run, shift);
    for (const TSourceToken& t : other.FLast)
        push_back({t.Kind, int(t.Pos + shift), int(t.End() + shift)});
}

// Counts reserved room, not just what is filled, and leaves out the text and each thread's last
// cut run.
size_t TTokenList::MemoryUsed() const {
    return FRuns.capacity() * sizeof(TRun) + FPacked.capacity() * sizeof(uint32_t) +
           FWhole.capacity() * sizeof(TSourceToken) + FLast.capacity() * sizeof(TSourceToken) +
           FShort.capacity() * sizeof(TShortRun);
}

void TTokenList::Close() {
    // Only the run before runs taken from another list can be short.
    if (const size_t count = FLast.size(); count < RunLength) {
        // FRuns.size() is the number this run is about to get, so this must come before it is
        // added.
        FShort.push_back({uint32_t(FRuns.size()), uint32_t(count), FMissing});
        FMissing += RunLength - count;
    }
    const int start = FLast.front().Pos;
    const bool fits = std::ranges::all_of(FLast, [start](const TSourceToken& t) {
        return t.Pos >= start && t.Pos - start <= 0xFFFF && t.End() - t.Pos <= 0xFF;
    });
    const bool keep = FKeepFilling;
    // The mark covers this run alone.
    FKeepFilling = false;
    if (fits && FRecut && !keep) {
        // Kept as its span only where a scan of that span alone gives the same tokens.
        const int end = FLast.back().End();
        std::array<TSourceToken, RunLength> again;
        const auto same = [](const TSourceToken& a, const TSourceToken& b) {
            return a.Kind == b.Kind && a.Pos == b.Pos && a.End() == b.End();
        };
        if (FRecut(*FText, start, end, FLast.front().Kind, again) == FLast.size() &&
            std::equal(FLast.begin(), FLast.end(), again.begin(), same)) {
            // The span is at most 65535 + 255 = 65790 bytes, which needs the 17 bits of SpanBits.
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
        // Reached by a run with a token over 255 bytes long, one starting more than 65535 bytes
        // from the first, or one standing before it.
        FRuns.push_back({Whole, uint32_t(FWhole.size())});
        FWhole.insert(FWhole.end(), FLast.begin(), FLast.end());
    }
    FLast.clear();
}

}  // namespace pellam::semantics
