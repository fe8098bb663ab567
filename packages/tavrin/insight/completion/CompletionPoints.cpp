#include "tavrin/insight/completion/CompletionPoints.h"

#include <algorithm>

namespace tavrin {

void TCodeCompletionPoint::RemoveOffset(int index) {
    if (Has(index))
        FOffsets.erase(FOffsets.begin() + index);
}

TOTACharPos TCodeCompletionPoint::GetOffset(int index) {
    return Has(index) ? FOffsets[static_cast<size_t>(index)] : TOTACharPos{};
}

void TCodeCompletionPoint::SetOffset(int index, TOTACharPos value) {
    if (Has(index))
        FOffsets[static_cast<size_t>(index)] = value;
}

int TCodeCompletionPoints::AddPoint(const Ref<IOTASyncEditPoint>& point) {
    FPoints.push_back(point);
    return GetCount() - 1;
}

void TCodeCompletionPoints::RemovePoint(const Ref<IOTASyncEditPoint>& point) {
    if (const auto found = std::ranges::find(FPoints, point); found != FPoints.end())
        FPoints.erase(found);
}

Ref<IOTASyncEditPoint> TCodeCompletionPoints::GetPoints(int index) {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return FPoints[static_cast<size_t>(index)];
}

}  // namespace tavrin
