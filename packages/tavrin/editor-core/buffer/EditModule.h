#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

namespace tavrin {

class TEditBuffer;

/// What an edit buffer needs of the document that it belongs to.
struct IEditModule : virtual IInterface {
    virtual std::string GetFileName() = 0;
    virtual std::string GetModuleTab(TEditBuffer* buffer) = 0;
    virtual std::string GetModuleTitle(TEditBuffer* buffer) = 0;
    virtual bool GetIsEditable() = 0;
    virtual bool GetIsLocked() = 0;
    virtual bool GetIsProject() = 0;
    virtual bool GetIsModified() = 0;
    /// The icon of the buffer's node in the project tree, or -1 when it has none: only a module's own file has one.
    virtual int GetImageIndex(TEditBuffer* buffer) = 0;
    virtual bool GetIsMainBuffer(TEditBuffer* buffer) = 0;

    virtual int GetViewCount() = 0;
    virtual int GetBufferViewCount(TEditBuffer* buffer) = 0;
    /// Whether it has several buffers, each with one view, all in one window.
    virtual bool GetViewsShareWindow() = 0;

    virtual void SourceModified() = 0;
    virtual void SourceUnmodified() = 0;
    virtual void SourceActivated() = 0;
    virtual void FormActivated() = 0;

    virtual bool SaveModule(bool changeName, bool forceSave) = 0;
    /// These two may destroy the buffer that calls them.
    virtual bool SaveAndClose() = 0;
    virtual bool CloseModule(bool forceClosed) = 0;

    virtual bool GetCanSwapViews() = 0;
    virtual void SwapSourceFormView() = 0;
    virtual bool CanSwapIntfImpl(TEditBuffer* buffer) = 0;
    virtual void SwapIntfImplView(TEditBuffer* buffer) = 0;
    /// The type of a field of the designed form.
    virtual std::string GetFieldType(std::string_view name) = 0;
    /// Completes the class at a line, or all classes when the line is negative.
    virtual void CompleteClass(int line) = 0;
};

}  // namespace tavrin
