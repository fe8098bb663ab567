/*
 * Keeps a template's places in plain lists, so that code working through the sync edit interfaces
 * can be driven without an engine. Each place holds its offsets in the order given, and its fields
 * are open for a test to inspect after the code has changed them.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/SyncEdit.h"

namespace tavrin {

/// A place of a template, as a template engine hands it over: a name, its text and where it stands.
struct TPoint : IOTASyncEditPoint {
    TPoint(std::string name, std::string text, std::vector<TOTACharPos> offsets, bool editable = true)
        : Name(std::move(name)), Text(std::move(text)), Editable(editable), Offsets(std::move(offsets)) {}
    void AddOffset(TOTACharPos offset) override { Offsets.push_back(offset); }
    // The index must be below GetCount: erase does not check it, while GetOffset and SetOffset
    // throw on a bad one.
    void RemoveOffset(int index) override { Offsets.erase(Offsets.begin() + index); }
    int GetCount() override { return static_cast<int>(Offsets.size()); }
    bool GetEditable() override { return Editable; }
    // Made from the current name, so it follows SetName: "i" gives "the i". SetHint changes
    // nothing.
    std::string GetHint() override { return "the " + Name; }
    std::string GetName() override { return Name; }
    TOTACharPos GetOffset(int index) override { return Offsets.at(index); }
    std::string GetText() override { return Text; }
    void SetEditable(bool value) override { Editable = value; }
    void SetHint(std::string_view) override {}
    void SetName(std::string_view value) override { Name = value; }
    void SetOffset(int index, TOTACharPos value) override { Offsets.at(index) = value; }
    void SetText(std::string_view value) override { Text = value; }
    bool GetMultiLine() override { return false; }
    void SetMultiLine(bool) override {}
    std::string Name, Text;
    bool Editable;
    std::vector<TOTACharPos> Offsets;
};

/// The places of one template, in the order of adding.
struct TPoints : IOTASyncEditPoints {
    int AddPoint(const Ref<IOTASyncEditPoint>& point) override {
        Items.push_back(point);
        return GetCount() - 1;
    }
    // Later places move down, so an index that AddPoint gave for one of them no longer fits.
    void RemovePoint(const Ref<IOTASyncEditPoint>& point) override { std::erase(Items, point); }
    Ref<IOTASyncEditPoint> GetPoints(int index) override {
        // An index out of range gives null rather than an exception.
        return index >= 0 && index < GetCount() ? Items[index] : nullptr;
    }
    int GetCount() override { return static_cast<int>(Items.size()); }
    std::vector<Ref<IOTASyncEditPoint>> Items;
};

}  // namespace tavrin
