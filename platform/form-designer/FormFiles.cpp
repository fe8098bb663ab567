/*
 * Moves the bytes of a form file between memory and either the disk or a named file system, which
 * is looked up through the module services; an empty file system name chooses the disk. Just the
 * disk paths note the content beside a file signature. The bytes travel as a shared constant
 * string, so the buffer that is noted is the one the caller holds.
 */
#include "form-designer/FormFiles.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/WritesAside.h"
#include "plugin-api/FileSystem.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"

namespace designer {
namespace {

Ref<IOTAFileSystem> FileSystem(std::string_view id) {
    auto modules = Service<IOTAModuleServices>();
    if (!modules)
        throw EInvalidOperation(Format("The file system %s is not known", id));
    return modules->FindFileSystem(id);
}

}  // namespace

std::shared_ptr<const std::string> ReadFormFile(std::string_view fileName, std::string_view fileSystemId) {
    if (!fileSystemId.empty())
        return std::make_shared<const std::string>(
            FileSystem(fileSystemId)->GetFileStream(fileName, TOpenMode::Read)->ReadToEnd());
    // The signature is taken before and after the read. If the two differ, or the size is not that
    // of the bytes read, the file may have changed meanwhile, and the bytes are returned without a
    // note.
    const auto before = SignatureOf(GetTargetInfo(fileName));
    auto bytes = std::make_shared<const std::string>(ReadFile(fileName));
    if (before && before->Size == int64_t(bytes->size()) && before == SignatureOf(GetTargetInfo(fileName)))
        NoteContentAside(std::string(fileName), before, bytes);
    return bytes;
}

void WriteFormFile(std::string_view fileName, std::string_view fileSystemId, std::shared_ptr<const std::string> bytes,
                   std::function<void()> undone) {
    if (fileSystemId.empty()) {
        WriteFileAside(fileName, *bytes, TSafeFileStream::TAccess::Usual, std::move(undone));
        // This comes after the save because it gives the shared pointer away, and the save still
        // needs `*bytes`.
        return NoteContentAside(std::string(fileName), SignatureOf(GetInfoOfFileAsItWillBe(fileName)),
                                std::move(bytes));
    }
    const auto stream = FileSystem(fileSystemId)->GetFileStream(fileName, TOpenMode::Create);
    stream->Write(*bytes);
    stream->Commit();
}

}  // namespace designer
