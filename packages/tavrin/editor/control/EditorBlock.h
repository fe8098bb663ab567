#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tavrin/editor-core/kernel/EK.h"

inline namespace tessel {
class TStream;
}

namespace tavrin {

class TEditView;

/// What the block asks of the control that shows it.
struct IBlockControl {
    virtual ~IBlockControl() = default;
    /// Null without a page.
    virtual TEkView* EkView() const = 0;
    virtual TEditView* CurEditView() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual int LineCount() const = 0;
    /// After a change: repaints and brings the status up to date.
    virtual void Refresh() = 0;
};

/// The marked block of an editor control's page, and what the clipboard, streams and the commands of the block do
/// with it. Without a page it is empty and they do nothing; in a read-only control nothing changes the text.
class TEditorBlock {
public:
    explicit TEditorBlock(IBlockControl& control) : FControl(control) {}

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

    IBlockControl& FControl;
};

}  // namespace tavrin
