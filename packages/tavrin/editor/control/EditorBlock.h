#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tavrin/editor/control/ControlPage.h"

inline namespace tessel {
class TStream;
}

namespace tavrin {

/// The marked block of an editor control's page, and what the clipboard, streams and the commands of the block do
/// with it. Without a page it is empty and they do nothing; in a read-only control nothing changes the text.
class TEditorBlock {
public:
    explicit TEditorBlock(IControlPage& control) : FControl(control) {}

    void Copy();
    void Cut();
    void Paste();
    void Append();
    void Clear();
    void SelectAll();
    void Hide();
    /// As line * 65536 + index; 0 without a block.
    int64_t Begin() const;
    int64_t After() const;
    size_t Size() const;
    std::string Text() const;
    /// Replaces the block with what the stream holds, and shows where it went.
    void ReadFromStream(TStream& stream);
    void WriteToStream(TStream& stream) const;
    /// Inserts what the stream holds at the caret.
    void InsertString(TStream& stream);

private:
    /// Both refresh afterwards. Edit does nothing in a read-only control.
    void WithView(const std::function<void(TEkView&)>& work);
    void Edit(const std::function<void(TEkView&)>& work);

    IControlPage& FControl;
};

/// Pastes the clipboard's text at the page's caret, and refreshes the control that shows it once the text is in:
/// another program's text may come later, and when it comes too late to paste, the control's status says so.
void PasteInto(TEditView& page);

}  // namespace tavrin
