#include <sys/stat.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "debug-kernel/DwarfUnits.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/HardwareProbe.h"

namespace vorn::gdb {
namespace {

const mi::TValue* Description(const TReply& reply) {
    const mi::TValue* found = reply.Result.Results.Find("bkpt");
    if (!found)
        found = reply.Result.Results.Find("wpt");
    if (!found)
        found = reply.Result.Results.Find("hw-awpt");
    if (!found)
        found = reply.Result.Results.Find("hw-rwpt");
    return found;
}

bool IsUnitSource(std::string_view fileName) {
    const std::string extension = ExtractFileExt(fileName);
    return SameText(extension, ".pas") || SameText(extension, ".pp") || SameText(extension, ".lpr") ||
           SameText(extension, ".dpr") || SameText(extension, ".spr") || SameText(extension, ".spk");
}

}  // namespace

// Link units

TResult TLinkUnit::GetModName(std::string& name) {
    name = ExtractFileName(FPath);
    return Ok;
}

TResult TLinkUnit::GetPathName(std::string& path, int64_t& fileAge) {
    path = FPath;
    struct stat info{};
    fileAge = stat(FPath.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtim.tv_sec) : -1;
    return Ok;
}

const std::optional<TElfImage>& TLinkUnit::Image() {
    if (!FImage) {
        // Asked at once: what was read aside where that is over, else read here.
        if (FImageArrived)
            FImage = std::move(FImageRead);
        else
            FImage = ReadElfImage(FPath);
    }
    return *FImage;
}

bool TLinkUnit::PrepareFuncEntries(std::function<void()> ready) {
    if (FImage)
        return true;
    FImageWaiters.push_back(std::move(ready));
    if (!FImageReader)
        FImageReader = std::make_unique<TWorkerThread>("program image", [this](TWorkerThread&) {
            FImageRead = ReadElfImage(FPath);
            // Told before the thread has finished: whoever hears of it must not find it unfinished.
            FImageArrived = true;
            FProc.WorkArrived();
        });
    return false;
}

void TLinkUnit::TakeImageRead() {
    if (FImageWaiters.empty() || !FImageArrived)
        return;
    if (!FImage)
        FImage = std::move(FImageRead);
    for (auto& waiter : std::exchange(FImageWaiters, {}))
        if (waiter)
            Guarded(waiter);
}

TResult TLinkUnit::GetEntryPoint(TProcAddr& addr) {
    const auto& image = Image();
    if (!image)
        return FProc.Fail(TKernelError::ScanHeader, Format("Unable to scan program's header: %s", FPath));
    addr = GetNativeProcAddr(image->Entry + (image->Relocatable ? FBase - image->FirstLoad : 0));
    return Ok;
}

TResult TLinkUnit::GetBaseAddress(TProcAddr& addr) {
    if (FBase) {
        addr = GetNativeProcAddr(FBase);
        return Ok;
    }
    const auto image = ReadElfImage(FPath);
    if (!image)
        return FProc.Fail(TKernelError::ScanHeader, Format("Unable to scan program's header: %s", FPath));
    addr = GetNativeProcAddr(image->FirstLoad);
    return Ok;
}

TResult TLinkUnit::GetSymbolFileName(std::string& name) {
    name = FPath;
    return Ok;
}

const std::vector<TDwarfUnit>& TLinkUnit::DwarfUnits() {
    if (!FDwarfUnits)
        FDwarfUnits = ReadDwarfUnits(FPath);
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
        const std::string fullName = FProc.SourceName(file);
        if (!fullName.empty() && seen.insert(fullName).second)
            FFullNames.push_back(fullName);
    };
    for (const auto& unit : DwarfUnits()) {
        add(unit.SourceAsGiven);
        for (const auto& file : unit.FilesAsGiven)
            add(file);
    }
    FNames = FFullNames;
}

uint32_t TLinkUnit::GetFileCount() {
    LoadFiles();
    return static_cast<uint32_t>(FFullNames.size());
}

