/*
 * Keeps a unit's sources readable from memory and writes them out through the file system on a
 * save. The files are shared references with a read position of their own, so the code that reads
 * them rewinds before and after. Save handles one source at a time and hands it to the stream
 * callback through FSavingFile.
 */
#include "pellam/packages/modules/TextViewSources.h"

#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/modules/MemoryFiles.h"

namespace pellam {

Ref<IFileAge> TTextViewSources::Find(std::string_view fileName) const {
    for (const auto& file : Sources)
        if (file && SameFileName(file->GetName(), fileName))
            return file;
    return {};
}

void TTextViewSources::Rewind() const {
    for (const auto* files : {&Sources, &AdditionalFiles})
        for (const auto& file : *files)
            if (file)
                file->Reset();
    for (const auto& view : DesignViews)
        if (view.Data)
            view.Data->Reset();
}

std::vector<std::pair<std::string, std::string>> TTextViewSources::Texts() const {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& file : Sources) {
        // The entry for the interface source can be null, so each walk over the sources tests for
        // it.
        if (!file)
            continue;
        file->Reset();
        std::string bytes(file->GetSize(), '\0');
        // Cut to the count that Read returned, so that a short read leaves no zero bytes at the
        // end.
        bytes.resize(file->Read(bytes.data(), bytes.size()));
        file->Reset();
        texts.emplace_back(file->GetName(), std::move(bytes));
    }
    return texts;
}

void TTextViewSources::Clear() {
    Sources.clear();
    AdditionalFiles.clear();
    DesignViews.clear();
}

void TTextViewSources::Save(TVirtualFileSystem& fileSystem) {
    for (const auto& file : Sources) {
        if (!file)
            continue;
        // The callback below is given only a stream, so WriteStreamedSource finds its source here;
        // the guard clears it when the pass ends, also by an exception.
        FSavingFile = file;
        TFinally done([this] { FSavingFile = nullptr; });
        const auto format = Supports<IFileFormat>(file);
        const auto filter = format ? format->GetFileFilter() : nullptr;
        const auto before = fileSystem.GetFilter();
        if (filter)
            fileSystem.SetFilter(filter);
        // Put back before the next source, which may bring no filter and would otherwise be
        // written with this one's.
        TFinally restore([&] {
            if (filter)
                fileSystem.SetFilter(before);
        });
        // The age starts as the file's own and is stored back after the write, so that the source
        // in memory carries the age it was written with.
        TTimeStamp age = file->GetFileAge(), diskAge = NoTime;
        WriteEditorStream(file->GetName(), fileSystem, age, diskAge,
                          [this](TStream& stream) { WriteStreamedSource(stream); });
        file->SetFileAge(age);
    }
}

void TTextViewSources::WriteStreamedSource(TStream& stream) const {
    if (!FSavingFile)
        return;
    FSavingFile->Reset();
    std::string bytes(FSavingFile->GetSize(), '\0');
    bytes.resize(FSavingFile->Read(bytes.data(), bytes.size()));
    FSavingFile->Reset();
    stream.Write(bytes);
}

}  // namespace pellam
