#pragma once

#include "tavrin/projects/history/FileHist.h"

namespace tavrin {

class TEditBuffer;
class TEditView;

/// An entry that remembers where the first view of a text stood. Lines and columns count from 1.
class TClosedView : public TClosedFile {
public:
    void LoadState(const TDelimitedString& items) override;
    std::string SaveState() const override;

protected:
    /// The index of the first stored item that is left to a derived class.
    static constexpr int FirstFreeItem = 7;

    /// Both answer the view; without a buffer or a view they do nothing.
    TEditView* CaptureView(TEditBuffer* buffer);
    TEditView* RestoreView(TEditBuffer* buffer) const;

private:
    int FLeftColumn = 1, FTopLine = 1, FCursorColumn = 1, FCursorLine = 1;
};

}  // namespace tavrin
