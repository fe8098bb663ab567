/*
 * Opens a document's files and answers questions about them, either on the disk or by handing the
 * call to a plug-in's file system. A disk read takes the bytes read ahead, or else opens the file,
 * lets the filter services choose a filter and wraps the filter's stream for the caller. That
 * filter stays in FFilter, so a later write through the same object passes through it too. A
 * written stream has its time set beforehand and settled in Commit.
 */
#include "tavrin/services/files/VirtFile.h"

#include <cerrno>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "plugin-api/FileFilter.h"
#include "plugin-api/Services.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/files/ReadAhead.h"

namespace tavrin {
namespace {

// In bytes, 4 << 20 = 4,194,304. A file of just this size is still read whole; one byte more and
// it stays an open file stream.
constexpr int64_t WholeReadSize = 4 << 20;

/// Knows its file's time, whatever filter lies in between.
class TDiskStream : public TVirtualStream {
public:
    TDiskStream(Ref<TStream> stream, std::string_view fileName, TTimeStamp modified)
        : TVirtualStream(std::move(stream)), FFileName(fileName), FModified(modified) {}

    TTimeStamp GetModifyTime() override { return FModified; }
    // Only remembered here; the file itself gets the time in Commit.
    void SetModifyTime(TTimeStamp time) override { FModified = time; }