TResult TLinkUnit::GetFileName(uint32_t fileIndex, std::string& name) {
    LoadFiles();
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
        const uint32_t own = IndexOfFullName(dwarfUnit.Source);
        if (!own)
            continue;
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

// Breakpoints

void TBreakpoint::Update(const mi::TValue& description) {
    FNumber = static_cast<int>(ParseNumber(description.Get("number")).value_or(FNumber));
    if (const std::string enabled = description.Get("enabled"); !enabled.empty())
        FEnabled = enabled == "y";
    if (FWatch) {
        FVerified = true;
        return;
    }
    FAddresses.clear();
    const std::string addr = description.Get("addr");
    if (addr == "<PENDING>") {
        FVerified = false;
        return;
    }
    if (const mi::TValue* locations = description.Find("locations")) {
        for (const auto& [name, location] : locations->Items())
            if (const auto at = ParseNumber(location.Get("addr")))
                FAddresses.push_back(GetNativeProcAddr(*at));
    } else if (const auto at = ParseNumber(addr)) {
        FAddresses.push_back(GetNativeProcAddr(*at));
    }
    FVerified = !FAddresses.empty();
}

TResult TBreakpoint::Enable(bool enabled) {
    if (FProc.Gone()) {
        FEnabled = enabled;
        return Ok;
    }
    if (FInserting) {
        FWantEnabled = enabled;
        return Ok;
    }
    // A breakpoint that cannot be placed any more stays off: gdb would fail the next run for it.
    if (enabled && !FEnabled) {
        if (const std::string refusal = FProc.PlacementRefusal(*this); !refusal.empty())
            return FProc.Fail(TKernelError::InvalidRequest, refusal);
    }
    // gdb reads a watched expression again when it is enabled, in the language of the moment: ours is C.
    if (FWatch)
        FProc.Send("-gdb-set language c");
    TResult result;
    const auto reply = FProc.Send(Format("%s %d", enabled ? "-break-enable" : "-break-disable", FNumber),
                                  TKernelError::InvalidRequest, &result);
    if (FWatch)
        FProc.Send("-gdb-set language auto");
    if (!reply)
        return result;
    // gdb may answer done without having done it, and say why only in its log: its table tells what it did.
    const auto table = FProc.Send(Format("-break-info %d", FNumber), TKernelError::InvalidRequest, &result);
    if (!table)
        return result;
    const mi::TValue* rows = table->Result.Results.Find("BreakpointTable");
    const mi::TValue* body = rows ? rows->Find("body") : nullptr;
    if (!body || body->Items().empty())
        return FProc.Fail(TKernelError::InvalidRequest, Format("gdb no longer knows breakpoint %d", FNumber));
    FEnabled = body->Items().front().second.Get("enabled") == "y";
    if (FEnabled == enabled)
        return Ok;
    const std::string why = Trim(reply->Log + table->Log);
    return FProc.Fail(
        TKernelError::InvalidRequest,
        why.empty() ? Format("gdb did not %s breakpoint %d", enabled ? "enable" : "disable", FNumber) : why);
}

TResult TBreakpoint::PostEnable(bool enabled) {
    if (FProc.Gone() || FInserting || !FProc.LinkAlive())
        return Enable(enabled);
    if (FSwitching) {
        FWantEnabled = enabled;
        return Ok;
    }
    if (enabled == FEnabled)
        return Ok;
    FSwitching = true;
    FEnabled = enabled;
    const TWeak<TBreakpoint> self(this);
    // Where gdb answers for the breakpoint, and what is still wanted of it then.
    const auto settle = [self](std::string refused) {
        TBreakpoint* bkpt = self.Get();
        if (!bkpt)
            return;
        bkpt->FSwitching = false;
        if (bkpt->FDeleted)
            return;
        if (!refused.empty()) {
            bkpt->FProc.Fail(TKernelError::InvalidRequest, std::move(refused));
            if (bkpt->FClient)
                Guarded([&] { bkpt->FClient->OnVerified(bkpt->FEnabled, true); });
        }
        if (const auto wanted = std::exchange(bkpt->FWantEnabled, std::nullopt); wanted && *wanted != bkpt->FEnabled)
            bkpt->PostEnable(*wanted);
    };
    const auto send = [self, enabled, settle] {
        TBreakpoint* bkpt = self.Get();
        if (!bkpt)
            return;
        TProc& proc = bkpt->FProc;
        const int number = bkpt->FNumber;
        // gdb reads a watched expression again when it is enabled, in the language of the moment: ours is C.
        if (bkpt->FWatch)
            proc.Post("-gdb-set language c", [](std::optional<TReply>) {});
        auto log = std::make_shared<std::string>();
        proc.Post(Format("%s %d", enabled ? "-break-enable" : "-break-disable", number),
                  [log](std::optional<TReply> reply) {
                      if (reply)
                          *log = reply->Done() ? reply->Log : reply->Error() + "\n" + reply->Log;
                  });
        if (bkpt->FWatch)
            proc.Post("-gdb-set language auto", [](std::optional<TReply>) {});
        // gdb may answer done without having done it, and say why only in its log: its table tells what it did.
        proc.Post(Format("-break-info %d", number), [self, enabled, settle, log, number](std::optional<TReply> table) {
            TBreakpoint* bkpt = self.Get();
            if (!bkpt || !table)
                return settle({});
            const mi::TValue* rows = table->Result.Results.Find("BreakpointTable");
            const mi::TValue* body = rows ? rows->Find("body") : nullptr;
            if (!table->Done() || !body || body->Items().empty()) {
                bkpt->FEnabled = !enabled;
                return settle(Format("gdb no longer knows breakpoint %d", number));
            }
            bkpt->FEnabled = body->Items().front().second.Get("enabled") == "y";
            if (bkpt->FEnabled == enabled)
                return settle({});
            const std::string why = Trim(*log + table->Log);
            settle(why.empty() ? Format("gdb did not %s breakpoint %d", enabled ? "enable" : "disable", number)
                                        : why);
        });
    };
    // A breakpoint that cannot be placed any more stays off: gdb would fail the next run for it.
    if (!enabled || !FAtAddress || FProc.Running() || FAddresses.empty()) {
        send();
        return Ok;
    }
    auto unreadable = std::make_shared<std::string>();
    for (size_t index = 0; index < FAddresses.size(); ++index) {
        const std::string at = Hex(GetFlatAddr(FAddresses[index]));
        const bool last = index + 1 == FAddresses.size();
        FProc.Post(Format("-data-read-memory-bytes %s 1", at),
                   [self, unreadable, at, last, send, settle](std::optional<TReply> reply) {
                       TBreakpoint* bkpt = self.Get();
                       if (!bkpt)
                           return;
                       if (reply && !reply->Done() && unreadable->empty())
                           *unreadable = Format("Cannot insert breakpoint %d. Cannot access memory at address %s",
                                                bkpt->FNumber, at);
                       if (!last)
                           return;
                       if (unreadable->empty())
                           return send();
                       bkpt->FEnabled = false;
                       settle(*unreadable);
                   });
    }
    return Ok;
}

TResult TBreakpoint::GetAddresses(std::vector<TProcAddr>& addrs) {
    addrs = FAddresses;
    return Ok;
}

std::string TProc::PlacementRefusal(const TBreakpoint& bkpt) {
    // gdb places breakpoints when the program resumes; one at memory that it cannot write then fails the resume.
    if (!bkpt.FAtAddress || FRunning)
        return {};
    for (const TProcAddr& addr : bkpt.FAddresses) {
        const std::string at = Hex(GetFlatAddr(addr));
        const auto reply = FLink->Command(Format("-data-read-memory-bytes %s 1", at));
        if (reply && !reply->Done())
            return Format("Cannot insert breakpoint %d. Cannot access memory at address %s", bkpt.FNumber, at);
    }
    return {};
}

TResult TProc::InsertBreakpoint(TBreakpoint& bkpt, const std::string& command,
                                const std::function<std::string(const TReply&)>& refusal) {
    TResult result;
    const auto reply = Send(command, TKernelError::InvalidRequest, &result);
    if (!reply)
        return result;
    const mi::TValue* description = Description(*reply);
    if (!description)
        return Fail(TKernelError::InvalidRequest, "gdb did not describe the breakpoint");
    bkpt.Update(*description);
    // gdb takes some breakpoints that it can never place, and says so only in its log.
    std::string refused = refusal ? refusal(*reply) : std::string();
    if (refused.empty())
        refused = PlacementRefusal(bkpt);
    if (!refused.empty()) {
        Send(Format("-break-delete %d", bkpt.FNumber));
        return Fail(TKernelError::InvalidRequest, refused);
    }
    FBreakpoints[bkpt.FNumber] = &bkpt;
    if (bkpt.FVerified)
        Later([weak = TWeak<TBreakpoint>(&bkpt)] {
            if (auto alive = weak.Lock(); alive && alive->FClient)
                alive->FClient->OnVerified(alive->FEnabled, false);
        });
    return Ok;
}

TResult TProc::NewSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) {
    if (!client)
        return Fail(TKernelError::InvalidRequest, "A breakpoint needs its callbacks");
    const std::string file = GdbSpelling(client->GetFn());
    const uint32_t line = client->GetLn();
    auto created = New<TBreakpoint>(*this, client);
    // A file that the program does not have may come with a library later; a line of one that it has, never.
    const bool known = FGdbSourceNames.contains(SourcePath(client->GetFn()));
    const TResult result = InsertBreakpoint(
        *created, Format("-break-insert -f --source %s --line %d", mi::Quote(file), line), [&](const TReply& reply) {
            if (created->FVerified || !known)
                return std::string();
            const std::string why = Trim(reply.Log);
            return why.empty() ? Format("No line %d in file \"%s\".", line, file) : why;
        });
    if (!IsOk(result))
        return result;
    bkpt = created;
    return Ok;
}

