#pragma once

#include <string>
#include <vector>

#include "plugin-api/SyncEdit.h"

/// The places that sync edit fills in when it runs over the parameters of a call: one point a parameter.
namespace tavrin {

/// A named place at one or more positions of the text. New points are neither editable nor multi-line.
class TCodeCompletionPoint : public IOTASyncEditPoint {
public:
    void AddOffset(TOTACharPos offset) override { FOffsets.push_back(offset); }
    /// An index outside the offsets changes nothing.
    void RemoveOffset(int index) override;
    int GetCount() override { return static_cast<int>(FOffsets.size()); }
    bool GetEditable() override { return FEditable; }
    std::string GetHint() override { return FHint; }
    std::string GetName() override { return FName; }
    /// The origin for an index outside the offsets.
    TOTACharPos GetOffset(int index) override;
    std::string GetText() override { return FText; }
    void SetEditable(bool value) override { FEditable = value; }
    void SetHint(std::string_view value) override { FHint = value; }
    void SetName(std::string_view value) override { FName = value; }
    /// An index outside the offsets changes nothing.
    void SetOffset(int index, TOTACharPos value) override;
    void SetText(std::string_view value) override { FText = value; }
    bool GetMultiLine() override { return FMultiLine; }
    void SetMultiLine(bool value) override { FMultiLine = value; }

private:
    bool Has(int index) const { return index >= 0 && static_cast<size_t>(index) < FOffsets.size(); }

    std::vector<TOTACharPos> FOffsets;
    std::string FName, FText, FHint;
    bool FMultiLine = false;
    bool FEditable = false;
};

/// The points of one sync run, in the order added.
class TCodeCompletionPoints : public IOTASyncEditPoints {
public:
    int AddPoint(const Ref<IOTASyncEditPoint>& point) override;
    /// Nothing when the point is not there.
    void RemovePoint(const Ref<IOTASyncEditPoint>& point) override;
    Ref<IOTASyncEditPoint> GetPoints(int index) override;
    int GetCount() override { return static_cast<int>(FPoints.size()); }

private:
    std::vector<Ref<IOTASyncEditPoint>> FPoints;
};

}  // namespace tavrin
