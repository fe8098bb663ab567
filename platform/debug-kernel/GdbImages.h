#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "debug-interface/Kernel.h"
#include "debug-kernel/DwarfUnits.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/FrameTable.h"
#include "debug-kernel/GdbLink.h"

/// The images that a debugged process has loaded, the program and its shared libraries, and the program file that
/// a running process runs.
namespace vorn::gdb {

class TSession;
class TProc;

/// The text of an address for gdb: "0x…".
std::string Hex(uint64_t value);

/// The program file that a running process runs, as the system still knows it.
struct TRunningProgram {
    /// Its full path, without the mark that the system adds to it once the file has been deleted or replaced.
    std::string Path;
    /// The file no longer is at its path, as when it was rebuilt while the program runs: only the system still
    /// holds it, under the process's own entry, which is where its symbols are read from.
    bool Deleted = false;
    /// The path that gdb and the readers of the image read the program from.
    std::string ReadPath;
    /// The file can still be read, so that the program can be attached to with its symbols.
    bool Readable = true;
};
/// Nothing for a process that is not ours to see, for a kernel thread, and for one whose program is no file of a
/// folder at all, as one run from memory.
std::optional<TRunningProgram> RunningProgram(uint32_t pid);

/// A loaded image: the program or a shared library.
class TLinkUnit : public IVornLinkUnit {
public:
    /// `readPath`, where not empty, is where the image is read from, where `path` is only the name shown for it.
    TLinkUnit(TProc& proc, uint32_t id, std::string path, bool hasDebug, uint64_t base, std::string readPath = {});

    uint32_t GetId() override { return FId; }
    TResult GetModName(std::string& name) override;
    TResult GetPathName(std::string& path, int64_t& fileAge) override;
    bool GetHasDebug() override { return FHasDebug; }
    TResult GetEntryPoint(TProcAddr& addr) override;
    TResult GetBaseAddress(TProcAddr& addr) override;
    TResult GetSymbolFileName(std::string& name) override;
    uint32_t GetFileCount() override;
    TResult GetFileName(uint32_t fileIndex, std::string& name) override;
    TResult SetFileName(uint32_t fileIndex, std::string_view name) override;
    uint32_t GetFileIndex(std::string_view name) override;
    TResult GetCompUnits(std::vector<TCompUnit>& units) override;
    TResult GetFuncEntries(std::vector<TFuncEntry>& entries) override;
    bool PrepareFuncEntries(std::function<void()> ready) override;
    /// Hears, from ProcessEvents, whoever waits for the image that was read aside.
    void TakeImageRead();

    const std::string& Path() const { return FPath; }
    /// Where the image's file is read: its path, or the process's own entry for a program whose file was replaced.
    const std::string& ReadPath() const { return FReadPath; }
    /// The index of a file that gdb names by its full path; 0 when the unit has no such file.
    uint32_t IndexOfFullName(std::string_view fullName);
    /// The full path by which gdb knows a file of this unit.
    std::string FullName(uint32_t fileIndex);
    /// The frame records of the image's file, where it loaded, read once.
    const TFrameTable& FrameTable();
    Ref<ILinkUnitClient> Client;

private:
    void LoadFiles();
    /// Read once.
    const std::vector<TDwarfUnit>& DwarfUnits();
    /// The image's file, read once: here or, for PrepareFuncEntries, aside. Nothing where it cannot be read.
    const std::optional<TElfImage>& Image();

    /// Keeps the process for as long as the engine holds this.
    Ref<IVornProc> FKeep;
    TProc& FProc;
    uint32_t FId;
    std::string FPath, FReadPath;
    bool FHasDebug;
    uint64_t FBase;
    bool FFilesLoaded = false;
    /// Full paths as gdb knows them, and the names that the user gave them instead.
    std::vector<std::string> FFullNames, FNames;
    std::optional<std::vector<TDwarfUnit>> FDwarfUnits;
    std::optional<std::optional<TElfImage>> FImage;
    std::optional<TFrameTable> FFrameTable;
    std::optional<uint64_t> FFirstLoad;
    /// What the reading aside read, handed over once it has arrived; the thread ends before it goes.
    std::optional<TElfImage> FImageRead;
    std::atomic<bool> FImageArrived = false;
    std::unique_ptr<TWorkerThread> FImageReader;
    std::vector<std::function<void()>> FImageWaiters;
};

}  // namespace vorn::gdb