TResult TProc::PostSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) {
    if (!client)
        return Fail(TKernelError::InvalidRequest, "A breakpoint needs its callbacks");
    if (!LinkAlive())
        return NewSourceBreakpoint(std::move(client), bkpt);
    auto created = New<TBreakpoint>(*this, client);
    created->FInserting = true;
    // gdb may take a while over the first breakpoint in a file, reading its debug information: nobody waits. While an
    // evaluation goes on aside, the file's spelling too is asked for once it is over.
    AfterAside([owner = TWeak<TBreakpoint>(created.Get()), proc = TWeak<TProc>(this)] {
        TProc* self = proc.Get();
        TBreakpoint* placing = owner.Get();
        if (!self || !placing || !placing->FClient)
            return;
        const auto source = Ref<ISrcBkPtClient>(dynamic_cast<ISrcBkPtClient*>(placing->FClient.Get()));
        if (!source)
            return;
        const std::string file = self->GdbSpelling(source->GetFn());
        const uint32_t line = source->GetLn();
        const bool known = self->FGdbSourceNames.contains(SourcePath(source->GetFn()));
        self->PostInsertion(placing, Format("-break-insert -f --source %s --line %d", mi::Quote(file), line),
                            [known, file, line](TBreakpoint& placed, const TReply& answer) {
                                if (placed.FVerified || !known)
                                    return std::string();
                                const std::string why = Trim(answer.Log);
                                return why.empty() ? Format("No line %d in file \"%s\".", line, file) : why;
                            });
    });
    bkpt = created;
    return Ok;
}

void TProc::PostInsertion(const Ref<TBreakpoint>& bkpt, const std::string& command,
                          std::function<std::string(TBreakpoint&, const TReply&)> refusal) {
    Post(command, [owner = TWeak<TBreakpoint>(bkpt.Get()), proc = TWeak<TProc>(this),
                   refusal = std::move(refusal)](std::optional<TReply> reply) {
        TProc* self = proc.Get();
        TBreakpoint* placed = owner.Get();
        if (!self)
            return;
        if (!placed) {
            // Let go of before gdb answered: it goes from gdb too.
            if (reply && reply->Done())
                if (const mi::TValue* description = Description(*reply))
                    if (const auto number = ParseNumber(description->Get("number"))) {
                        self->FDroppedBreakpoints.insert(static_cast<int>(*number));
                        self->Post(Format("-break-delete %d", *number), [](std::optional<TReply>) {});
                    }
            return;
        }
        self->Inserted(*placed, reply, [&](const TReply& answer) { return refusal(*placed, answer); });
    });
}

