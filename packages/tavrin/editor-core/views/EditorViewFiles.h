#pragma once

#include "base/DateTime.h"
#include "base/Streams.h"
#include "plugin-api/EditorSubViews.h"

/// The files that sub-views keep beside a module's source.
namespace tavrin {

class TVirtualFileSystem;

struct TDatedStream {
    Ref<TStream> Stream;
    TTimeStamp ModifyTime = NoTime;
};

struct IFileCustomEditorView : virtual INTACustomEditorSubView {
    virtual std::string GetViewFileName(const Ref<IInterface>& module) = 0;
    /// The creator may be empty.
    virtual void LoadViewFile(const Ref<IInterface>& module, bool isNew, const Ref<IInterface>& creator) = 0;
    virtual void LoadViewStream(const Ref<IInterface>& module, const TDatedStream& data) = 0;
    /// Called on a save when it has no data.
    virtual void DiscardViewFile(const Ref<IInterface>& module) = 0;
    /// Without a stream when it has none.
    virtual TDatedStream GetViewData(const Ref<IInterface>& module) = 0;
};

/// A creator that is an IDesignViewCreator supplies the data; otherwise each sub-view reads its own file.
void LoadEditorViews(const Ref<IInterface>& module, bool isNew, const Ref<IInterface>& creator);
/// The files get the time of their data, and no backup.
void SaveEditorViews(const Ref<IInterface>& module, TVirtualFileSystem& fileSystem);

}  // namespace tavrin
