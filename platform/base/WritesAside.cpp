#include "base/WritesAside.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Threads.h"

inline namespace tessel {
namespace {

/// A file to give its name, or other work that must follow the writes before it.
struct TWrite {
    std::unique_ptr<TSafeFileStream> File;
    std::string Target;
    std::string Bytes;
    /// Where the bytes that the file is to hold are, when they are not in Bytes.
    std::string Source;
    std::function<void()> First;
    TAsideFailure Failure;
    /// For other work: told on the main thread how `First` ended.
    std::function<void(std::exception_ptr)> Then;
};

/// The writes not ended yet, oldest first; the first of them is the one under way.
struct TWriter {
    std::mutex Lock;
    std::condition_variable Arrived, Ended;
    std::deque<TWrite> Writes;
    bool Started = false;
    /// The process whose writer this is.
    pid_t Owner = getpid();
    /// The writer of the process this one was forked from, copied with it: never used here, and never freed.
    TWriter* Parent = nullptr;

    void Run() {
        std::unique_lock lock(Lock);
        for (;;) {
            Arrived.wait(lock, [this] { return !Writes.empty(); });
            TWrite& write = Writes.front();
            lock.unlock();
            std::exception_ptr error;
            try {
                if (write.First)
                    write.First();
                if (write.File)
                    write.File->Commit();
            } catch (...) {
                error = std::current_exception();
            }
            write.File.reset();
            if (write.Then)
                Post(nullptr, [then = std::move(write.Then), error] { then(error); });
            else if (error && write.Failure == TAsideFailure::Shown)
                Post(nullptr, [error] { Guarded([&] { std::rethrow_exception(error); }); });
            lock.lock();
            Writes.pop_front();
            Ended.notify_all();
        }
    }
};

TWriter& Writer() {
    // Never destroyed: its thread may still wait for work as the process ends, once FinishWritesAside has returned.
    // A child that a fork made has no such thread, and what its parent had under way is the parent's: it starts
    // with a writer of its own.
    // Two threads may ask first at once, as the first save does while the start makes the thread: one writer wins,
    // and both hand their writes to it.
    static std::atomic<TWriter*> current = nullptr;
    TWriter* writer = current.load(std::memory_order_acquire);
    while (!writer || writer->Owner != getpid()) {
        auto own = std::make_unique<TWriter>();
        own->Parent = writer;
        if (current.compare_exchange_strong(writer, own.get(), std::memory_order_acq_rel))
            return *own.release();
    }
    return *writer;
}

/// For a caller that holds the writer's lock.
void StartLocked(TWriter& writer) {
    if (writer.Started)
        return;
    writer.Started = true;
    std::thread([&writer] {
        NameCurrentThread("writes aside");
        writer.Run();
    }).detach();
}

void HandOver(TWrite write) {
    TWriter& writer = Writer();
    const std::lock_guard lock(writer.Lock);
    StartLocked(writer);
    writer.Writes.push_back(std::move(write));
    writer.Arrived.notify_one();
}

}  // namespace

void CommitAside(std::unique_ptr<TSafeFileStream> file, std::string bytes, std::function<void()> first,
                 TAsideFailure failure) {
    std::string target = RealPath(file->FileName());
    HandOver({.File = std::move(file),
              .Target = std::move(target),
              .Bytes = std::move(bytes),
              .First = std::move(first),
              .Failure = failure});
}

std::function<void()> DoneAside(TSaveTogether& group, std::function<void(std::exception_ptr)> then) {
    std::function<void()> finish = group.HandOver();
    HandOver({.First = finish, .Failure = TAsideFailure::Shown, .Then = std::move(then)});
    return finish;
}

void WriteFileAside(std::string_view fileName, std::string_view bytes, TSafeFileStream::TAccess access,
                    std::function<void()> undone) {
    std::optional<TSaveTogether> alone;
    if (!TSaveTogether::Current()) {
        alone.emplace(ExtractFilePath(fileName));
        const std::string planned[] = {std::string(fileName)};
        alone->Expect(planned);
    }
    TSafeFileStream file(fileName, access);
    file.Write(bytes);
    file.Commit();
    if (!alone)
        return;
    if (!alone->WaitsForTheDisk())
        return alone->Done();
    DoneAside(*alone, [undone = std::move(undone)](std::exception_ptr error) {
        if (!error)
            return;
        if (undone)
            undone();
        std::rethrow_exception(error);
    });
}

void NoteContentAside(std::string path, std::optional<TFileSignature> seen, std::shared_ptr<const std::string> bytes) {
    constexpr size_t HashedAtOnce = size_t{1} << 20;
    if (!seen || !bytes)
        return;
    if (bytes->size() < HashedAtOnce)
        return NoteContent(path, seen, ContentHash(*bytes));
    NoteContent(path, seen, std::nullopt);
    RunAside([path = std::move(path), seen, bytes = std::move(bytes)] {
        NoteContent(path, seen, ContentHash(*bytes), true);
    });
}

void WriteFileWhollyAside(std::string_view fileName, std::string bytes, TSafeFileStream::TAccess access,
                          std::function<void()> first) {
    if (TSaveTogether::Current()) {
        if (first)
            first();
        return WriteFileAside(fileName, bytes, access);
    }
    std::string target = RealPath(fileName);
    auto write = [fileName = std::string(fileName), bytes, access, first = std::move(first)] {
        TSafeFileStream file(fileName, access);
        file.Write(bytes);
        if (first)
            first();
        file.Commit();
    };
    HandOver({.Target = std::move(target),
              .Bytes = std::move(bytes),
              .First = std::move(write),
              .Failure = TAsideFailure::Shown});
}

void CopyFileWhollyAside(std::string source, std::string_view fileName) {
    TSafeFileStream::CheckSavable(fileName);
    auto copy = [source, fileName = std::string(fileName)] {
        TSafeFileStream file(fileName);
        file.Write(ReadFile(source));
        FileSetAge(file.TemporaryName(), FileAge(source));
        file.Commit();
    };
    HandOver({.Target = RealPath(fileName),
              .Source = std::move(source),
              .First = std::move(copy),
              .Failure = TAsideFailure::Shown});
}

void WriteNewFileAside(std::string_view fileName, std::string_view bytes, TSafeFileStream::TAccess access) {
    TSafeFileStream file(fileName, access);
    file.Write(bytes);
    const int written = file.CommitWithoutWaiting();
    RunAside([written, name = std::string(fileName)] { TSafeFileStream::FinishWithoutWaiting(written, name); });
}

void RunAside(std::function<void()> work) {
    HandOver({.First = std::move(work), .Failure = TAsideFailure::Shown});
}

bool FileWillHold(std::string_view fileName, std::string_view bytes, TFileAccess access) {
    if (const auto pending = PendingWrite(fileName))
        return *pending == bytes;
    return FileHolds(fileName, bytes, access);
}

std::optional<std::string> PendingWrite(std::string_view fileName) {
    TWriter& writer = Writer();
    const std::string target = RealPath(fileName);
    std::string source;
    {
        const std::lock_guard lock(writer.Lock);
        const auto last = std::find_if(writer.Writes.rbegin(), writer.Writes.rend(),
                                       [&](const TWrite& write) { return write.Target == target; });
        if (last == writer.Writes.rend())
            return std::nullopt;
        if (last->Source.empty())
            return last->Bytes;
        source = last->Source;
    }
    // A copy whose source cannot be read leaves the file as it is.
    try {
        return ReadFile(source);
    } catch (const EOSError&) {
        return std::nullopt;
    }
}

void FinishWritesAside() {
    TWriter& writer = Writer();
    std::unique_lock lock(writer.Lock);
    writer.Ended.wait(lock, [&] { return writer.Writes.empty(); });
}

void StartWritingAside() {
    TWriter& writer = Writer();
    const std::lock_guard lock(writer.Lock);
    StartLocked(writer);
}

}  // namespace tessel
