#include <algorithm>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/HardwareProbe.h"

// Breakpoints: placing, switching and deleting them in gdb, waited for or posted.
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

/// The places of a breakpoint as gdb describes them: its locations, or the description itself where gdb lists none.
std::vector<const mi::TValue*> Places(const mi::TValue& description) {
    std::vector<const mi::TValue*> places;
    if (const mi::TValue* locations = description.Find("locations"))
        for (const auto& [name, location] : locations->Items())
            places.push_back(&location);
    else
        places.push_back(&description);
    return places;
}

/// Why a source breakpoint that gdb answered for cannot stand: a line of a file that the program has, where gdb found
/// no code or placed it at another line, the next one with code. Such a breakpoint would stop where the user set none.
/// The file is told as the user named it, `shown`, not as gdb spells it, `file`, which may carry "//" or "..".
std::string SourceRefusal(TBreakpoint& placed, const TReply& reply, bool known, const std::string& file,
                          const std::string& shown, uint32_t line) {
    if (!known)
        return {};
    if (placed.GetVerified()) {
        const mi::TValue* description = Description(reply);
        std::vector<uint32_t> lines;
        if (description)
            for (const mi::TValue* place : Places(*description))
                lines.push_back(static_cast<uint32_t>(ParseNumber(place->Get("line")).value_or(0)));
        if (std::ranges::none_of(lines, [&](uint32_t at) { return at != 0 && at != line; }))
            return {};
        return Format("No code at line %d in file \"%s\".", line, shown);
    }
    const std::string why = ReplaceStr(Trim(reply.Log), Format("\"%s\"", file), Format("\"%s\"", shown));
    return why.empty() ? Format("No line %d in file \"%s\".", line, shown) : why;
}

}  // namespace