void TProc::Inserted(TBreakpoint& bkpt, const std::optional<TReply>& reply,
                     const std::function<std::string(const TReply&)>& refusal) {
    bkpt.FInserting = false;
    const Ref<TBreakpoint> keep = &bkpt;
    std::string refused;
    if (!reply)
        refused = Format("The debugger ended unexpectedly (%s)", FLink ? FLink->GoneReason() : "not started");
    else if (!reply->Done())
        refused = reply->Error();
    else if (const mi::TValue* description = Description(*reply)) {
        bkpt.Update(*description);
        refused = refusal ? refusal(*reply) : std::string();
    } else
        refused = "gdb did not describe the breakpoint";
    if (!refused.empty() || bkpt.FDeleted) {
        if (bkpt.FNumber && LinkAlive()) {
            FDroppedBreakpoints.insert(bkpt.FNumber);
            Post(Format("-break-delete %d", bkpt.FNumber), [](std::optional<TReply>) {});
        }
        bkpt.FNumber = 0;
        bkpt.FVerified = false;
        bkpt.FAddresses.clear();
        if (bkpt.FDeleted)
            return;
        bkpt.FEnabled = false;
        bkpt.FError = static_cast<uint32_t>(TKernelError::InvalidRequest);
        Fail(TKernelError::InvalidRequest, refused);
        if (bkpt.FClient)
            Guarded([&] { bkpt.FClient->OnVerified(false, true); });
        return;
    }
    FBreakpoints[bkpt.FNumber] = &bkpt;
    if (const auto wanted = std::exchange(bkpt.FWantEnabled, std::nullopt); wanted && *wanted != bkpt.FEnabled)
        bkpt.PostEnable(*wanted);
    if (bkpt.FVerified && bkpt.FClient)
        Guarded([&] { bkpt.FClient->OnVerified(bkpt.FEnabled, false); });
}

TResult TProc::NewAddressBreakpoint(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length, TAccessType access,
                                    Ref<IVornAddrBkPt>& bkpt) {
    auto created = New<TBreakpoint>(*this, std::move(client));
    const uint64_t at = GetFlatAddr(addr);
    TResult result;
    if (access == TAccessType::Execute) {
        created->FAtAddress = true;
        result = InsertBreakpoint(*created, "-break-insert " + mi::Quote("*" + Hex(at)));
    } else {
        if (length == 0 || length > 1024)
            return Fail(TKernelError::InvalidRequest, Format("A data breakpoint cannot watch %d bytes", length));
        created->FWatch = true;
        created->FAddresses = {GetNativeProcAddr(at)};
        const char* kind = access == TAccessType::Write ? "" : access == TAccessType::Read ? "-r " : "-a ";
        // Software watchpoints fire everywhere but slowly; the debug registers only where they really report.
        // Until the probe has answered, software ones: nothing waits for it.
        if (!FHardwareWatch)
            FHardwareWatch = HardwareWatchpointsFire();
        Send(Format("-gdb-set can-use-hw-watchpoints %d", FHardwareWatch.value_or(false) ? 1 : 0));
        // The cast is gdb's C; the frame's own language may read it otherwise.
        Send("-gdb-set language c");
        result = InsertBreakpoint(*created, Format("-break-watch %s%s", kind,
                                                   mi::Quote(Format("*(unsigned char (*)[%d]) %s", length, Hex(at)))));
        Send("-gdb-set language auto");
    }
    if (!IsOk(result))
        return result;
    bkpt = created;
    return Ok;
}

TResult TProc::PostAddressBreakpoint(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length,
                                     TAccessType access, Ref<IVornAddrBkPt>& bkpt) {
    if (!LinkAlive())
        return NewAddressBreakpoint(std::move(client), addr, length, access, bkpt);
    if (access != TAccessType::Execute && (length == 0 || length > 1024))
        return Fail(TKernelError::InvalidRequest, Format("A data breakpoint cannot watch %d bytes", length));
    auto created = New<TBreakpoint>(*this, std::move(client));
    created->FInserting = true;
    const uint64_t at = GetFlatAddr(addr);
    if (access == TAccessType::Execute) {
        created->FAtAddress = true;
        // gdb takes a breakpoint at memory that it cannot write, and fails the next run for it: the memory is read
        // first, and its answer comes before the breakpoint's.
        auto unreadable = std::make_shared<bool>(false);
        if (!FRunning)
            Post(Format("-data-read-memory-bytes %s 1", Hex(at)),
                 [unreadable](std::optional<TReply> reply) { *unreadable = reply && !reply->Done(); });
        PostInsertion(created, "-break-insert " + mi::Quote("*" + Hex(at)),
                      [unreadable, at](TBreakpoint& placed, const TReply&) {
                          return *unreadable ? Format("Cannot insert breakpoint %d. Cannot access memory at address %s",
                                                      placed.FNumber, Hex(at))
                                             : std::string();
                      });
    } else {
        created->FWatch = true;
        created->FAddresses = {GetNativeProcAddr(at)};
        const char* kind = access == TAccessType::Write ? "" : access == TAccessType::Read ? "-r " : "-a ";
        if (!FHardwareWatch)
            FHardwareWatch = HardwareWatchpointsFire();
        Post(Format("-gdb-set can-use-hw-watchpoints %d", FHardwareWatch.value_or(false) ? 1 : 0),
             [](std::optional<TReply>) {});
        // The cast is gdb's C; the frame's own language may read it otherwise.
        Post("-gdb-set language c", [](std::optional<TReply>) {});
        PostInsertion(created,
                      Format("-break-watch %s%s", kind, mi::Quote(Format("*(unsigned char (*)[%d]) %s", length, Hex(at)))),
                      [](TBreakpoint&, const TReply&) { return std::string(); });
        Post("-gdb-set language auto", [](std::optional<TReply>) {});
    }
    bkpt = created;
    return Ok;
}

