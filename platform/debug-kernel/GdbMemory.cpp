/*
 * Reads and writes the debuggee's memory through gdb. Prepare posts requests for the blocks that
 * are missing, and their answers fill FBlocks; Read copies from there when it holds all that is
 * needed, and otherwise asks gdb and waits. ReadLater and the waiting read of Read leave FBlocks
 * as it is. Both ways of writing forget the kept memory before their command goes out. An answer
 * enters FBlocks only if FEpoch is still what it was when the block was asked for.
 */
#include <cstring>

#include "base/Format.h"
#include "debug-kernel/GdbKernel.h"

// The debuggee's memory: read in aligned blocks that are kept until the program runs or is written, at once or
// without waiting, and written at once or posted.
namespace vorn::gdb {

namespace {

/// The blocks that hold the bytes from `at` on, never past the end of the address space.
std::vector<uint64_t> BlocksOf(uint64_t at, uint32_t count, uint64_t block) {
    std::vector<uint64_t> blocks;
    if (count == 0)
        return blocks;
    // The last byte is counted in, so a range that ends at the top of the address space does not
    // overflow: 8 bytes from UINT64_MAX - 3 on are cut to 4. A count of 0 has to be gone by now,
    // as count - 1 would wrap.
    const uint64_t last = count - 1 > UINT64_MAX - at ? UINT64_MAX : at + (count - 1);
    // Counts block numbers, not addresses, as the address after the topmost block would wrap to 0
    // and the loop would not end.
    for (uint64_t index = at / block; index <= last / block; ++index)
        blocks.push_back(index * block);
    return blocks;
}

}  // namespace

// True means that the kept blocks settle the answer, though done may be less than count, or 0,
// where memory cannot be read. False means that a block was never fetched; done and the buffer may
// then be partly filled.
bool TMemoryCache::ReadKept(uint64_t at, uint32_t count, uint8_t* buffer, uint32_t& done) const {
    done = 0;
    const uint64_t last = count - 1 > UINT64_MAX - at ? UINT64_MAX : at + (count - 1);
    for (const uint64_t block : BlocksOf(at, count, Block)) {
        const auto kept = FBlocks.find(block);
        if (kept == FBlocks.end())
            return false;
        // Only what can be read from the start on counts.
        if (kept->second.empty())
            return true;
        // Both ends are inclusive. If Block were 0x100, 0x20 bytes from 0x1f0 would take 0x1f0 to
        // 0x1ff from the first block and 0x200 to 0x20f from the second, which go to buffer +
        // 0x10.
        const uint64_t from = std::max(at, block), to = std::min(last, block + (Block - 1));
        std::copy(kept->second.begin() + static_cast<std::ptrdiff_t>(from - block),
                  kept->second.begin() + static_cast<std::ptrdiff_t>(to - block + 1), buffer + (from - at));
        done += static_cast<uint32_t>(to - from + 1);
    }
    return true;
}

// True means that there is nothing to wait for, because all is kept or because nothing can be
// fetched now; ready is then not called. False means that ready follows once the answers are in.
bool TMemoryCache::Prepare(const TProcAddr& addr, uint32_t count, std::function<void()> ready) {
    const uint64_t at = GetFlatAddr(addr);
    if (count == 0 || FProc.FRunning || !FProc.LinkAlive())
        return true;
    std::vector<uint64_t> missing;
    for (const uint64_t block : BlocksOf(at, count, Block))
        if (!FBlocks.contains(block))
            missing.push_back(block);
    if (missing.empty())
        return true;
    // Whoever asks hears once the last block it needs has come; a block already asked for is not asked again.
    const auto pending = std::make_shared<size_t>(missing.size());
    // Each missing block's list gets its own copy of this, so the count is shared: with three
    // blocks it goes from 3 to 0, and only the last calls ready.
    const auto one = [pending, ready = std::move(ready)] {
        if (--*pending == 0 && ready)
            ready();
    };
    for (const uint64_t block : missing) {
        auto& waiters = FWaiters[block];
        waiters.push_back(one);
        if (waiters.size() > 1)
            continue;
        FProc.Post(
            Format("-data-read-memory-bytes %s %d", Hex(block), Block),
            [owner = TWeak<TProc>(&FProc), block, epoch = FEpoch](std::optional<TReply> reply) {
                // The process may be gone when the answer comes, so it is held weakly and looked
                // up here.
                TProc* proc = owner.Get();
                if (!proc)
                    return;
                // A part counts only where it continues what was gathered: after 16 bytes from
                // offset 0, the next must have offset 16. Anything after a gap is left out.
                std::vector<uint8_t> bytes;
                if (const mi::TValue* blocks = reply && reply->Done() ? reply->Result.Results.Find("memory") : nullptr)
                    for (const auto& [name, part] : blocks->Items())
                        if (ParseNumber(part.Get("offset")) == bytes.size())
                            if (const auto read = HexToBytes(part.Get("contents")))
                                bytes.insert(bytes.end(), read->begin(), read->end());
                // A block lies within one page: it reads whole, or not at all.
                if (bytes.size() != Block)
                    bytes.clear();
                // A refusal by gdb is kept as an empty block, which marks memory that cannot be
                // read. No reply at all says nothing about the memory, so nothing is kept.
                if (epoch == proc->FMemory.FEpoch && reply)
                    proc->FMemory.FBlocks[block] = std::move(bytes);
                // Waiters are called whatever came of the read, or their counts would never reach
                // 0. The block is stored first, so that they find it.
                for (auto& waiter : std::exchange(proc->FMemory.FWaiters[block], {}))
                    Guarded(waiter);
                proc->FMemory.FWaiters.erase(block);
            });
    }
    return false;
}

TResult TMemoryCache::Read(const TProcAddr& addr, uint32_t count, uint8_t* buffer, uint32_t& done) {
    done = 0;
    if (count == 0)
        return Ok;
    if (!FProc.FRunning && ReadKept(GetFlatAddr(addr), count, buffer, done))
        return done ? Ok : FProc.Fail(TKernelError::MemoryAccess, "Unable to access debug process memory");
    // ReadKept may have copied some blocks before it met a missing one; the count starts afresh.
    done = 0;
    TResult result;
    const auto reply = FProc.Send(Format("-data-read-memory-bytes %s %d", Hex(GetFlatAddr(addr)), count),
                                  TKernelError::MemoryAccess, &result);
    if (!reply)
        return result;
    const std::vector<uint8_t> bytes = BytesFromStart(*reply, count);
    std::ranges::copy(bytes, buffer);
    done = static_cast<uint32_t>(bytes.size());
    // Fewer bytes than asked for are still Ok, so callers must go by done.
    return done ? Ok : FProc.Fail(TKernelError::MemoryAccess, "Unable to access debug process memory");
}

// Where nothing can be asked, done is called before this returns; otherwise it is called when the
// answer is served. Empty bytes stand for any failure.
void TMemoryCache::ReadLater(const TProcAddr& addr, uint32_t count, std::function<void(std::vector<uint8_t>)> done) {
    if (count == 0 || FProc.FRunning || !FProc.LinkAlive())
        return done({});
    FProc.Post(Format("-data-read-memory-bytes %s %d", Hex(GetFlatAddr(addr)), count),
               [count, done = std::move(done)](std::optional<TReply> reply) {
                   done(reply && reply->Done() ? BytesFromStart(*reply, count) : std::vector<uint8_t>{});
               });
}

TResult TMemoryCache::Write(const TProcAddr& addr, uint32_t count, const uint8_t* buffer, uint32_t& done) {
    done = 0;
    TResult result;
    const std::string bytes(reinterpret_cast<const char*>(buffer), count);
    // Done before the outcome is known, so a write that fails costs no more than a fresh read.
    FProc.ForgetWrittenMemory();
    if (!FProc.Send(Format("-data-write-memory-bytes %s %s", Hex(GetFlatAddr(addr)), BytesToHex(bytes)),
                    TKernelError::MemoryAccess, &result))
        return result;
    done = count;
    // What the threads hold may rest on the bytes just written.
    for (const auto& [id, thread] : FProc.Threads().All())
        thread->Invalidate();
    return Ok;
}

void TMemoryCache::PostWrite(const TProcAddr& addr, std::vector<uint8_t> bytes,
                             std::function<void(TResult, uint32_t)> done) {
    const auto count = static_cast<uint32_t>(bytes.size());
    const std::string text(bytes.begin(), bytes.end());
    // What is read from now on is asked for after the write, which gdb answers first.
    FProc.ForgetWrittenMemory();
    // The threads are told at once, without waiting for gdb's answer, whereas Write tells them
    // only after it has succeeded.
    for (const auto& [id, thread] : FProc.Threads().All())
        thread->MemoryPosted();
    FProc.PostAll({Format("-data-write-memory-bytes %s %s", Hex(GetFlatAddr(addr)), BytesToHex(text))},
                  TKernelError::MemoryAccess, [count, done](TResult result) {
                      if (done)
                          done(result, IsOk(result) ? count : 0);
                  });
}

}  // namespace vorn::gdb