void TBreakpoint::Update(const mi::TValue& description) {
    FNumber = static_cast<int>(ParseNumber(description.Get("number")).value_or(FNumber));
    // Switched on or off and not answered yet, it is as the user asked: a hit that gdb tells meanwhile says what it
    // was before.
    if (const std::string enabled = description.Get("enabled"); !enabled.empty() && !FSwitching)
        FEnabled = enabled == "y";
    if (FWatch) {
        FVerified = true;
        return;
    }
    FAddresses.clear();
    if (description.Get("addr") == "<PENDING>") {
        FVerified = false;
        return;
    }
    for (const mi::TValue* place : Places(description))
        if (const auto at = ParseNumber(place->Get("addr")))
            FAddresses.push_back(GetNativeProcAddr(*at));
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
        if (const std::string refusal = FProc.Breakpoints().PlacementRefusal(*this); !refusal.empty())
            return FProc.Fail(TKernelError::InvalidRequest, refusal);
    }
    // What was posted before is overtaken: the answers here tell what gdb did last.
    ++FSwitchings;
    FSwitching = false;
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
    // Asked again before gdb has answered, the switching goes at once, after the one before, so that what is asked
    // next, such as a run, finds the breakpoint as the user left it.
    if (enabled == FEnabled)
        return Ok;
    FSwitching = true;
    FEnabled = enabled;
    // The breakpoint while this switching is its last: the answers to one that a later one overtook tell nothing.
    const auto current = [self = TWeak<TBreakpoint>(this), switching = ++FSwitchings]() -> TBreakpoint* {
        TBreakpoint* bkpt = self.Get();
        return bkpt && bkpt->FSwitchings == switching ? bkpt : nullptr;
    };
    // Where gdb answers for the breakpoint.
    const auto settle = [current](std::string refused) {
        TBreakpoint* bkpt = current();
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
    };
    const auto send = [current, enabled, settle] {
        TBreakpoint* bkpt = current();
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
        proc.Post(Format("-break-info %d", number), [current, enabled, settle, log,
                                                     number](std::optional<TReply> table) {
            TBreakpoint* bkpt = current();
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
    // The memory is read first, and the switching on goes with the reads, so that what is asked next finds it on.
    // Where the memory cannot be written, it goes off again at once; gdb would fail a run for it, but took the run as
    // running, and the program would never be reported again: a run or step asked meanwhile waits for the reads.
    auto unreadable = std::make_shared<std::string>();
    const bool held = FProc.HoldRuns();
    for (size_t index = 0; index < FAddresses.size(); ++index) {
        const std::string at = Hex(GetFlatAddr(FAddresses[index]));
        const bool last = index + 1 == FAddresses.size();
        FProc.Post(Format("-data-read-memory-bytes %s 1", at),
                   [current, unreadable, at, last, held, proc = TWeak<TProc>(&FProc)](std::optional<TReply> reply) {
                       // What was held goes once the breakpoint has gone off again, where it does.
                       const TFinally release([&] {
                           if (last && held && proc.Get())
                               proc.Get()->ReleaseRuns();
                       });
                       TBreakpoint* bkpt = current();
                       if (!bkpt)
                           return;
                       if (reply && !reply->Done() && unreadable->empty())
                           *unreadable = Format("Cannot insert breakpoint %d. Cannot access memory at address %s",
                                                bkpt->FNumber, at);
                       if (!last || unreadable->empty() || bkpt->FDeleted)
                           return;
                       // Overtakes the switching on, whose answers then tell nothing, and goes before a run held for
                       // it.
                       bkpt->FProc.PostAhead([bkpt] { bkpt->PostEnable(false); });
                       bkpt->FProc.Fail(TKernelError::InvalidRequest, *unreadable);
                       if (bkpt->FClient)
                           Guarded([&] { bkpt->FClient->OnVerified(false, true); });
                   });
    }
    send();
    return Ok;
}

TResult TBreakpoint::GetAddresses(std::vector<TProcAddr>& addrs) {
    addrs = FAddresses;
    return Ok;
}

std::string TBreakpointTable::PlacementRefusal(const TBreakpoint& bkpt) {
    // gdb places breakpoints when the program resumes; one at memory that it cannot write then fails the resume.
    if (!bkpt.FAtAddress || FProc.FRunning)
        return {};
    for (const TProcAddr& addr : bkpt.FAddresses) {
        const std::string at = Hex(GetFlatAddr(addr));
        const auto reply = FProc.FLink->Command(Format("-data-read-memory-bytes %s 1", at));
        if (reply && !reply->Done())
            return Format("Cannot insert breakpoint %d. Cannot access memory at address %s", bkpt.FNumber, at);
    }
    return {};
}

TResult TBreakpointTable::Insert(TBreakpoint& bkpt, const std::string& command,
                                 const std::function<std::string(const TReply&)>& refusal) {
    TResult result;
    const auto reply = FProc.Send(command, TKernelError::InvalidRequest, &result);
    if (!reply)
        return result;
    const mi::TValue* description = Description(*reply);
    if (!description)
        return FProc.Fail(TKernelError::InvalidRequest, "gdb did not describe the breakpoint");
    bkpt.Update(*description);
    // gdb takes some breakpoints that it can never place, and says so only in its log.
    std::string refused = refusal ? refusal(*reply) : std::string();
    if (refused.empty())
        refused = PlacementRefusal(bkpt);
    if (!refused.empty()) {
        FProc.Send(Format("-break-delete %d", bkpt.FNumber));
        return FProc.Fail(TKernelError::InvalidRequest, refused);
    }
    FBreakpoints[bkpt.FNumber] = &bkpt;
    if (bkpt.FVerified)
        FProc.Later([weak = TWeak<TBreakpoint>(&bkpt)] {
            if (auto alive = weak.Lock(); alive && alive->FClient)
                alive->FClient->OnVerified(alive->FEnabled, false);
        });
    return Ok;
}

TResult TBreakpointTable::NewSource(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) {
    if (!client)
        return FProc.Fail(TKernelError::InvalidRequest, "A breakpoint needs its callbacks");
    const std::string shown = client->GetFn();
    const std::string file = FProc.FSources.GdbSpelling(shown);
    const uint32_t line = client->GetLn();
    auto created = New<TBreakpoint>(FProc, client);
    // A file that the program does not have may come with a library later; a line of one that it has, never.
    const bool known = FProc.FSources.GdbNamed(shown);
    const TResult result =
        Insert(*created, Format("-break-insert -f --source %s --line %d", mi::Quote(file), line),
               [&](const TReply& reply) { return SourceRefusal(*created, reply, known, file, shown, line); });
    if (!IsOk(result))
        return result;
    bkpt = created;
    return Ok;
}

TResult TBreakpointTable::PostSource(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) {
    if (!client)
        return FProc.Fail(TKernelError::InvalidRequest, "A breakpoint needs its callbacks");
    if (!FProc.LinkAlive())
        return NewSource(std::move(client), bkpt);
    auto created = New<TBreakpoint>(FProc, client);
    created->FInserting = true;
    FPlacing.emplace_back(created.Get());
    // gdb may take a while over the first breakpoint in a file, reading its debug information: nobody waits. While an
    // evaluation goes on aside, the file's spelling too is asked for once it is over.
    FProc.WorkAside().After([owner = TWeak<TBreakpoint>(created.Get()), proc = TWeak<TProc>(&FProc)] {
        TProc* self = proc.Get();
        TBreakpoint* placing = owner.Get();
        if (!self || !placing || !placing->FClient)
            return;
        const auto source = Ref<ISrcBkPtClient>(dynamic_cast<ISrcBkPtClient*>(placing->FClient.Get()));
        if (!source)
            return;
        const std::string shown = source->GetFn();
        const std::string file = self->Sources().GdbSpelling(shown);
        const uint32_t line = source->GetLn();
        const bool known = self->FSources.GdbNamed(shown);
        self->FBreakpointTable.PostInsertion(placing,
                                             Format("-break-insert -f --source %s --line %d", mi::Quote(file), line),
                                             [known, file, shown, line](TBreakpoint& placed, const TReply& answer) {
                                                 return SourceRefusal(placed, answer, known, file, shown, line);
                                             });
    });
    bkpt = created;
    return Ok;
}

void TBreakpointTable::PostInsertion(const Ref<TBreakpoint>& bkpt, const std::string& command,
                                     std::function<std::string(TBreakpoint&, const TReply&)> refusal) {
    ++FInsertionsPosted;
    FProc.Post(command, [owner = TWeak<TBreakpoint>(bkpt.Get()), proc = TWeak<TProc>(&FProc),
                         refusal = std::move(refusal)](std::optional<TReply> reply) {
        TProc* self = proc.Get();
        TBreakpoint* placed = owner.Get();
        if (!self)
            return;
        --self->FBreakpointTable.FInsertionsPosted;
        if (!placed) {
            // Let go of before gdb answered: it goes from gdb too.
            if (reply && reply->Done())
                if (const mi::TValue* description = Description(*reply))
                    if (const auto number = ParseNumber(description->Get("number")))
                        self->FBreakpointTable.DeleteDropped(static_cast<int>(*number));
            return;
        }
        self->FBreakpointTable.Inserted(*placed, reply, [&](const TReply& answer) { return refusal(*placed, answer); });
    });
}

void TBreakpointTable::Inserted(TBreakpoint& bkpt, const std::optional<TReply>& reply,
                                const std::function<std::string(const TReply&)>& refusal) {
    bkpt.FInserting = false;
    const Ref<TBreakpoint> keep = &bkpt;
    std::string refused;
    if (!reply)
        refused = FProc.GoneText();
    else if (!reply->Done())
        refused = reply->Error();
    else if (const mi::TValue* description = Description(*reply)) {
        bkpt.Update(*description);
        refused = refusal ? refusal(*reply) : std::string();
    } else
        refused = "gdb did not describe the breakpoint";
    if (!refused.empty() || bkpt.FDeleted) {
        if (bkpt.FNumber && FProc.LinkAlive())
            DeleteDropped(bkpt.FNumber);
        bkpt.FNumber = 0;
        bkpt.FVerified = false;
        bkpt.FAddresses.clear();
        if (bkpt.FDeleted)
            return;
        bkpt.FEnabled = false;
        bkpt.FError = static_cast<uint32_t>(TKernelError::InvalidRequest);
        FProc.Fail(TKernelError::InvalidRequest, refused);
        if (bkpt.FClient)
            Guarded([&] { bkpt.FClient->OnVerified(false, true); });
        return;
    }
    FBreakpoints[bkpt.FNumber] = &bkpt;
    if (const auto wanted = std::exchange(bkpt.FWantEnabled, std::nullopt); wanted && *wanted != bkpt.FEnabled)
        bkpt.PostEnable(*wanted);
    // gdb's answer ends the placing, also where it keeps the breakpoint pending for a file that the program does not
    // have yet: the engine shows then that it does not hold, and hears again should a library bring its code.
    if (bkpt.FClient)
        Guarded([&] { bkpt.FClient->OnVerified(bkpt.FEnabled, false); });
}

TResult TBreakpointTable::NewAddress(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length,
                                     TAccessType access, Ref<IVornAddrBkPt>& bkpt) {
    auto created = New<TBreakpoint>(FProc, std::move(client));
    const uint64_t at = GetFlatAddr(addr);
    TResult result;
    if (access == TAccessType::Execute) {
        created->FAtAddress = true;
        result = Insert(*created, "-break-insert " + mi::Quote("*" + Hex(at)));
    } else {
        if (length == 0 || length > 1024)
            return FProc.Fail(TKernelError::InvalidRequest, Format("A data breakpoint cannot watch %d bytes", length));
        created->FWatch = true;
        created->FAddresses = {GetNativeProcAddr(at)};
        const char* kind = access == TAccessType::Write ? "" : access == TAccessType::Read ? "-r " : "-a ";
        // Software watchpoints fire everywhere but slowly; the debug registers only where they really report.
        // Until the probe has answered, software ones: nothing waits for it.
        if (!FProc.FHardwareWatch)
            FProc.FHardwareWatch = HardwareWatchpointsFire();
        FProc.Send(Format("-gdb-set can-use-hw-watchpoints %d", FProc.FHardwareWatch.value_or(false) ? 1 : 0));
        // The cast is gdb's C; the frame's own language may read it otherwise.
        FProc.Send("-gdb-set language c");
        result = Insert(*created, Format("-break-watch %s%s", kind,
                                         mi::Quote(Format("*(unsigned char (*)[%d]) %s", length, Hex(at)))));
        FProc.Send("-gdb-set language auto");
    }
    if (!IsOk(result))
        return result;
    bkpt = created;
    return Ok;
}

TResult TBreakpointTable::PostAddress(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length,
                                      TAccessType access, Ref<IVornAddrBkPt>& bkpt) {
    if (!FProc.LinkAlive())
        return NewAddress(std::move(client), addr, length, access, bkpt);
    if (access != TAccessType::Execute && (length == 0 || length > 1024))
        return FProc.Fail(TKernelError::InvalidRequest, Format("A data breakpoint cannot watch %d bytes", length));
    auto created = New<TBreakpoint>(FProc, std::move(client));
    created->FInserting = true;
    FPlacing.emplace_back(created.Get());
    const uint64_t at = GetFlatAddr(addr);
    if (access == TAccessType::Execute) {
        created->FAtAddress = true;
        // gdb takes a breakpoint at memory that it cannot write, and fails the next run for it: the memory is read
        // first, and its answer comes before the breakpoint's.
        auto unreadable = std::make_shared<bool>(false);
        if (!FProc.FRunning)
            FProc.Post(Format("-data-read-memory-bytes %s 1", Hex(at)),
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
        if (!FProc.FHardwareWatch)
            FProc.FHardwareWatch = HardwareWatchpointsFire();
        FProc.Post(Format("-gdb-set can-use-hw-watchpoints %d", FProc.FHardwareWatch.value_or(false) ? 1 : 0),
                   [](std::optional<TReply>) {});
        // The cast is gdb's C; the frame's own language may read it otherwise.
        FProc.Post("-gdb-set language c", [](std::optional<TReply>) {});
        PostInsertion(
            created,
            Format("-break-watch %s%s", kind, mi::Quote(Format("*(unsigned char (*)[%d]) %s", length, Hex(at)))),
            [](TBreakpoint&, const TReply&) { return std::string(); });
        FProc.Post("-gdb-set language auto", [](std::optional<TReply>) {});
    }
    bkpt = created;
    return Ok;
}

TResult TBreakpointTable::Delete(const Ref<IVornBkPt>& bkpt) {
    if (FProc.FGone)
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
            // gdb takes commands in order: nothing sent after this meets the breakpoint, and nobody waits for it. What
            // went before, such as a run, may meet it until the deletion reaches gdb: that hit goes on as the
            // program went.
            if (!FProc.FGone && FProc.LinkAlive())
                DeleteDropped(number);
            return Ok;
        }
    return FProc.Fail(TKernelError::InvalidRequest, "There is no such breakpoint");
}

TBreakpoint* TBreakpointTable::Find(int number) {
    const auto found = FBreakpoints.find(number);
    return found == FBreakpoints.end() ? nullptr : found->second.Get();
}

bool TBreakpointTable::LetGo(int number) const {
    const auto found = FBreakpoints.find(number);
    return found == FBreakpoints.end() ? Dropped(number) : !found->second->FEnabled;
}

void TBreakpointTable::DeleteDropped(int number) {
    FDropped[number] = TDeletion::Asked;
    // gdb tells no hit of it after its answer, and what it told before the answer is read in the same turn of the
    // events, after the answers: then, once the program runs, or has run since the answer came in that turn, none of
    // those hits waits to be told any more.
    const auto answered = [proc = TWeak<TProc>(&FProc), number](uint64_t stopsAtAnswer) {
        TProc* self = proc.Get();
        if (!self)
            return;
        auto& dropped = self->FBreakpointTable.FDropped;
        const auto entry = dropped.find(number);
        if (entry == dropped.end() || entry->second != TDeletion::Answered)
            return;
        if (self->FRunning || self->FStopSerial != stopsAtAnswer)
            dropped.erase(entry);
    };
    FProc.Post(Format("-break-delete %d", number),
               [proc = TWeak<TProc>(&FProc), number, answered](std::optional<TReply>) {
                   TProc* self = proc.Get();
                   if (!self)
                       return;
                   const auto entry = self->FBreakpointTable.FDropped.find(number);
                   if (entry == self->FBreakpointTable.FDropped.end())
                       return;
                   // Answered while the program runs, as when the deletion went after a run: gdb may have met the
                   // breakpoint before it took the deletion, and the stop that tells it may come after the answer,
                   // or be read after the run's report, which comes before the answer from gdb: it is known by its
                   // number until that stop has been read and the program runs on.
                   if (self->FRunning) {
                       entry->second = TDeletion::AnsweredRunning;
                       return;
                   }
                   // Answered, it can no more cut a step short: a stop read in this turn asks no depth for it. Its hits
                   // told before the answer are still known by its number until the turn's end, or until the program
                   // runs on.
                   entry->second = TDeletion::Answered;
                   self->Later([answered, stops = self->FStopSerial] { answered(stops); });
               });
}

void TBreakpointTable::RunsOn() {
    std::erase_if(FDropped, [](const auto& entry) { return entry.second == TDeletion::Answered; });
}

void TBreakpointTable::Stopped() {
    for (auto& [number, deletion] : FDropped)
        if (deletion == TDeletion::AnsweredRunning)
            deletion = TDeletion::Answered;
}

bool TBreakpointTable::AnyMayHit() {
    std::erase_if(FPlacing, [](const TWeak<TBreakpoint>& each) {
        const TBreakpoint* bkpt = each.Get();
        return !bkpt || !bkpt->FInserting;
    });
    return !FBreakpoints.empty() || !FPlacing.empty() || FInsertionsPosted > 0 ||
           std::ranges::any_of(FDropped, [](const auto& entry) { return entry.second != TDeletion::Answered; });
}

TBreakpoint* TBreakpointTable::PlacedAt(const TProcAddr& addr) {
    for (const auto& [number, bkpt] : FBreakpoints)
        if (bkpt->FEnabled && !bkpt->FWatch && !bkpt->FDeleted &&
            std::ranges::any_of(bkpt->FAddresses, [&](const TProcAddr& at) { return SameAddr(at, addr); }))
            return bkpt.Get();
    return nullptr;
}

bool TBreakpointTable::HandleHit(TThread& thread, TBreakpoint& bkpt, const TProcAddr& addr, uint32_t& flags) {
    thread.FStopFlags = flags = stop::Breakpoint;
    const Ref<TBreakpoint> keep = &bkpt;
    const TBkptAction action =
        bkpt.FClient ? bkpt.FClient->WhenOccurs(addr, Ref<IVornThread>(&thread)) : TBkptAction::Stop;
    if (action == TBkptAction::Stop || FProc.FGone)
        return true;
    bool stepEnds = false;
    FProc.GoOnFromHit(stepEnds);
    if (stepEnds)
        flags = stop::Stepped;
    return stepEnds;
}

void TBreakpointTable::Drop() {
    for (const auto& [number, breakpoint] : FBreakpoints)
        breakpoint->FClient = nullptr;
    FBreakpoints.clear();
    FDropped.clear();
}

}  // namespace vorn::gdb