TResult TProc::DeleteBreakpoint(const Ref<IVornBkPt>& bkpt) {
    if (FGone)
        return Ok;  // Its breakpoints went with the process.
    if (auto* own = dynamic_cast<TBreakpoint*>(bkpt.Get()); own && own->FInserting) {
        // It goes once gdb has answered for it.
        own->FDeleted = true;
        return Ok;
    }
    for (auto entry = FBreakpoints.begin(); entry != FBreakpoints.end(); ++entry)
        if (Ref<IVornBkPt>(entry->second) == bkpt) {
            const int number = entry->first;
            entry->second->FDeleted = true;
            FBreakpoints.erase(entry);
            // gdb takes commands in order: nothing sent after this meets the breakpoint, and nobody waits for it.
            if (!FGone && LinkAlive())
                Post(Format("-break-delete %d", number), [](std::optional<TReply>) {});
            return Ok;
        }
    return Fail(TKernelError::InvalidRequest, "There is no such breakpoint");
}

// Source lines and symbols

std::string TProc::SourceName(std::string_view gdbName) {
    std::string name = SourcePath(gdbName);
    if (!name.empty())
        FGdbSourceNames.try_emplace(name, gdbName);
    return name;
}

std::string TProc::GdbSpelling(std::string_view fileName) {
    const std::string name = SourcePath(fileName);
    auto found = FGdbSourceNames.find(name);
    if (found == FGdbSourceNames.end()) {
        for (const auto& unit : FUnits)
            unit->GetFileCount();  // reads the unit's file names
        found = FGdbSourceNames.find(name);
    }
    return found != FGdbSourceNames.end() ? found->second : std::string(fileName);
}

std::string TProc::SourceText(const std::string& fullName) {
    // A unit of a project that was never saved is nowhere on disk: the IDE still has its text.
    if (FSourceText)
        if (auto text = FSourceText(SourcePath(fullName)))
            return std::move(*text);
    return ReadFile(GdbSpelling(fullName));
}

const TSourceWords& TProc::SourceWords(const std::string& fullName) {
    auto [found, added] = FSourceWords.try_emplace(fullName);
    if (added)
        try {
            found->second = IndexSourceWords(SourceText(fullName));
        } catch (const Exception&) {
            // Without its source a name keeps the compiler's spelling.
        }
    return found->second;
}

std::string TProc::SpellingIn(const std::string& fullName, std::string_view name) {
    const TSourceWords& words = SourceWords(fullName);
    const auto found = words.Spellings.find(UpperCase(std::string(name)));
    return found == words.Spellings.end() ? std::string(name) : found->second;
}

std::string TProc::SpellingNear(const std::string& fullName, std::string_view name) {
    const std::string upper = UpperCase(std::string(name));
    if (!fullName.empty())
        if (const auto found = SourceWords(fullName).Spellings.find(upper);
            found != SourceWords(fullName).Spellings.end())
            return found->second;
    for (const auto& [file, words] : FSourceWords)
        if (const auto found = words.Spellings.find(upper); found != words.Spellings.end())
            return found->second;
    return std::string(name);
}

std::optional<std::string> TProc::ProgramName(const std::string& fullName) {
    const TSourceWords& words = SourceWords(fullName);
    return words.Program.empty() ? std::nullopt : std::optional(words.Program);
}

const TLineTable& TProc::LineTable(const std::string& fullName) {
    if (AsideElsewhere()) {
        // Not read meanwhile, and so not kept as empty.
        static const TLineTable none;
        return none;
    }
    if (const auto found = FLineTables.find(fullName); found != FLineTables.end())
        return found->second;
    TakeLineTable(fullName, Send("-symbol-list-lines " + mi::Quote(GdbSpelling(fullName))));
    return FLineTables[fullName];
}

void TProc::TakeLineTable(const std::string& fullName, const std::optional<TReply>& reply) {
    TLineTable& table = FLineTables[fullName];
    table.Entries.clear();
    if (reply && reply->Done())
        if (const mi::TValue* lines = reply->Result.Results.Find("lines"))
            for (const auto& [name, entry] : lines->Items()) {
                const auto pc = ParseNumber(entry.Get("pc"));
                const auto line = ParseNumber(entry.Get("line"));
                if (pc && line && *line)
                    table.Entries.push_back({*pc, static_cast<uint32_t>(*line)});
            }
    std::stable_sort(table.Entries.begin(), table.Entries.end(),
                     [](const auto& a, const auto& b) { return a.Pc < b.Pc; });
}

