/*
 * Turns plug-in addresses into the kernel's and hands reads and writes to the kernel's process,
 * reporting the outcome by exception, by an empty answer or by callback. Calls with plug-in
 * addresses sort out managed processes before they ask for memory; GetBytes and SetBytes pass
 * straight through.
 */
#include "drossel/engine/ProcessMemory.h"

#include "base/Errors.h"
#include "drossel/engine/DebugKernel.h"

namespace drossel {

std::string TProcessMemory::Read(TOTAAddress address, size_t count) {
    if (FHost.ProcType() == vorn::TProcessType::Win32Managed)
        return {};
    std::string bytes(count, '\0');
    uint32_t done = 0;
    vorn::CheckRetVal(FHost.VornProcess().ReadMemory(vorn::GetNativeProcAddr(address), static_cast<uint32_t>(count),
                                                     reinterpret_cast<uint8_t*>(bytes.data()), done));
    // The kernel may deliver less than asked: with count 16 and done 10, ten bytes are returned.
    // The minimum keeps the answer from ever growing past count.
    bytes.resize(std::min<size_t>(done, count));
    return bytes;
}

std::optional<std::string> TProcessMemory::Readable(TOTAAddress address, size_t count) {
    // KernelProcess and KnownProcType stand in for VornProcess and ProcType here, because those
    // two may throw.
    vorn::IVornProc* process = FHost.KernelProcess();
    if (!process || count == 0 || FHost.KnownProcType(*process) == vorn::TProcessType::Win32Managed)
        return std::nullopt;
    std::string bytes(count, '\0');
    uint32_t done = 0;
    // A failure and a success with no bytes both end as nullopt, so a string that is returned
    // holds at least one byte.
    if (!vorn::IsOk(process->ReadMemory(vorn::GetNativeProcAddr(address), static_cast<uint32_t>(count),
                                        reinterpret_cast<uint8_t*>(bytes.data()), done)) ||
        done == 0)
        return std::nullopt;
    bytes.resize(std::min<size_t>(done, count));
    return bytes;
}

bool TProcessMemory::Ready(TOTAAddress address, size_t count, std::function<void()> ready) {
    // Read answers a managed process with an empty string without asking the kernel, so there is
    // nothing to wait for.
    if (FHost.ProcType() == vorn::TProcessType::Win32Managed)
        return true;
    try {
        // The callback can come after the process has gone, so it holds the owner weakly and calls
        // ready only while the owner lives.
        return FHost.VornProcess().PrepareMemory(vorn::GetNativeProcAddr(address), static_cast<uint32_t>(count),
                                                 [self = TWeak<TObject>(FHost.Owner), ready = std::move(ready)] {
                                                     if (self.Get() && ready)
                                                         ready();
                                                 });
    } catch (const Exception&) {
        // No ready call can be counted on after a failure, so the caller is told to go ahead; Read
        // then meets the failure itself if it persists.
        return true;
    }
}

void TProcessMemory::ReadLater(TOTAAddress address, size_t count, std::function<void(std::vector<uint8_t>)> done) {
    vorn::IVornProc* process = FHost.KernelProcess();
    // Here done runs before ReadLater returns, so the caller must be prepared for its answer by
    // the time it calls.
    if (!process || count == 0 || FHost.ProcType() == vorn::TProcessType::Win32Managed)
        return done({});
    process->ReadMemoryLater(vorn::GetNativeProcAddr(address), static_cast<uint32_t>(count), std::move(done));
}

size_t TProcessMemory::Write(TOTAAddress address, std::string_view bytes) {
    if (FHost.ProcType() == vorn::TProcessType::Win32Managed)
        return 0;
    uint32_t done = 0;
    vorn::CheckRetVal(FHost.VornProcess().WriteMemory(vorn::GetNativeProcAddr(address),
                                                      static_cast<uint32_t>(bytes.size()),
                                                      reinterpret_cast<const uint8_t*>(bytes.data()), done));
    return done;
}

void TProcessMemory::PostWrite(TOTAAddress address, std::vector<uint8_t> bytes,
                               std::function<void(size_t, const std::string&)> done) {
    // Nothing to write counts as finished: done hears zero bytes and no reason, before PostWrite
    // returns.
    if (FHost.ProcType() == vorn::TProcessType::Win32Managed || bytes.empty()) {
        done(0, {});
        return;
    }
    FHost.VornProcess().PostWriteMemory(
        vorn::GetNativeProcAddr(address), std::move(bytes),
        [self = TWeak<TObject>(FHost.Owner), done](vorn::TResult result, uint32_t written) {
            // Once the owner has gone done is not called at all, so no cleanup may depend on it.
            if (self.Get())
                done(written, FailureText(result));
        });
}

vorn::TResult TProcessMemory::GetBytes(const vorn::TProcAddr& address, uint32_t count, uint8_t* buffer,
                                       uint32_t& done) {
    // The raw result goes back unthrown, and the caller has to look at both it and done.
    return FHost.VornProcess().ReadMemory(address, count, buffer, done);
}

vorn::TResult TProcessMemory::SetBytes(const vorn::TProcAddr& address, uint32_t count, const uint8_t* buffer,
                                       uint32_t& done) {
    return FHost.VornProcess().WriteMemory(address, count, buffer, done);
}

}  // namespace drossel
