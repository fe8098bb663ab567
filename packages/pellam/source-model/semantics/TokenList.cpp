#include "pellam/source-model/semantics/TokenList.h"

namespace pellam::semantics {

TSourceToken TTokenList::operator[](size_t at) const {
    const size_t run = at / RunLength, in = at % RunLength;
    if (run == FRuns.size())
        return FLast[in];
    const TRun& r = FRuns[run];
    if (r.Start == Whole)
        return FWhole[r.At + in];
    const uint32_t packed = FPacked[r.At + in];
    const int pos = r.Start + int(packed & 0xFFFF);
    return {TToken(packed >> 24), pos, pos + int((packed >> 16) & 0xFF)};
}

void TTokenList::push_back(const TSourceToken& token) {
    if (FLast.empty())
        FLast.reserve(RunLength);
    FLast.push_back(token);
    if (FLast.size() == RunLength)
        Close();
}

void TTokenList::Close() {
    const int start = FLast.front().Pos;
    const bool fits = std::ranges::all_of(FLast, [start](const TSourceToken& t) {
        return t.Pos >= start && t.Pos - start <= 0xFFFF && t.End() - t.Pos <= 0xFF;
    });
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