void TProc::TakeInstructionLine(uint64_t at, const TReply& reply) {
    const mi::TValue* lines = reply.Result.Results.Find("asm_insns");
    TInstructionLine known;
    if (lines && !lines->Items().empty() && lines->Items().front().first == "src_and_asm_line") {
        const mi::TValue& line = lines->Items().front().second;
        known = {line.Get("fullname"), static_cast<uint32_t>(ParseNumber(line.Get("line")).value_or(0))};
    }
    FInstructionLines.insert_or_assign(at, std::move(known));
}

TCodePos TProc::PosOf(std::string_view fullName, uint32_t line) {
    for (const auto& unit : FUnits)
        if (const uint32_t index = unit->IndexOfFullName(fullName))
            return {index, line, unit->GetId()};
    return {};
}

TResult TProc::FindSourceLine(const TProcAddr& addr, TProcAddr& lineStart, uint32_t& lineSize, TCodePos& pos) {
    pos = {};
    if (AsideElsewhere())
        return Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
    const uint64_t at = GetFlatAddr(addr);
    std::string gdbName;
    uint32_t lineNo = 0;
    if (auto found = FInstructionLines.find(at);
        found != FInstructionLines.end() ||
        (++FInstructionMisses > 1 && ReadInstructions(at, true) && FInstructionLines.contains(at))) {
        const TInstructionLine& known = found != FInstructionLines.end() ? found->second : FInstructionLines.at(at);
        if (known.FullName.empty())
            return Fail(TKernelError::StepFromNoSource, "There is no source line at this address");
        gdbName = known.FullName;
        lineNo = known.Line;
    } else {
        TResult result;
        const auto reply = Send(InstructionLineCommand(at), TKernelError::StepFromNoSource, &result);
        if (!reply)
            return result;
        TakeInstructionLine(at, *reply);
        const TInstructionLine& known = FInstructionLines.at(at);
        if (known.FullName.empty())
            return Fail(TKernelError::StepFromNoSource, "There is no source line at this address");
        gdbName = known.FullName;
        lineNo = known.Line;
    }
    const std::string fullName = SourceName(gdbName);
    const auto& entries = LineTable(fullName).Entries;
    // The line's code is the run of the table up to the address, to the next entry of another line.
    auto next = std::upper_bound(entries.begin(), entries.end(), at,
                                 [](uint64_t value, const auto& entry) { return value < entry.Pc; });
    if (next == entries.begin())
        return Fail(TKernelError::StepFromNoSource, "There is no source line at this address");
    auto start = std::prev(next);
    while (start != entries.begin() && std::prev(start)->Line == start->Line && std::prev(start)->Pc < start->Pc)
        --start;
    while (next != entries.end() && next->Line == start->Line)
        ++next;
    lineStart = GetNativeProcAddr(start->Pc);
    lineSize = next == entries.end() ? 1 : static_cast<uint32_t>(next->Pc - start->Pc);
    pos = PosOf(fullName, lineNo ? lineNo : start->Line);
    return Ok;
}

std::string TProc::FullNameOf(const TCodePos& pos) {
    TLinkUnit* unit = FindUnit(pos.SymtabNo);
    return unit ? unit->FullName(pos.FileIndex) : std::string();
}

TResult TProc::GetLineCodes(const TCodePos& pos, std::vector<TProcAddr>& starts) {
    starts.clear();
    const std::string fullName = FullNameOf(pos);
    if (fullName.empty())
        return Fail(TKernelError::InvalidRequest, "There is no such source file");
    const auto& entries = LineTable(fullName).Entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Line == pos.LineNo && (i == 0 || entries[i - 1].Line != pos.LineNo) &&
            (starts.empty() || GetFlatAddr(starts.back()) != entries[i].Pc))
            starts.push_back(GetNativeProcAddr(entries[i].Pc));
    return Ok;
}

TResult TProc::GetSourceLines(const TCodePos& pos, std::vector<uint32_t>& lines) {
    lines.clear();
    const std::string fullName = FullNameOf(pos);
    if (fullName.empty())
        return Fail(TKernelError::InvalidRequest, "There is no such source file");
    std::set<uint32_t> found;
    for (const auto& entry : LineTable(fullName).Entries)
        if (entry.Line >= pos.LineNo)
            found.insert(entry.Line);
    lines.assign(found.begin(), found.end());
    return Ok;
}

bool TProc::PrepareSourceLines(const TCodePos& pos, std::function<void()> ready) {
    const std::string fullName = FullNameOf(pos);
    if (fullName.empty() || FLineTables.contains(fullName) || !LinkAlive())
        return true;
    auto& waiters = FLineTableWaiters[fullName];
    waiters.push_back(std::move(ready));
    if (waiters.size() > 1)
        return false;
    // A table does not change while the program stands still or runs: what comes is kept whenever it comes.
    Post("-symbol-list-lines " + mi::Quote(GdbSpelling(fullName)),
         [owner = TWeak<TProc>(this), fullName](std::optional<TReply> reply) {
             TProc* proc = owner.Get();
             if (!proc)
                 return;
             if (reply)
                 proc->TakeLineTable(fullName, reply);
             const auto found = proc->FLineTableWaiters.find(fullName);
             if (found == proc->FLineTableWaiters.end())
                 return;
             const auto waiting = std::move(found->second);
             proc->FLineTableWaiters.erase(found);
             for (const auto& waiter : waiting)
                 if (waiter)
                     Guarded(waiter);
         });
    return false;
}

