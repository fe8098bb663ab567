/*
 * Finds out once per process whether a hardware watchpoint really fires, by trying one. The first
 * call of HardwareWatchpointsFire starts a worker thread, which writes a tiny ELF program to disk,
 * runs it under gdb to a breakpoint at its entry, watches the word it is about to write and lets
 * it go on. The thread leaves its verdict in a static atomic, which callers read without waiting
 * for the probe.
 */
#include "debug-kernel/HardwareProbe.h"

#include <elf.h>
#include <sys/stat.h>
#include <cstring>
#include <mutex>

#include "base/Files.h"
#include "base/Format.h"
#include "debug-kernel/GdbLink.h"

namespace vorn {
namespace {

constexpr uint64_t LoadAddress = 0x400000;
constexpr uint64_t CodeOffset = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
// mov dword [rip+9], 1; mov eax, 60; xor edi, edi; syscall; then the word that the first instruction writes.
constexpr uint8_t Code[] = {0xC7, 0x05, 0x09, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xB8, 0x3C,
                            0x00, 0x00, 0x00, 0x31, 0xFF, 0x0F, 0x05, 0x00, 0x00, 0x00, 0x00};
// The last four bytes of Code: 64 + 56 + 23 - 4 = 139, so the word lies at 0x40008B. The first
// instruction is 10 bytes long and reaches it as 10 + 9 = 19 from the start of Code, so a change
// to the code must keep both in step.
constexpr uint64_t WatchedOffset = CodeOffset + sizeof(Code) - 4;

/// The probe program: an x86-64 ELF file that writes one word and exits.
std::string ProbeProgram() {
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_entry = LoadAddress + CodeOffset;
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 1;
    Elf64_Phdr program{};
    program.p_type = PT_LOAD;
    // The watched word shares this segment with the code; without PF_W the first instruction would
    // fault instead of writing it.
    program.p_flags = PF_R | PF_W | PF_X;
    program.p_vaddr = program.p_paddr = LoadAddress;
    program.p_filesz = program.p_memsz = CodeOffset + sizeof(Code);
    program.p_align = 0x1000;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(&program), sizeof program);
    bytes.append(reinterpret_cast<const char*>(Code), sizeof Code);
    return bytes;
}

/// Waits for the next stop and answers its reason; empty when gdb said nothing in time.
std::string NextStop(TGdbLink& gdb, TSignal& pending) {
    // At most 50 waits of 100 ms, about five seconds. A signal that Reset wipes out costs one such
    // wait, as the next round takes the events again.
    for (int round = 0; round < 50; ++round) {
        for (const auto& record : gdb.TakeEvents())
            if (record.Kind == mi::TRecordKind::Exec && record.Class == "stopped")
                return record.Results.Get("reason", "none");
        pending.Reset();
        if (!gdb.Alive())
            return {};
        pending.Wait(TMilliseconds(100));
    }
    return {};
}

bool Probe() {
    const std::string program = PrivateTempDirectory() + "/watchpoint-probe";
    WriteFile(program, ProbeProgram());
    chmod(program.c_str(), 0700);
    // Declared before gdb, so that it outlives the callback that refers to it.
    TSignal pending;
    TGdbLink gdb([&pending] { pending.Set(); });
    for (const char* command :
         {"-gdb-set mi-async on", "-gdb-set startup-with-shell off", "-gdb-set can-use-hw-watchpoints 1"})
        gdb.Command(command);
    const auto file = gdb.Command("-file-exec-and-symbols " + mi::QuoteWord(program));
    const auto entry = gdb.Command(Format("-break-insert *0x%x", LoadAddress + CodeOffset));
    const auto run = gdb.Command("-exec-run");
    if (!file || !file->Done() || !entry || !entry->Done() || !run || !run->Done())
        return false;
    if (NextStop(gdb, pending) != "breakpoint-hit")
        return false;
    // Set while the program stands at its entry, before the word goes from 0 to 1: gdb reports a
    // watchpoint when the value changes.
    const auto watch =
        gdb.Command(Format("-break-watch %s", mi::Quote(Format("*(int *) 0x%x", LoadAddress + WatchedOffset))));
    if (!watch || !watch->Done() || !gdb.Command("-exec-continue"))
        return false;
    const bool fired = NextStop(gdb, pending) == "watchpoint-trigger";
    gdb.Command("-interpreter-exec console kill");
    return fired;
}

}  // namespace

std::optional<bool> HardwareWatchpointsFire() {
    // 0 not known yet, 1 the registers do not fire, 2 they do.
    static std::atomic<int> answer = 0;
    static std::once_flag started;
    std::call_once(started, [] {
        // Never destroyed: a probe still running when the IDE ends holds nothing up.
        static auto* probe = new TWorkerThread("watchpoint probe", [](TWorkerThread&) {
            bool fires = false;
            // A probe that throws counts as "does not fire"; an answer left at 0 would keep
            // callers at nullopt for good.
            try {
                fires = Probe();
            } catch (...) {
            }
            answer = fires ? 2 : 1;
        });
        (void)probe;
    });
    if (const int known = answer; known != 0)
        return known == 2;
    return std::nullopt;
}

}  // namespace vorn
