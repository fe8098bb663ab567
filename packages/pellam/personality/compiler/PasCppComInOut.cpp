/*
 * Connects the compilers to the IDE's files, message view and progress dialog. Tools get tables of
 * callbacks: reads and writes go through the IDE's file functions, and messages and progress are
 * translated on the way. Handlers on the file events supply content that exists only in memory,
 * and symbol files with a progress window. InitPasCppComInOut installs the handlers and
 * DonePasCppComInOut takes them out. FatalMessage, once set, makes every read by the main compiler
 * fail.
 */
#include "pellam/personality/compiler/PasCppComInOut.h"

#include <utility>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "compiler/Pirrel.h"
#include "pellam/Pellam.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "pellam/packages/modules/SarvikModuleIntf.h"
#include "pellam/personality/compiler/SymPrgrs.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Services.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/modules/MemoryFiles.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tavrin/services/resources/ResUtils.h"

namespace pellam {

std::atomic<bool> CompilerKibbitzing = false;
bool ShowKibbitzErrors = false;
TCompType CompType = TCompType::None;

namespace {

/// In the order of TCompType.
constexpr const char* CompStrs[] = {"", "Pascal", "C++", "Sasm", "RC", "Linker", "Slib", "IDL"};

// Set by PostInitCallbacks and kept until DonePasCppComInOut. An empty message counts as set too,
// since only its presence is tested.
std::optional<std::string> FatalMessage;
TEventBase::THandlerId FileOpenHandler, FileAgeHandler;

class TSymbolFiles : public ICompilerSymbolFiles {
public:
    Ref<TStream> CreateCompilerSymbols(const std::string& fileName) override {
        // The namespace must be spelled out: inside the class the bare name means this method,
        // which would call itself without end.
        return pellam::CreateCompilerSymbols(fileName);
    }
    Ref<TStream> OpenCompilerSymbols(const std::string& fileName) override {
        return pellam::OpenCompilerSymbols(fileName);
    }
};

TOTAExtensionSlot SymbolFilesSlot;

// What the tools call

std::optional<std::string> ReadForTool(const std::string& fileName) {
    const auto stream = BFILEOPENWITHBOM(fileName);
    return stream ? std::optional(stream->ReadToEnd()) : std::nullopt;
}

// The exception is thrown at the first file the compiler asks for, which is how a compile is
// stopped with the stored message.
std::optional<std::string> ReadForCompiler(const std::string& fileName) {
    if (FatalMessage)
        throw Exception(*FatalMessage);
    return ReadForTool(fileName);
}

/// What the IDE holds is read again to tell whether it changed; the disk's files are told by their stamps.
std::optional<ormic::TFileStamp> StampForCompiler(const std::string& fileName) {
    // No stamp is given once a fatal message is set, so a stamp cannot stand in for the read that
    // reports it.
    if (FatalMessage || HeldByIde(fileName))
        return std::nullopt;
    return ormic::DiskStamp(fileName);
}

void WriteForTool(const std::string& fileName, std::string_view bytes) {
    // The directory has to exist before the file can be created in it, as with a new output
    // directory.
    ForceDirectories(ExtractFileDir(fileName));
    const auto stream = BFILECREATE(fileName);
    if (!stream)
        throw Exception(Concat({"Could not create output file '", fileName, "'"}));
    stream->Write(bytes);
    stream->Commit();
}

void ShowToolMessage(const ormic::TMessage& message) {
    // Columns come in counted from 1 and go out counted from 0, so 5 becomes 4. A message without
    // a column has 0, which stays 0 instead of becoming -1. The same value serves as both ends of
    // the range.
    const int column = std::max(message.Column - 1, 0);
    // The linker's lines and our own carry no number of fpc's, and show none.
    const int number = message.Code > 0 ? message.Code : -1;
    BMSG({MsgKindOf(message.Kind), number, message.FileName, message.Line, column, column, message.Text});
}

bool ShowProgress(const ormic::TProgress& progress) {
    // Indexed by the progress kind, so the entries must follow the order of that enum.
    constexpr TProgKind Kinds[] = {TProgKind::Compiling, TProgKind::Linking, TProgKind::Done};
    return BPROGRESS(Kinds[static_cast<int>(progress.Kind)], progress.FileName, progress.Lines, progress.TotalLines);
}

bool ImplicitPackageBuild(const std::string& libraryName) {
    // A package that cannot be unloaded is not built: an error counts as a refusal.
    bool goOn = false;
    // The unloading runs on the main thread, and its answer comes back through goOn. If it throws,
    // goOn keeps its false.
    Guarded([&] { Synchronize([&] { goOn = UnloadForCompile(libraryName, false) != 0; }); });
    return goOn;
}

// What only the IDE has

std::shared_ptr<TResFile> FindProjectResource(std::string_view fileName) {
    // Asked for every file that is opened, so other extensions are turned away before the modules
    // are walked.
    if (!HasExtension(fileName, ".res"))
        return nullptr;
    for (TDocModule* module : ModuleList())
        if (module->GetIsProject() && !module->GetIsProjectGroup())
            if (const auto resource = Supports<IProjectResource>(module->GetModuleIntf());
                resource && SameFileName(resource->GetResourceFileName(), fileName))
                return resource->GetResourceFile();
    return nullptr;
}

/// A file whose current content only the IDE holds: a form its designer changed, or a unit whose form is viewed as
/// text. Null when the file on disk is current.
Ref<TStream> FindStreamedFile(const std::string& fileName) {
    for (TDocModule* module : ModuleList()) {
        // An unsaved form is stamped with the current time, as its content matches no file on
        // disk. Asking again gives a later stamp.
        if (const auto root = Supports<IRoot>(module);
            root && root->GetModified() && SameFileName(root->GetFileName(), fileName))
            return New<TIOSMemoryStream>(root->GetStream(false), Now());
        if (const auto streamed = Supports<IGetStreamedSource>(module))
            if (const auto file = streamed->GetStreamedSource(fileName)) {
                // The file object belongs to the module, so it is reset before copying and again
                // afterwards, leaving it ready for its next reader. The returned stream holds its
                // own copy of the bytes.
                file->Reset();
                auto stream = New<TIOSMemoryStream>(FileToBytes(file), file->GetFileAge());
                file->Reset();
                return stream;
            }
    }
    return nullptr;
}

// A stream that an earlier handler supplied is left alone. Otherwise unsaved content comes first,
// then a project's resources, then symbol files. For all other names the stream stays null, which
// leaves the file to the ordinary way of opening it.
void FileOpenEvent(const std::string& fileName, bool /*needBOM*/, Ref<TStream>& stream) {
    if (stream)
        return;
    if (auto streamed = FindStreamedFile(fileName)) {
        stream = std::move(streamed);
    } else if (const auto resource = FindProjectResource(fileName)) {
        // Written as the compiler reads it, the resources in memory stay unsaved.
        TMemoryStream saved;
        resource->WriteToStream(saved);
        stream = New<TIOSMemoryStream>(saved.TakeBytes(), resource->FileAge());
    } else {
        stream = OpenCompilerSymbols(fileName);
    }
}

// Must look in the same places and order as FileOpenEvent, or a file's age would belong to other
// content than its stream. Symbol files need no case here, because they lie on disk.
void FileAgeEvent(std::string& fileName, TTimeStamp& age) {
    if (age != NoTime)
        return;
    if (const auto streamed = FindStreamedFile(fileName))
        age = BFILESTATUS(streamed).Time;
    else if (const auto resource = FindProjectResource(fileName))
        age = resource->FileAge();
}

}  // namespace

TMsgKind MsgKindOf(ormic::TMessageKind kind) {
    // Indexed by the compiler's message kind, so the entries must follow that enum's order.
    constexpr TMsgKind Kinds[] = {TMsgKind::Hint, TMsgKind::Warn, TMsgKind::Error, TMsgKind::Fatal};
    return Kinds[static_cast<int>(kind)];
}

const ormic::TCallbacks& GetOrmicCallbacks() {
    // Filled by position, so the order here is that of the fields in TCallbacks. Being static, the
    // table outlives every tool that keeps a reference to it.
    static const ormic::TCallbacks callbacks{ReadForCompiler,
                                             WriteForTool,
                                             ShowToolMessage,
                                             ShowProgress,
                                             ImplicitPackageBuild,
                                             StampForCompiler,
                                             tavrin::BuiltCodeLinesChanged};
    return callbacks;
}

const ormic::TCallbacks& GetCppCallbacks() {
    return GetOrmicCallbacks();
}

void CPPCompilerInit(const TCPPInitFunc& init) {
    init(GetCppCallbacks());
}

void AnsiCompilerInit(const TCPPInitFunc& init) {
    // Uses ReadForTool, which does not look at FatalMessage. The callbacks after the fourth keep
    // their defaults, so this tool has no package building, stamps or line notices.
    static const ormic::TCallbacks callbacks{ReadForTool, WriteForTool, ShowToolMessage, ShowProgress};
    init(callbacks);
}

void PostInitCallbacks(std::string_view message) {
    FatalMessage = message;
}

// The given prefix counts only when the tool is None. For any other tool the name from CompStrs is
// used and the prefix is dropped.
TPasCppCompilerMessageLine::TPasCppCompilerMessageLine(TCompType tool, TMsgKind kind, TMessagePlace place,
                                                       std::string message, std::string prefix, int errorIndex)
    : TCompilerMsgLine(kind, std::move(place), std::move(message),
                       tool == TCompType::None ? std::move(prefix) : CompStrs[static_cast<int>(tool)], errorIndex),
      FTool(tool) {}

void InitPasCppComInOut() {
    // Without the event service only the two handlers are left out; the symbol files and the
    // resource compiler are set up all the same.
    if (const auto events = Service<ICompileEvents>()) {
        FileOpenHandler = events->EvFileOpenEvent.Add(FileOpenEvent);
        FileAgeHandler = events->EvFileAgeEvent.Add(FileAgeEvent);
    }
    SymbolFilesSlot.Add(New<TSymbolFiles>());
    AnsiCompilerInit(ormic::RcInitialize);
}

void DonePasCppComInOut() {
    if (const auto events = Service<ICompileEvents>()) {
        events->EvFileOpenEvent.Remove(FileOpenHandler);
        events->EvFileAgeEvent.Remove(FileAgeHandler);
    }
    SymbolFilesSlot.Remove();
    FatalMessage.reset();
}

}  // namespace pellam