bool TProc::ReadInstructions(uint64_t at, bool lines) {
    // A range that runs into memory that cannot be read fails whole: the caller then asks for the one instruction.
    if (!LinkAlive() || AsideElsewhere())
        return false;
    const auto reply = Send(InstructionsCommand(at, lines));
    return reply && TakeInstructions(at, lines, *reply);
}

std::string TProc::InstructionsCommand(uint64_t at, bool lines) {
    return Format("-data-disassemble -s %s -e %s -- %d", Hex(at), Hex(at + InstructionSpan), lines ? 3 : 2);
}

bool TProc::TakeInstructions(uint64_t at, bool lines, const TReply& reply) {
    if (!reply.Done())
        return false;
    const mi::TValue* instructions = reply.Result.Results.Find("asm_insns");
    if (!instructions || instructions->Items().empty())
        return false;
    const auto take = [&](const mi::TValue& instruction, const TInstructionLine* line) {
        const auto address = ParseNumber(instruction.Get("address"));
        if (!address)
            return;
        FInstructions.try_emplace(*address, TInstruction{instruction});
        if (lines)
            FInstructionLines.try_emplace(*address, line ? *line : TInstructionLine{});
    };
    for (const auto& [kind, item] : instructions->Items())
        if (kind == "src_and_asm_line") {
            const TInstructionLine line{item.Get("fullname"),
                                        static_cast<uint32_t>(ParseNumber(item.Get("line")).value_or(0))};
            if (const mi::TValue* inner = item.Find("line_asm_insn"))
                for (const auto& [name, instruction] : inner->Items())
                    take(instruction, line.FullName.empty() ? nullptr : &line);
        } else
            take(item, nullptr);
    // The last instruction may reach beyond the range: it is asked for again from its own start.
    if (!FInstructions.empty()) {
        auto last = FInstructions.lower_bound(at + InstructionSpan);
        if (last != FInstructions.begin()) {
            --last;
            const uint64_t start = last->first;
            FInstructions.erase(last);
            FInstructionLines.erase(start);
        }
    }
    return FInstructions.contains(at);
}

bool TProc::CodeKnown(uint64_t at) {
    if (!FInstructions.contains(at))
        return false;
    const auto line = FInstructionLines.find(at);
    if (line == FInstructionLines.end())
        return false;
    return line->second.FullName.empty() || FLineTables.contains(SourceName(line->second.FullName));
}

bool TProc::PrepareCode(const TProcAddr& addr, std::function<void()> ready) {
    // Where nothing can be read now, the reading calls answer at once, as they do for code that is known.
    const uint64_t at = GetFlatAddr(addr);
    if (FRunning || !LinkAlive() || AsideElsewhere() || CodeKnown(at) || FCodeAbsent.contains(at))
        return true;
    FCodeWaiters.push_back(std::move(ready));
    // One range at a time: whoever asks meanwhile, at whatever address, hears when it has come.
    if (FCodeWaiters.size() > 1)
        return false;
    if (FCodeUnreadable.contains(at)) {
        ReadInstructionAlone(at);
        return false;
    }
    const auto still = [owner = TWeak<TProc>(this), serial = FStopSerial](const std::optional<TReply>& reply) {
        TProc* proc = owner.Get();
        return reply && proc && !proc->FGone && proc->FStopSerial == serial ? proc : nullptr;
    };
    const auto arrived = [owner = TWeak<TProc>(this)] {
        if (TProc* proc = owner.Get())
            for (auto& waiter : std::exchange(proc->FCodeWaiters, {}))
                if (waiter)
                    Guarded(waiter);
    };
    const auto known = FInstructions.contains(at) && FInstructionLines.contains(at);
    const auto readTables = [this, still, arrived, at] {
        // The line tables of the files that the range reaches, in one go: gdb answers them in this order.
        std::set<std::string> files;
        for (auto line = FInstructionLines.lower_bound(at);
             line != FInstructionLines.end() && line->first < at + InstructionSpan; ++line)
            if (!line->second.FullName.empty())
                if (std::string file = SourceName(line->second.FullName); !FLineTables.contains(file))
                    files.insert(std::move(file));
        if (files.empty())
            return arrived();
        for (auto file = files.begin(); file != files.end(); ++file)
            Post("-symbol-list-lines " + mi::Quote(GdbSpelling(*file)),
                 [still, arrived, name = *file, last = std::next(file) == files.end()](std::optional<TReply> reply) {
                     if (TProc* proc = still(reply))
                         proc->TakeLineTable(name, reply);
                     if (last)
                         arrived();
                 });
    };
    if (known) {
        readTables();
        return false;
    }
    Post(InstructionsCommand(at, true), [still, arrived, readTables, at](std::optional<TReply> reply) {
        TProc* proc = still(reply);
        if (!proc)
            return arrived();
        if (!proc->TakeInstructions(at, true, *reply) || !proc->FInstructionLines.contains(at)) {
            proc->FCodeUnreadable.insert(at);
            return arrived();
        }
        readTables();
    });
    return false;
}

