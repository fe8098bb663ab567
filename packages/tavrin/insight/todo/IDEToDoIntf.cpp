/*
 * Forwards to-do registrations and lookups to services that are looked up anew at each call, so no
 * registry is kept here. Beside that, it builds the body of a to-do comment and presents a file's
 * bytes as a source for the scanners. That source opens the file through the build layer or takes
 * bytes read already, and serves reads by position; its writing and display operations throw.
 */
#include "tavrin/insight/todo/IDEToDoIntf.h"

#include "base/Format.h"
#include "base/Text.h"
#include "plugin-api/Services.h"
#include "tavrin/build/compiling/ComInOut.h"

namespace tavrin {

// A handler that comes before the registry is there is dropped, not queued, so registering has to
// wait until the to-do list has started.
void RegisterCFileHandler(TCFileHandlerClass handler) {
    if (const auto registry = Service<IToDoRegistry>())
        registry->RegisterCFileHandler(handler);
}

void UnregisterCFileHandler(TCFileHandlerClass handler) {
    if (const auto registry = Service<IToDoRegistry>())
        registry->UnregisterCFileHandler(handler);
}

TCFileHandlerClass GetCFileHandler(std::string_view fileName) {
    const auto registry = Service<IToDoRegistry>();
    return registry ? registry->GetCFileHandler(fileName) : nullptr;
}

void RegisterToDoManagerCreator(TToDoManagerCreator& creator) {
    if (const auto registry = Service<IToDoRegistry>())
        registry->RegisterToDoManagerCreator(creator);
}

void UnRegisterToDoManagerCreator(TToDoManagerCreator& creator) {
    if (const auto registry = Service<IToDoRegistry>())
        registry->UnRegisterToDoManagerCreator(creator);
}

Ref<IToDoManager> CreateSourceToDoManager(std::string_view moduleFileName, std::string_view sourceFileName,
                                          bool isManaged) {
    const auto registry = Service<IToDoRegistry>();
    return registry ? registry->CreateSourceToDoManager(moduleFileName, sourceFileName, isManaged) : nullptr;
}

Ref<IToDoManager> CreateProjectToDoManager(std::string_view name) {
    const auto managers = Service<IProjectToDoManagers>();
    return managers ? managers->CreateProjectToDoManager(name) : nullptr;
}

// The one name stands for both the module and the source file.
Ref<IToDoManager> TBaseSourceManagerCreator::CreateManager(std::string_view name, bool isManaged) {
    return CreateSourceToDoManager(name, name, isManaged);
}

std::string FormatItem(std::string_view text, std::string_view owner, std::string_view category, int priority,
                       bool done) {
    std::string result = done ? "DONE " : "TODO ";
    if (priority != 0)
        result += Format("%d ", priority);
    if (!owner.empty())
        result += Concat({"-o", owner, " "});
    if (!category.empty())
        result += Concat({"-c", category, " "});
    std::string body = TrimRight(text);
    // A carriage return marks a text of several lines, which then starts on a line of its own
    // below the header.
    if (body.find('\r') != std::string::npos)
        body.insert(0, "\r\n");
    return Concat({result, ": ", body});
}

TIStreamToISourceAdapter::TIStreamToISourceAdapter(std::string_view fileName)
    : FIStream(BFILEOPENWITHBOM(fileName)), FFileName(fileName) {
    // GetText uses FIStream unchecked, so a null stream must not get past here.
    if (!FIStream)
        throw EFOpenError(Format("Cannot open file \"%s\"", fileName));
}

TIStreamToISourceAdapter::TIStreamToISourceAdapter(std::string_view fileName, std::string bytes)
    : FIStream(New<TMemoryStream>(std::move(bytes))), FFileName(fileName) {}

std::string TIStreamToISourceAdapter::GetText(int position, int count) {
    if (position < 0 || count <= 0 || position >= FIStream->Size())
        return {};
    FIStream->Seek(position);
    std::string bytes(static_cast<size_t>(count), '\0');
    // Cuts the zero padding when the file ends early: GetText(8, 5) on 10 bytes returns 2.
    bytes.resize(FIStream->Read(bytes.data(), bytes.size()));
    return bytes;
}

namespace {

// Being noreturn, it lets the methods below that have a result end without a return statement.
[[noreturn]] void NotImplemented(std::string_view operation) {
    throw ENotImplemented(Concat({"TIStreamToISourceAdapter.", operation}));
}

}  // namespace

Ref<IWriter> TIStreamToISourceAdapter::GetWriter() {
    NotImplemented("GetWriter");
}

Ref<IWriter> TIStreamToISourceAdapter::GetUndoableWriter() {
    NotImplemented("GetUndoableWriter");
}

bool TIStreamToISourceAdapter::GetReadOnly() {
    NotImplemented("GetReadOnly");
}

int TIStreamToISourceAdapter::GetRightMargin() {
    NotImplemented("GetRightMargin");
}

std::string TIStreamToISourceAdapter::Indent(int) {
    NotImplemented("Indent");
}

void TIStreamToISourceAdapter::SaveTo(std::string_view) {
    NotImplemented("SaveTo");
}

void TIStreamToISourceAdapter::ShowSource(int) {
    NotImplemented("ShowSource");
}

void TIStreamToISourceAdapter::ShowText(int, int) {
    NotImplemented("ShowText");
}

}  // namespace tavrin
