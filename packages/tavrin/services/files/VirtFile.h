#pragma once

#include <string>
#include <string_view>

#include <optional>

#include "base/Files.h"
#include "edit-engine/text/TextStore.h"
#include "plugin-api/FileSystem.h"

namespace tavrin {

/// An open file of a virtual file system, as its filter presents it. A writer has to end with Commit.
class TVirtualStream : public TStream, public IOTAStreamModifyTime {
public:
    explicit TVirtualStream(Ref<TStream> stream) : FStream(std::move(stream)) {}

    size_t Read(void* buffer, size_t count) override { return FStream->Read(buffer, count); }
    void Write(std::string_view bytes) override { FStream->Write(bytes); }
    int64_t Position() const override { return FStream->Position(); }
    void Seek(int64_t position) override { FStream->Seek(position); }
    int64_t Size() const override { return FStream->Size(); }
    void Commit() override { FStream->Commit(); }

    /// NoTime when the file system does not tell. That of a written file is known after Commit.
    TTimeStamp GetModifyTime() override;
    /// Call it before Commit.
    void SetModifyTime(TTimeStamp time) override;

    /// The editor's text of what the stream reads, when it was made ahead on the thread that read a large file;
    /// handed out once. The stream's bytes stay for other readers.
    std::optional<qvreditu::TTextStore> TakeText() { return std::exchange(FText, std::nullopt); }
    void SetText(std::optional<qvreditu::TTextStore> text) { FText = std::move(text); }

private:
    Ref<TStream> FStream;
    std::optional<qvreditu::TTextStore> FText;
};

/// Where a document's files are. Each document has its own, which remembers the document's filter.
class TVirtualFileSystem : public virtual TObject {
public:
    /// Throws when the file cannot be opened.
    virtual Ref<TVirtualStream> GetFileStream(std::string_view fileName, TOpenMode mode) = 0;
    /// NoTime for a missing file.
    virtual TTimeStamp FileAge(std::string_view fileName) = 0;
    /// The file's size and which file it is, for what its time alone does not tell; nothing where the file system
    /// does not say.
    virtual std::optional<TFileInfo> FileDetails(std::string_view) { return std::nullopt; }
    /// Never replaces a file. False where the rename fails, errno then saying why if the file system knows.
    virtual bool RenameFile(std::string_view oldName, std::string_view newName) = 0;
    virtual bool IsReadonly(std::string_view fileName) = 0;
    virtual bool IsFileBased() = 0;
    virtual bool DeleteFile(std::string_view fileName) = 0;
    virtual bool FileExists(std::string_view fileName) = 0;
    virtual std::string GetTempFileName(std::string_view fileName) = 0;
    virtual std::string GetBackupFileName(std::string_view fileName) = 0;
    virtual std::string GetIDString() = 0;
    virtual Ref<IOTAFileFilter> GetFilter() = 0;

    void SetFilter(Ref<IOTAFileFilter> filter) { FFilter = std::move(filter); }

protected:
    Ref<IOTAFileFilter> FFilter;
};

/// The disk. A created stream replaces its file as a whole at Commit, so saving needs no temporary name here.
class TDefaultFileSystem : public TVirtualFileSystem {
public:
    /// With `useFilters`, reading a file chooses the filter for it and for later writes.
    explicit TDefaultFileSystem(bool useFilters = true) : FUseFilters(useFilters) {}

    Ref<TVirtualStream> GetFileStream(std::string_view fileName, TOpenMode mode) override;
    TTimeStamp FileAge(std::string_view fileName) override;
    std::optional<TFileInfo> FileDetails(std::string_view fileName) override;
    bool RenameFile(std::string_view oldName, std::string_view newName) override;
    bool IsReadonly(std::string_view fileName) override;
    bool IsFileBased() override { return true; }
    bool DeleteFile(std::string_view fileName) override;
    bool FileExists(std::string_view fileName) override;
    std::string GetTempFileName(std::string_view fileName) override;
    /// Also makes room in the file's history; see MakeBackupFileName.
    std::string GetBackupFileName(std::string_view fileName) override;
    std::string GetIDString() override { return {}; }
    Ref<IOTAFileFilter> GetFilter() override { return FFilter; }

private:
    bool FUseFilters;
};

/// A plug-in's file system.
class TExternalFileSystem : public TVirtualFileSystem {
public:
    explicit TExternalFileSystem(Ref<IOTAFileSystem> fileSystem) : FOTAFileSystem(std::move(fileSystem)) {}

    Ref<TVirtualStream> GetFileStream(std::string_view fileName, TOpenMode mode) override;
    TTimeStamp FileAge(std::string_view fileName) override;
    bool RenameFile(std::string_view oldName, std::string_view newName) override;
    bool IsReadonly(std::string_view fileName) override;
    bool IsFileBased() override;
    bool DeleteFile(std::string_view fileName) override;
    bool FileExists(std::string_view fileName) override;
    std::string GetTempFileName(std::string_view fileName) override;
    std::string GetBackupFileName(std::string_view fileName) override;
    std::string GetIDString() override;
    Ref<IOTAFileFilter> GetFilter() override;

private:
    Ref<IOTAFileSystem> FOTAFileSystem;
};

}  // namespace tavrin