void TProc::ReadInstructionAlone(uint64_t at) {
    // Where a range from the address could not be read, the instruction, its line and that line's table are asked
    // for alone, in one go; whoever waits hears once the last has come.
    const auto still = [owner = TWeak<TProc>(this), serial = FStopSerial](const std::optional<TReply>& reply) {
        TProc* proc = owner.Get();
        return reply && proc && !proc->FGone && proc->FStopSerial == serial ? proc : nullptr;
    };
    const auto arrived = [owner = TWeak<TProc>(this)] {
        if (TProc* proc = owner.Get())
            for (auto& waiter : std::exchange(proc->FCodeWaiters, {}))
                if (waiter)
                    Guarded(waiter);
    };
    Post(Format("-data-disassemble -s %s -e %s -- 2", Hex(at), Hex(at + 1)), [still, at](std::optional<TReply> reply) {
        TProc* proc = still(reply);
        if (!proc)
            return;
        const mi::TValue* instructions = reply->Done() ? reply->Result.Results.Find("asm_insns") : nullptr;
        if (instructions && !instructions->Items().empty())
            proc->FInstructions[at] = {instructions->Items().front().second};
        else
            proc->FCodeAbsent.insert(at);
    });
    Post(InstructionLineCommand(at), [still, arrived, at](std::optional<TReply> reply) {
        TProc* proc = still(reply);
        if (!proc)
            return arrived();
        proc->TakeInstructionLine(at, *reply);
        const std::string& fullName = proc->FInstructionLines.at(at).FullName;
        const std::string file = fullName.empty() ? std::string() : proc->SourceName(fullName);
        if (file.empty() || proc->FLineTables.contains(file))
            return arrived();
        proc->Post("-symbol-list-lines " + mi::Quote(proc->GdbSpelling(file)),
                   [still, arrived, file](std::optional<TReply> table) {
                       if (TProc* again = still(table))
                           again->TakeLineTable(file, table);
                       arrived();
                   });
    });
}

TResult TProc::FirstInstruction(uint64_t at, uint64_t span, int mode, TKernelError failure, mi::TValue& first) {
    if (AsideElsewhere())
        return Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
    if (FCodeAbsent.contains(at))
        return Fail(failure, Format("There is no code at %s", AddrToString(GetNativeProcAddr(at))));
    if (mode == 0 || mode == 2) {
        if (const auto found = FInstructions.find(at); found != FInstructions.end()) {
            first = found->second.Description;
            return Ok;
        }
        if (++FInstructionMisses > 1 && ReadInstructions(at, false)) {
            first = FInstructions.at(at).Description;
            return Ok;
        }
    }
    TResult result;
    const auto reply =
        Send(Format("-data-disassemble -s %s -e %s -- %d", Hex(at), Hex(at + span), mode), failure, &result);
    if (!reply)
        return result;
    const mi::TValue* instructions = reply->Result.Results.Find("asm_insns");
    if (!instructions || instructions->Items().empty())
        return Fail(failure, Format("There is no code at %s", AddrToString(GetNativeProcAddr(at))));
    first = instructions->Items().front().second;
    return Ok;
}

TResult TProc::GetSymbol(const TProcAddr& addr, std::string& name, TSymbolKind& kind) {
    mi::TValue first;
    kind = TSymbolKind::None;
    name.clear();
    if (!IsOk(FirstInstruction(GetFlatAddr(addr), 1, 0, TKernelError::InvalidRequest, first)) ||
        first.Get("func-name").empty())
        return Ok;  // An address outside every routine has no name.
    const uint64_t offset = ParseNumber(first.Get("offset")).value_or(0);
    name = offset ? Format("%s+%d", first.Get("func-name"), offset) : first.Get("func-name");
    kind = offset ? TSymbolKind::WithOffset : TSymbolKind::Exact;
    return Ok;
}

TResult TProc::GetProcAddress(const TProcAddr& addr, TProcAddr& start) {
    const uint64_t at = GetFlatAddr(addr);
    mi::TValue first;
    if (const TResult result = FirstInstruction(at, 1, 0, TKernelError::InvalidRequest, first); !IsOk(result))
        return result;
    if (first.Get("func-name").empty())
        return Fail(TKernelError::InvalidRequest, "No routine holds this address");
    start = GetNativeProcAddr(at - ParseNumber(first.Get("offset")).value_or(0));
    return Ok;
}

TResult TProc::GetNativeAddress(const TProcAddr& addr, TProcAddr& native) {
    if (addr.Form != TAddrForm::Flat)
        return Fail(TKernelError::InvalidRequest, "No native code is available");
    native = addr;
    return Ok;
}

TResult TProc::Disassemble(const TProcAddr& addr, std::string& text, uint32_t& size) {
    mi::TValue first;
    // The longest instruction has 15 bytes.
    if (const TResult result = FirstInstruction(GetFlatAddr(addr), 15, 2, TKernelError::MemoryAccess, first);
        !IsOk(result))
        return result;
    text = first.Get("inst");
    const std::string opcodes = first.Get("opcodes");
    size = static_cast<uint32_t>(std::count(opcodes.begin(), opcodes.end(), ' ') + (opcodes.empty() ? 0 : 1));
    if (!size)
        size = 1;
    return Ok;
}

}  // namespace vorn::gdb
