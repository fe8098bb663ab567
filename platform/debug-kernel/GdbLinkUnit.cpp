/*
 * Answers questions about one program file or library by reading that file through FReadPath,
 * without asking gdb. What is read (image, frame table, units of the debug information, file list)
 * is fetched on first need and kept, so the getters may be called in any order. The image can also
 * be read ahead on a worker thread: PrepareFuncEntries starts that, and TakeImageRead later takes
 * the result over and calls those who wait. TLinkUnits keeps the list of these units in step with
 * the program and its libraries, and tells the evaluator client, where there is one, of each unit
 * that comes or goes.
 */
#include <sys/stat.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "debug-kernel/DwarfUnits.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/GdbKernel.h"

// Link units: a program file or library, its source files and functions, read from its own debug information.
namespace vorn::gdb {
namespace {

// Included files such as .inc are not among these extensions, so GetCompUnits does not make units
// of them.
bool IsUnitSource(std::string_view fileName) {
    const std::string extension = ExtractFileExt(fileName);
    return SameText(extension, ".pas") || SameText(extension, ".pp") || SameText(extension, ".lpr") ||
           SameText(extension, ".dpr") || SameText(extension, ".spr") || SameText(extension, ".spk");
}

}  // namespace

TResult TLinkUnit::GetModName(std::string& name) {
    name = ExtractFileName(FPath);
    return Ok;
}

// The path is the one the unit is known by, but the age is that of the file that is read,
// FReadPath, in whole seconds. A file that cannot be examined gives the age -1 and still Ok.
TResult TLinkUnit::GetPathName(std::string& path, int64_t& fileAge) {
    path = FPath;
    struct stat info{};
    fileAge = stat(FReadPath.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtim.tv_sec) : -1;
    return Ok;
}

// The outer optional tells whether a read was tried, the inner one whether it succeeded, so a file
// that cannot be read is not read again. While the worker is still reading, a caller here does not
// wait for it but reads the file itself.
const std::optional<TElfImage>& TLinkUnit::Image() {
    if (!FImage) {
        // Asked at once: what was read aside where that is over, else read here.
        if (FImageArrived)
            FImage = std::move(FImageRead);
        else
            FImage = ReadElfImage(FReadPath);
    }
    return *FImage;
}

// The addresses of a relocatable image are moved by the distance from its first load address to
// FBase. A fixed image, or one that cannot be read, is moved by 0.
const TFrameTable& TLinkUnit::FrameTable() {
    if (!FFrameTable) {
        const auto& image = Image();
        FFrameTable = ReadFrameTable(FReadPath, image && image->Relocatable ? FBase - image->FirstLoad : 0);
    }
    return *FFrameTable;
}

// True means that the image is there and that ready is dropped without being called. False means
// that ready is kept until TakeImageRead calls it. Further callers join the same reader.
bool TLinkUnit::PrepareFuncEntries(std::function<void()> ready) {
    if (FImage)
        return true;
    FImageWaiters.push_back(std::move(ready));
    if (!FImageReader)
        FImageReader = std::make_unique<TWorkerThread>("program image", [this](TWorkerThread&) {
            // The worker writes FImageRead and leaves FImage alone, which other methods may fill
            // meanwhile. The flag must come after the image, as whoever sees it set moves the
            // image out.
            FImageRead = ReadElfImage(FReadPath);
            // Told before the thread has finished: whoever hears of it must not find it unfinished.
            FImageArrived = true;
            FProc.WorkArrived();
        });
    return false;
}

// Does nothing while nobody waits or the image has not arrived, so it may be called at any
// wake-up.
void TLinkUnit::TakeImageRead() {
    if (FImageWaiters.empty() || !FImageArrived)
        return;
    // Image may have filled FImage already, by its own read or by moving FImageRead out. Assigning
    // again would replace an image that callers hold references to, perhaps with one already
    // emptied.
    if (!FImage)
        FImage = std::move(FImageRead);
    // The list is emptied before the calls, so a waiter that asks again cannot disturb the loop,
    // and none is called twice.
    for (auto& waiter : std::exchange(FImageWaiters, {}))
        if (waiter)
            Guarded(waiter);
}

TResult TLinkUnit::GetEntryPoint(TProcAddr& addr) {
    const auto& image = Image();
    if (!image)
        return FProc.Fail(TKernelError::ScanHeader, Format("Unable to scan program's header: %s", FPath));
    // With an entry of 0x1040, a first load address of 0 and FBase 0x555555554000, the result is
    // 0x555555555040.
    addr = GetNativeProcAddr(image->Entry + (image->Relocatable ? FBase - image->FirstLoad : 0));
    return Ok;
}

// An FBase of 0 means that the load address is not known; the file's own first load address then
// stands in. A failed read of it is not remembered, so the next call tries again.
TResult TLinkUnit::GetBaseAddress(TProcAddr& addr) {
    if (FBase) {
        addr = GetNativeProcAddr(FBase);
        return Ok;
    }
    // Asked as each library arrives: its headers tell, without its symbols.
    if (!FFirstLoad)
        FFirstLoad = FImage && *FImage ? std::optional((*FImage)->FirstLoad) : ReadElfFirstLoad(FReadPath);
    if (!FFirstLoad)
        return FProc.Fail(TKernelError::ScanHeader, Format("Unable to scan program's header: %s", FPath));
    addr = GetNativeProcAddr(*FFirstLoad);
    return Ok;
}

TResult TLinkUnit::GetSymbolFileName(std::string& name) {
    name = FPath;
    return Ok;
}

const std::vector<TDwarfUnit>& TLinkUnit::DwarfUnits() {
    if (!FDwarfUnits)
        FDwarfUnits = ReadDwarfUnits(FReadPath);
    return *FDwarfUnits;
}

// The files come from the unit's own debug information, as gdb's would: asking gdb makes it read that of every
// library too, which takes seconds for a program with windows.
void TLinkUnit::LoadFiles() {
    if (FFilesLoaded || !FHasDebug || FProc.Gone())
        return;
    FFilesLoaded = true;
    std::set<std::string> seen;
    const auto add = [&](const std::string& file) {
        // Empty names and repeats are dropped. The order of first appearance fixes each file's
        // index.
        const std::string fullName = FProc.Sources().SourceName(file);
        if (!fullName.empty() && seen.insert(fullName).second)
            FFullNames.push_back(fullName);
    };
    for (const auto& unit : DwarfUnits()) {
        add(unit.SourceAsGiven);
        for (const auto& file : unit.FilesAsGiven)
            add(file);
    }
    // Both lists have the same length and order, so one index serves both. SetFileName changes
    // FNames alone, and FFullNames keeps the name found in the debug information.
    FNames = FFullNames;
}

uint32_t TLinkUnit::GetFileCount() {
    LoadFiles();
    return static_cast<uint32_t>(FFullNames.size());
}

TResult TLinkUnit::GetFileName(uint32_t fileIndex, std::string& name) {
    LoadFiles();
    // File indexes count from 1, which leaves 0 free to mean that there is no such file.
    if (fileIndex < 1 || fileIndex > FNames.size())
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no file %d", fileIndex));
    name = FNames[fileIndex - 1];
    return Ok;
}

TResult TLinkUnit::SetFileName(uint32_t fileIndex, std::string_view name) {
    LoadFiles();
    if (fileIndex < 1 || fileIndex > FNames.size())
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no file %d", fileIndex));
    FNames[fileIndex - 1] = std::string(name);
    return Ok;
}

// An exact match, with the present name or the original one, wins over a match by file name alone.
// Asked for /old/main.pas, a unit with only /src/main.pas gives that file's index; one that also
// has /lib/main.pas gives 0, as either could be meant.
uint32_t TLinkUnit::GetFileIndex(std::string_view fileName) {
    LoadFiles();
    const std::string name = SourcePath(fileName);
    for (size_t i = 0; i < FNames.size(); ++i)
        if (FNames[i] == name || FFullNames[i] == name)
            return static_cast<uint32_t>(i + 1);
    // A name without its folder, or with another one, names the file when no other file has that name.
    uint32_t found = 0;
    for (size_t i = 0; i < FNames.size(); ++i)
        if (ExtractFileName(FNames[i]) == ExtractFileName(name)) {
            if (found)
                return 0;
            found = static_cast<uint32_t>(i + 1);
        }
    return found;
}

// Compares with the original names only, so a file renamed by SetFileName is still found by its
// path in the debug information.
uint32_t TLinkUnit::IndexOfFullName(std::string_view name) {
    LoadFiles();
    const std::string fullName = SourcePath(name);
    for (size_t i = 0; i < FFullNames.size(); ++i)
        if (FFullNames[i] == fullName)
            return static_cast<uint32_t>(i + 1);
    return 0;
}

std::string TLinkUnit::FullName(uint32_t fileIndex) {
    LoadFiles();
    return fileIndex >= 1 && fileIndex <= FFullNames.size() ? FFullNames[fileIndex - 1] : std::string();
}

TResult TLinkUnit::GetCompUnits(std::vector<TCompUnit>& units) {
    LoadFiles();
    units.clear();
    // Each unit of the debug information, with the range of the files that went into it.
    for (const auto& dwarfUnit : DwarfUnits()) {
        // A unit whose own source is not in the file list has no index to be known by, and is left
        // out.
        const uint32_t own = IndexOfFullName(dwarfUnit.Source);
        if (!own)
            continue;
        // The range starts as the unit's own file and widens: with its source at 5 and other files
        // at 3 and 9, it becomes 3 to 9. Files between those ends may belong to other units.
        TCompUnit unit{ChangeFileExt(ExtractFileName(FNames[own - 1]), ""), own, own, own};
        for (const auto& file : dwarfUnit.Files)
            if (const uint32_t index = IndexOfFullName(file)) {
                unit.FirstSourceFile = std::min(unit.FirstSourceFile, index);
                unit.LastSourceFile = std::max(unit.LastSourceFile, index);
            }
        units.push_back(std::move(unit));
    }
    if (!units.empty())
        return Ok;
    // Without readable debug information, a Pascal unit's own source stands for it; included files do not.
    for (size_t i = 0; i < FNames.size(); ++i)
        if (IsUnitSource(FNames[i])) {
            const auto index = static_cast<uint32_t>(i + 1);
            units.push_back({ChangeFileExt(ExtractFileName(FNames[i]), ""), index, index, index});
        }
    return Ok;
}

// Reads the image on the calling thread when it is not there yet; PrepareFuncEntries, called
// first, avoids that wait.
TResult TLinkUnit::GetFuncEntries(std::vector<TFuncEntry>& entries) {
    const auto& image = Image();
    if (!image)
        return FProc.Fail(TKernelError::ScanHeader, Format("Unable to scan program's header: %s", FPath));
    const uint64_t shift = image->Relocatable ? FBase - image->FirstLoad : 0;
    entries.clear();
    for (const auto& function : image->Functions)
        entries.push_back(
            {function.Name, GetNativeProcAddr(function.Address + shift), static_cast<uint32_t>(function.Size), 0});
    return Ok;
}

// The list keeps ownership: the pointer is good for as long as the unit is held there or by
// another reference.
TLinkUnit* TLinkUnits::Find(uint32_t id) const {
    for (const auto& unit : FUnits)
        if (unit->GetId() == id)
            return unit.Get();
    return nullptr;
}

void TLinkUnits::Add(std::string path, bool hasDebug, uint64_t base, std::string readPath) {
    auto unit = New<TLinkUnit>(FProc, FNextUnitId++, std::move(path), hasDebug, base, std::move(readPath));
    // The unit is listed before the client hears of it, so that the client can find it by its id.
    FUnits.push_back(unit);
    if (FProc.FEvaluatorClient)
        unit->Client = FProc.FEvaluatorClient->NtfyLinkUnitDelta(unit->GetId(), true);
}

void TLinkUnits::TakeNewProgram(std::string path) {
    FProc.ForgetInstructions();
    ForgetLineTables();
    FProc.FSources.ForgetRoutines();
    // Walks a copy, so a client that causes a change to the list while it is told cannot break the
    // loop.
    for (const auto& unit : std::vector(FUnits)) {
        FProc.Log({.Type = TLogEventType::ModuleUnload, .Text = unit->Path()});
        if (FProc.FEvaluatorClient)
            FProc.FEvaluatorClient->NtfyLinkUnitDelta(unit->GetId(), false);
    }
    FUnits.clear();
    FProc.FExeName = std::move(path);
    FProc.FExeReadPath = FProc.FExeName;
    FProc.Log({.Type = TLogEventType::ModuleLoad, .Text = FProc.FExeName, .HasDbgInfo = true});
    // The base is not known here; 0 makes GetBaseAddress take it from the file.
    Add(FProc.FExeName, true, 0);
}

void TLinkUnits::OnLibrary(const mi::TValue& results, bool loaded) {
    const std::string path = results.Get("target-name", results.Get("id"));
    FProc.ForgetInstructions();
    if (loaded) {
        uint64_t base = 0;
        // The start of the first range is the base; without ranges, or with one that is not a
        // number, it stays 0.
        if (const mi::TValue* ranges = results.Find("ranges"); ranges && !ranges->Items().empty())
            base = ParseNumber(ranges->Items().front().second.Get("from")).value_or(0);
        const bool symbols = results.Get("symbols-loaded") == "1";
        FProc.Log({.Type = TLogEventType::ModuleLoad,
                   .Text = path,
                   .HasDbgInfo = symbols,
                   .BaseAddress = GetNativeProcAddr(base)});
        Add(path, symbols, base);
        return;
    }
    FProc.Log({.Type = TLogEventType::ModuleUnload, .Text = path});
    for (auto unit = FUnits.begin(); unit != FUnits.end(); ++unit)
        if ((*unit)->Path() == path) {
            // This reference keeps the unit alive once it is erased, as its id is still needed for
            // the client.
            const Ref<TLinkUnit> gone = *unit;
            FUnits.erase(unit);
            if (FProc.FEvaluatorClient)
                FProc.FEvaluatorClient->NtfyLinkUnitDelta(gone->GetId(), false);
            break;
        }
}

void TLinkUnits::DropClients() {
    for (const auto& unit : FUnits)
        unit->Client = nullptr;
}

}  // namespace vorn::gdb