    void Commit() override {
        TVirtualStream::Commit();
        // The time is set after the contents are committed, since writing them would change it
        // again. With NoTime the file keeps the time that writing gave it. Reading the age back
        // makes GetModifyTime answer what the disk really holds.
        if (FModified != NoTime)
            FileSetAge(FFileName, FModified);
        FModified = FileAge(FFileName);
    }

private:
    std::string FFileName;
    TTimeStamp FModified;
};

/// Whether the stream reads those very bytes, not a copy of them.
bool ReadsBytes(const Ref<TStream>& stream, const std::string& bytes) {
    const auto* shared = dynamic_cast<const TSharedBytesStream*>(stream.Get());
    // Compares addresses, not contents: a stream over an equal copy answers false, and so does a
    // null stream.
    return shared && &shared->Bytes() == &bytes;
}

}  // namespace

TTimeStamp TVirtualStream::GetModifyTime() {
    const auto dated = Supports<IOTAStreamModifyTime>(FStream);
    return dated ? dated->GetModifyTime() : NoTime;
}

void TVirtualStream::SetModifyTime(TTimeStamp time) {
    // A stream without the interface ignores the time silently.
    if (const auto dated = Supports<IOTAStreamModifyTime>(FStream))
        dated->SetModifyTime(time);
}

Ref<TVirtualStream> TDefaultFileSystem::GetFileStream(std::string_view fileName, TOpenMode mode) {
    // The bytes that a text was converted from ahead.
    std::shared_ptr<const std::string> readBytes;
    Ref<TStream> stored;
    std::optional<qvreditu::TTextStore> text, convertedText;
    std::shared_ptr<const std::string> converted;
    TTimeStamp modified = NoTime;
    if (mode == TOpenMode::Create) {
        stored = New<TSafeFileStream>(fileName);
    } else {
        // Taken first, so that a change made while the file is read counts as a later one.
        modified = FileAge(fileName);
        if (auto read = TakeReadAhead(fileName, modified)) {
            // Taken out before the moves below hand read->Bytes and read->Converted on. Since both
            // are set here together, convertedText never has a value while converted is null,
            // which the dereference further down relies on.
            if (read->Converted) {
                converted = read->Converted->Text;
                convertedText = std::move(read->ConvertedText);
                readBytes = read->Bytes;
            }
            stored = read->Utf8 ? Ref<TStream>(New<TReadAheadStream>(std::move(read->Bytes), *read->Utf8,
                                                                     std::move(read->Converted)))
                                : Ref<TStream>(New<TSharedBytesStream>(std::move(read->Bytes)));
            text = std::move(read->Text);
        } else {
            const auto file = New<TFileStream>(fileName);
            // A source is usually small: taken in at once, it is read from the disk once, however many filters look.
            stored = file->Size() <= WholeReadSize ? New<TMemoryStream>(file->ReadToEnd()) : Ref<TStream>(file);
        }
        // Happens only when reading. A null handler also replaces the filter of an earlier read,
        // so the file is then passed on as stored.
        if (const auto filters = Service<IOTAFileFilterServices>(); filters && FUseFilters)
            SetFilter(filters->GetFilterHandler(fileName, *stored));
    }
    // When creating, this is the filter left by an earlier read or by SetFilter. A null stream
    // from it means that the stored one is used directly.
    Ref<TStream> filtered = FFilter ? FFilter->GetStream(fileName, stored) : nullptr;
    auto stream = New<TDiskStream>(filtered ? filtered : stored, fileName, modified);
    // The text made ahead is of the stored bytes: it stands only where no filter converts them.
    if (text && (!filtered || filtered == stored))
        stream->SetText(std::move(text));
    // So does the text converted ahead, where the filter's stream reads it.
    else if (convertedText && ReadsBytes(filtered, *converted))
        stream->SetText(std::move(convertedText));
    // What the text was converted from is given back aside, where no filter's stream holds it still.
    if (readBytes) {
        // These references go first: a stream held here would keep the bytes alive past the call
        // below, and they would then be freed on return instead.
        stored = filtered = nullptr;
        LetGoAside(std::move(readBytes));
    }
    return stream;
}

TTimeStamp TDefaultFileSystem::FileAge(std::string_view fileName) {
    // The qualifier is needed: a bare FileAge would find this method and call itself without end.
    // The same holds for the other tessel:: calls below.
    return tessel::FileAge(fileName);
}

std::optional<TFileInfo> TDefaultFileSystem::FileDetails(std::string_view fileName) {
    return GetInfoOfFileAsItWillBe(fileName);
}

bool TDefaultFileSystem::RenameFile(std::string_view oldName, std::string_view newName) {
    try {
        tessel::RenameFile(oldName, newName);
        return true;
    } catch (const EOSError& error) {
        // Passes the system's code on to callers that look at errno after a false. Exceptions of
        // other types still get through.
        errno = error.ErrorCode();
        return false;
    }
}

bool TDefaultFileSystem::IsReadonly(std::string_view fileName) {
    return FileIsReadOnly(fileName);
}

bool TDefaultFileSystem::DeleteFile(std::string_view fileName) {
    return tessel::DeleteFile(fileName);
}

bool TDefaultFileSystem::FileExists(std::string_view fileName) {
    return tessel::FileExists(fileName);
}

std::string TDefaultFileSystem::GetTempFileName(std::string_view fileName) {
    // "Unit1.cpp" becomes "Unit1.$$$", in the same directory.
    return ChangeFileExt(fileName, ".$$$");
}

std::string TDefaultFileSystem::GetBackupFileName(std::string_view fileName) {
    return MakeBackupFileName(fileName, true);
}

Ref<TVirtualStream> TExternalFileSystem::GetFileStream(std::string_view fileName, TOpenMode mode) {
    // The plain wrapper gets its time from the plug-in's stream, if that supports it, and carries
    // no text made ahead. FFilter is not applied here.
    return New<TVirtualStream>(FOTAFileSystem->GetFileStream(fileName, mode));
}

TTimeStamp TExternalFileSystem::FileAge(std::string_view fileName) {
    return FOTAFileSystem->FileAge(fileName);
}

bool TExternalFileSystem::RenameFile(std::string_view oldName, std::string_view newName) {
    return FOTAFileSystem->RenameFile(oldName, newName);
}

bool TExternalFileSystem::IsReadonly(std::string_view fileName) {
    return FOTAFileSystem->IsReadonly(fileName);
}

bool TExternalFileSystem::IsFileBased() {
    return FOTAFileSystem->IsFileBased();
}

bool TExternalFileSystem::DeleteFile(std::string_view fileName) {
    return FOTAFileSystem->DeleteFile(fileName);
}

bool TExternalFileSystem::FileExists(std::string_view fileName) {
    return FOTAFileSystem->FileExists(fileName);
}

std::string TExternalFileSystem::GetTempFileName(std::string_view fileName) {
    return FOTAFileSystem->GetTempFileName(fileName);
}

std::string TExternalFileSystem::GetBackupFileName(std::string_view fileName) {
    return FOTAFileSystem->GetBackupFileName(fileName);
}

std::string TExternalFileSystem::GetIDString() {
    return FOTAFileSystem->GetIDString();
}

Ref<IOTAFileFilter> TExternalFileSystem::GetFilter() {
    // Answers the plug-in's own filter, not one given to SetFilter; null if the plug-in has no
    // notion of filters.
    const auto filtering = Supports<IOTAFileSystemWithFilter>(FOTAFileSystem);
    return filtering ? filtering->GetFilter() : nullptr;
}

}  // namespace tavrin
