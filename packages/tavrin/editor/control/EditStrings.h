#pragma once

#include <string>
#include <string_view>

#include "edit-engine/Types.h"

namespace tavrin {

class TCustomEditControl;

/// The text of a control as a list of lines, counted from 0. An index outside 0 to Count throws EEditorError.
class TEditStrings {
public:
    explicit TEditStrings(TCustomEditControl& editor) : FEditor(editor) {}

    int Count() const;
    std::string Get(int index) const;
    void Put(int index, std::string_view line);
    void Insert(int index, std::string_view line);
    void Add(std::string_view line) { Insert(Count(), line); }
    void Delete(int index);
    void Clear();
    std::string GetText() const;
    void SetText(std::string_view text);

    /// What is changed in between shows only at the end, and cannot be undone.
    void BeginUpdate();
    void EndUpdate();

private:
    void CheckIndex(int index) const;
    void Replace(qvreditu::TCharRange range, std::string_view text);
    void Changed();

    TCustomEditControl& FEditor;
    int FUpdateCount = 0;
};

}  // namespace tavrin
