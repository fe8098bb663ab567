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

std::string ReadFormFile(std::string_view fileName, std::string_view fileSystemId) {
    if (fileSystemId.empty())
        return ReadFile(fileName);
    return FileSystem(fileSystemId)->GetFileStream(fileName, TOpenMode::Read)->ReadToEnd();
}

void WriteFormFile(std::string_view fileName, std::string_view fileSystemId, std::string_view bytes,
                   std::function<void()> undone) {
    if (fileSystemId.empty())
        return WriteFileAside(fileName, bytes, TSafeFileStream::TAccess::Usual, std::move(undone));
    const auto stream = FileSystem(fileSystemId)->GetFileStream(fileName, TOpenMode::Create);
    stream->Write(bytes);
    stream->Commit();
}

}  // namespace designer
