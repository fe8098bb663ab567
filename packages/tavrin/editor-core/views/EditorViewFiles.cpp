/*
 * Moves the data that sub-views keep beside a module between those sub-views and either their
 * files or a creator. Loading and saving both start from the registered sub-views that handle the
 * module, so the two reach the same ones as long as no registration changes in between.
 */
#include "tavrin/editor-core/views/EditorViewFiles.h"

#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/modules/Creators.h"

namespace tavrin {
namespace {

std::vector<Ref<IFileCustomEditorView>> FileViewsOf(const Ref<IInterface>& module) {
    std::vector<Ref<IFileCustomEditorView>> views;
    for (const auto& subView : RegisteredEditorSubViews())
        if (auto view = Supports<IFileCustomEditorView>(subView); view && subView->Handles(module))
            views.push_back(std::move(view));
    return views;
}

// A file that cannot tell its age counts as made now.
TDatedStream DatedStreamOf(const Ref<IFile>& file) {
    const auto dated = Supports<IFileAge>(file);
    return {New<TMemoryStream>(FileToBytes(file)), dated ? dated->GetFileAge() : Now()};
}

}  // namespace

void LoadEditorViews(const Ref<IInterface>& module, bool isNew, const Ref<IInterface>& creator) {
    const auto viewCreator = Supports<IDesignViewCreator>(creator);
    for (const auto& view : FileViewsOf(module)) {
        if (!viewCreator) {
            view->LoadViewFile(module, isNew, creator);
            continue;
        }
        // Identifiers match regardless of case. A sub-view whose identifier is not among the
        // design views, or stands there without a file, gets no load call at all; it does not fall
        // back on its own file.
        for (const auto& [identifier, file] : viewCreator->GetDesignViews())
            if (file && SameText(identifier, view->GetViewIdentifier()))
                view->LoadViewStream(module, DatedStreamOf(file));
    }
}

void SaveEditorViews(const Ref<IInterface>& module, TVirtualFileSystem& fileSystem) {
    for (const auto& view : FileViewsOf(module)) {
        TDatedStream data = view->GetViewData(module);
        if (data.Stream)
            WriteEditorStream(view->GetViewFileName(module), fileSystem, data.ModifyTime, data.ModifyTime,
                              [&](TStream& file) { file.CopyFrom(*data.Stream); });
        else
            view->DiscardViewFile(module);
    }
}

}  // namespace tavrin
