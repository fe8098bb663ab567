#include "base/Settings.h"

#include <algorithm>
#include <condition_variable>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Memory.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"

inline namespace tessel {
namespace {

/// Bounds the recursion over a damaged or hostile file.
constexpr size_t MaxKeyDepth = 64;

struct TKey {
    TOrderedTextMap<TSettingValue> Values;
    TOrderedTextMap<std::unique_ptr<TKey>> SubKeys;

    TKey* Find(std::span<const std::string> path) {
        auto* next = path.empty() ? nullptr : SubKeys.Find(path.front());
        return path.empty() ? this : next ? (*next)->Find(path.subspan(1)) : nullptr;
    }

    /// Reading is most of what the IDE does with its settings, so a key's name is walked as it stands, part by part,
    /// without splitting it into a list first.
    const TKey* Find(std::string_view key) const {
        const TKey* found = this;
        for (size_t start = 0; found && start < key.size();) {
            const size_t end = std::min(key.find('\\', start), key.size());
            if (end > start) {
                const auto* next = found->SubKeys.Find(key.substr(start, end - start));
                found = next ? next->get() : nullptr;
            }
            start = end + 1;
        }
        return found;
    }

    TKey& Create(std::span<const std::string> path) {
        if (path.empty())
            return *this;
        auto& next = SubKeys[path.front()];
        if (!next)
            next = std::make_unique<TKey>();
        return next->Create(path.subspan(1));
    }

    /// A copy in the same order.
    TKey Clone() const {
        TKey copy;
        copy.Values = Values;
        for (const auto& [name, subKey] : SubKeys.InOrder())
            copy.SubKeys[name] = std::make_unique<TKey>((*subKey)->Clone());
        return copy;
    }
};

/// Which file a name leads to and which bytes it holds: another process that writes the file gives it a new inode
/// (a save renames a new file over it), a new time or a new size. Nothing where there is no file.
std::optional<TFileSignature> IdentityOf(const std::string& fileName) {
    return SignatureOf(GetTargetInfo(fileName));
}

TStrings KeyPath(std::string_view key) {
    TStrings path = Split(key, "\\");
    std::erase(path, "");
    return path;
}

constexpr std::string_view Escaped = "\\\"\r\n", EscapeLetters = "\\\"rn";

/// Appends the text quoted and escaped; the runs between the characters to escape are taken whole, as each flush
/// prints every name and value of the user's settings.
void AppendEscaped(std::string_view text, std::string& result) {
    const auto escapes = [](char c) { return Escaped.find(c) != Escaped.npos || (c != ' ' && IsBlank(c)); };
    result += '"';
    for (size_t at = 0; at < text.size();) {
        const auto stop = std::find_if(text.begin() + at, text.end(), escapes) - text.begin();
        result.append(text.substr(at, stop - at));
        if (static_cast<size_t>(stop) == text.size())
            break;
        const char c = text[stop];
        if (const size_t index = Escaped.find(c); index != Escaped.npos)
            result += {'\\', EscapeLetters[index]};
        else
            result += "\\x" + BytesToHex({&c, 1});
        at = stop + 1;
    }
    result += '"';
}

/// Takes a string that AppendEscaped wrote off the start of the text. A backslash that starts no escape stands for
/// itself. The runs between escapes are taken whole: a start reads every name and value of the user's settings
/// through this.
std::optional<std::string> TakeEscaped(std::string_view& text) {
    if (!text.starts_with('"'))
        return std::nullopt;
    std::string result;
    for (size_t at = 1; at < text.size();) {
        const size_t stop = text.find_first_of("\\\"", at);
        if (stop == text.npos)
            break;
        result.append(text.substr(at, stop - at));
        if (text[stop] == '"') {
            text.remove_prefix(stop + 1);
            return result;
        }
        const char next = stop + 1 < text.size() ? text[stop + 1] : '\0';
        if (const size_t index = EscapeLetters.find(next); index != EscapeLetters.npos) {
            result += Escaped[index];
            at = stop + 2;
        } else if (const auto byte = next == 'x' ? HexToBytes(text.substr(stop + 2, 2)) : std::nullopt) {
            result += *byte;
            at = stop + 4;
        } else {
            result += '\\';
            at = stop + 1;
        }
    }
    return std::nullopt;
}

std::optional<TSettingValue> ParseValue(std::string_view text) {
    if (const auto string = TakeEscaped(text))
        return text.empty() ? std::optional(TSettingValue::String(*string)) : std::nullopt;
    if (const auto bytes = text.starts_with("hex:") ? HexToBytes(text.substr(4)) : std::nullopt)
        return TSettingValue::Binary(*bytes);
    const auto number = TryStrToInt64(text);
    return number ? std::optional(TSettingValue::Integer(*number)) : std::nullopt;
}

bool ParseValueLine(std::string_view line, TKey& key) {
    const auto name = TakeEscaped(line);
    line = TrimView(line);
    auto value = name && line.starts_with('=') ? ParseValue(TrimView(line.substr(1))) : std::nullopt;
    if (value)
        key.Values[*name] = std::move(*value);
    return value.has_value();
}

/// "[path]", or with the path escaped when it holds a line break.
TKey* ParseKeyLine(std::string_view line, TKey& root) {
    if (!line.ends_with(']'))
        return nullptr;
    std::string_view inner = line.substr(1, line.size() - 2);
    const auto escaped = TakeEscaped(inner);
    const std::string_view path = escaped ? *escaped : inner;
    std::vector<std::string_view> names;
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('\\', start), path.size());
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (names.size() > MaxKeyDepth)
        return nullptr;
    TKey* key = &root;
    for (const std::string_view name : names) {
        auto& next = key->SubKeys[name];
        if (!next)
            next = std::make_unique<TKey>();
        key = next.get();
    }
    return key;
}

/// Calls `visit` with each line of the text, as a part of it.
template <class TVisit>
void ForEachLine(std::string_view text, TVisit visit) {
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        visit(text.substr(0, end));
        text.remove_prefix(end);
        text.remove_prefix(text.starts_with("\r\n") ? 2 : !text.empty());
    }
}

/// Adds what can be read, and answers the number of the first line that cannot, or 0.
int Parse(std::string_view text, TKey& root) {
    int number = 0, firstBad = 0;
    TKey* key = nullptr;
    ForEachLine(text, [&](std::string_view whole) {
        ++number;
        const std::string_view line = TrimView(whole);
        if (whole.find_first_not_of(" \t") == whole.npos || line.starts_with(';'))
            return;
        const bool good =
            line.starts_with('[') ? (key = ParseKeyLine(line, root)) != nullptr : key && ParseValueLine(line, *key);
        if (!good && firstBad == 0)
            firstBad = number;
    });
    return firstBad;
}

void AppendValue(const TSettingValue& value, std::string& text) {
    switch (value.Kind) {
        case TSettingValue::TKind::String: return AppendEscaped(value.Data, text);
        case TSettingValue::TKind::Integer: text += value.Data; return;
        case TSettingValue::TKind::Binary: text += "hex:" + BytesToHex(value.Data); return;
    }
}

void Print(const TKey& key, const std::string& path, std::string& text) {
    if (!key.Values.Empty() || (key.SubKeys.Empty() && !path.empty())) {
        const bool plain = path.find_first_of("\"\r\n") == path.npos;
        text += '[';
        if (plain)
            text += path;
        else
            AppendEscaped(path, text);
        text += "]\n";
        for (const auto& [name, value] : key.Values.InOrder()) {
            AppendEscaped(name, text);
            text += '=';
            AppendValue(*value, text);
            text += '\n';
        }
        text += '\n';
    }
    for (const auto& [name, subKey] : key.SubKeys.InOrder())
        Print(**subKey, JoinKey(path, name), text);
}

std::string Printed(const TKey& root) {
    std::string text;
    Print(root, "", text);
    return text;
}

}  // namespace

struct TSettingsStore::TState {
    using TChange = std::function<void(TKey& root)>;

    void Apply(TChange change) {
        ForgetFound();
        change(Root);
        if (!FileName.empty())
            Pending.push_back(std::move(change));
    }

    /// The key of that name in the tree, or null. A start reads its settings key by key, a value at a time, and each
    /// look-up walked the key's whole path again, comparing the names at each level without case: the key found
    /// last is kept under the name it was asked by, until the tree changes. Called with Mutex held.
    const TKey* FindKey(std::string_view key) const {
        if (!FoundValid || key != FoundName) {
            FoundValid = false;
            FoundName.assign(key);
            Found = Root.Find(key);
            FoundValid = true;
        }
        return Found;
    }
    /// Called with Mutex held wherever the tree changes or is replaced.
    void ForgetFound() { FoundValid = false; }

    /// What the file holds, parsed, with its text. Moves a damaged file aside, and says so in `damage`.
    TKey Read(std::string& text, std::string& damage) const {
        TKey root;
        text = FileExists(FileName) ? ReadFile(FileName) : std::string();
        if (const int badLine = Parse(text, root))
            damage = Format(
                "The settings file \"%s\" is damaged at line %d. It was kept as \"%s\", and the settings "
                "that could be read are in use.",
                FileName, badLine, SetFileAside(FileName));
        return root;
    }

    /// What the file holds, with the changes on top.
    TKey Merged(const std::vector<TChange>& changes, std::string& damage) const {
        std::string text;
        TKey root = Read(text, damage);
        for (const auto& change : changes)
            change(root);
        return root;
    }

    void Store(std::string_view text) const {
        // Overrides of environment variables may hold secrets.
        TSafeFileStream file(FileName, TSafeFileStream::TAccess::OwnerOnly);
        file.Write(text);
        file.Commit();
    }
    void Store(const TKey& root) const { Store(Printed(root)); }

    const std::string FileName;
    std::mutex Mutex;
    TKey Root;
    std::vector<TChange> Pending;
    /// Held while the file is written, by one flush at a time.
    std::mutex Writing;
    /// What FindKey found last, and the name it was asked by.
    mutable std::string FoundName;
    mutable const TKey* Found = nullptr;
    mutable bool FoundValid = false;

    /// The file as a worker read it ahead of the first Load, shared with the worker, which may still be at it when
    /// Load comes and is then left to finish on its own.
    struct TReadAhead {
        std::mutex Mutex;
        bool Done = false, Taken = false;
        /// The file's identity, the same before and after the worker read it, where it read the file whole and found
        /// no damage in it: a damaged file is for Load to set aside.
        std::optional<TFileSignature> Identity;
        TKey Root;
    };
    std::shared_ptr<TReadAhead> Ahead;
    std::unique_ptr<TKeptJob> AheadJob;

    /// What the worker read, where it is done and the file is still the one that it read; then nothing is read
    /// ahead any more. Called with Mutex held.
    std::optional<TKey> TakeReadAhead() {
        if (!Ahead)
            return std::nullopt;
        const auto ahead = std::exchange(Ahead, nullptr);
        const std::lock_guard lock(ahead->Mutex);
        ahead->Taken = true;
        if (!ahead->Done || !ahead->Identity || IdentityOf(FileName) != ahead->Identity)
            return std::nullopt;
        return std::move(ahead->Root);
    }

    /// Puts a copy of what the file holds in place of the store's tree, with the changes still pending on top. The
    /// tree is copied, and the changes go on top, without the lock that every read and write takes: it is held only
    /// to take the changes that came meanwhile and, once none came, to swap the tree in. Called by the one flush
    /// that holds Writing, so that nothing takes pending changes away meanwhile.
    void TakeFileTree(const TKey& onDisk) {
        TKey fresh = onDisk.Clone();
        size_t applied = 0;
        for (bool merged = false;;) {
            std::vector<TChange> later;
            {
                const std::lock_guard lock(Mutex);
                if (merged && applied == Pending.size()) {
                    std::swap(Root, fresh);
                    ForgetFound();
                    break;
                }
                later.assign(Pending.begin() + std::ptrdiff_t(applied), Pending.end());
            }
            for (const auto& change : later)
                change(fresh);
            applied += later.size();
            if (!merged && OnMerging)
                OnMerging();
            merged = true;
        }
        // The tree swapped out is freed here, outside the lock too.
    }
    /// Called on the flushing thread once a tree made anew from the file has the pending changes on top, before
    /// the changes made meanwhile join it.
    std::function<void()> OnMerging;

    /// What the file held when this store last read or wrote it, parsed and as text, and which file that was. While
    /// the file is that one, a flush applies its changes here, where it read and parsed the whole file each time;
    /// a file that another process wrote since is read again, and the changes go on top of what it holds.
    /// Guarded by Writing; unknown until the first flush, and again after one that failed.
    struct TOnDisk {
        std::optional<TFileSignature> Identity;
        TKey Root;
        std::string Text;
    };
    std::optional<TOnDisk> OnDisk;

    /// Who asked for a flush aside that has not begun yet, and is told when it ends.
    struct TAsker {
        /// Taken as the flush is asked for: the receiver may be gone by the time the flush ends.
        std::optional<TWeak<const TObject>> Receiver;
        std::function<void(std::exception_ptr)> Done;
        /// The failure is shown for this asker, once for all such askers of one flush.
        bool ShowsFailure = false;
    };
    /// Guards Askers, AsideRunning and the runs of failures.
    mutable std::mutex AsideMutex;
    std::vector<TAsker> Askers;
    /// Set while the thread aside flushes or is about to: a flush asked for meanwhile is its to run.
    bool AsideRunning = false;
    /// Wakes the thread aside for the askers, or to end.
    std::condition_variable AsideWake;
    bool AsideEnding = false;
    /// A run of failures goes from a flush that failed after one that succeeded to the next that succeeds; each
    /// is shown once. Numbered from 1; ShownRun is the last shown.
    uint64_t FailingRun = 0, ShownRun = 0;
    bool Failing = false;

    void NoteFlush(bool failed) {
        const std::lock_guard lock(AsideMutex);
        if (failed && !Failing)
            ++FailingRun;
        Failing = failed;
    }

    /// Whether the failure that was just thrown is the first to be shown of its run.
    bool TakeFailureToShow() {
        const std::lock_guard lock(AsideMutex);
        return std::exchange(ShownRun, FailingRun) != FailingRun;
    }
    /// The thread of the flushes aside, made for the first and kept for the rest: a thread made, and the one before
    /// joined, for each flush cost the main thread a wait in the step that saved. Last, so that it has ended before
    /// the rest goes.
    std::unique_ptr<TWorkerThread> Aside;

    /// Answers whether the thread aside begins a flush now rather than after the flush that it runs.
    bool Ask(TSettingsStore& store, TAsker asker) {
        {
            const std::lock_guard lock(AsideMutex);
            Askers.push_back(std::move(asker));
            if (std::exchange(AsideRunning, true))
                return false;
            if (!Aside)
                Aside = std::make_unique<TWorkerThread>("settings", [this, &store](auto&) { FlushWhenAsked(store); });
        }
        AsideWake.notify_one();
        return true;
    }

    /// Lets the thread aside end once the flush it runs is done.
    void EndAside() {
        {
            const std::lock_guard lock(AsideMutex);
            AsideEnding = true;
        }
        AsideWake.notify_one();
        Aside.reset();
    }

    /// Runs on the thread aside: waits for askers, and flushes for them, until the store ends.
    void FlushWhenAsked(TSettingsStore& store) {
        for (;;) {
            {
                std::unique_lock lock(AsideMutex);
                AsideWake.wait(lock, [&] { return AsideEnding || !Askers.empty(); });
                if (Askers.empty())
                    return;
            }
            FlushForAskers(store);
        }
    }

    /// One flush for all who asked before it began, until nobody has asked again.
    void FlushForAskers(TSettingsStore& store) {
        for (;;) {
            std::vector<TAsker> askers;
            {
                const std::lock_guard lock(AsideMutex);
                if (Askers.empty()) {
                    AsideRunning = false;
                    return;
                }
                askers.swap(Askers);
            }
            std::exception_ptr error;
            try {
                store.Flush();
            } catch (...) {
                error = std::current_exception();
            }
            // Merging made and dropped a copy of the whole tree or two, in an arena that this thread leaves behind.
            GiveBackFreedMemory();
            const bool shown = std::ranges::any_of(askers, &TAsker::ShowsFailure);
            if (error && shown && TakeFailureToShow())
                Post(nullptr, [error] { Guarded([&] { std::rethrow_exception(error); }); });
            for (TAsker& asker : askers)
                if (asker.Done)
                    Post(nullptr, [receiver = std::move(asker.Receiver), done = std::move(asker.Done), error] {
                        if (!receiver || *receiver)
                            done(error);
                    });
        }
    }
};

TSettingsStore::TSettingsStore(std::string fileName) : FState(new TState{std::move(fileName)}) {}

TSettingsStore::~TSettingsStore() {
    FState->EndAside();
}

const std::string& TSettingsStore::FileName() const {
    return FState->FileName;
}

void TSettingsStore::Load() {
    const std::lock_guard lock(FState->Mutex);
    std::string damage;
    if (std::optional<TKey> ahead = FState->TakeReadAhead()) {
        for (const auto& change : FState->Pending)
            change(*ahead);
        FState->Root = std::move(*ahead);
    } else {
        FState->Root = FState->Merged(FState->Pending, damage);
    }
    FState->ForgetFound();
    if (!damage.empty()) {
        FState->Store(FState->Root);
        throw Exception(damage);
    }
}

void TSettingsStore::ReadAhead() {
    const std::lock_guard lock(FState->Mutex);
    if (FState->FileName.empty() || FState->Ahead)
        return;
    auto ahead = std::make_shared<TState::TReadAhead>();
    FState->Ahead = ahead;
    FState->AheadJob =
        SharedWorkers().Run("Settings read ahead", [ahead, fileName = FState->FileName](const TKeptJob&) {
            TKey root;
            std::optional<TFileSignature> identity;
            try {
                if (const auto before = IdentityOf(fileName))
                    if (Parse(ReadFile(fileName), root) == 0 && IdentityOf(fileName) == before)
                        identity = before;
            } catch (const std::exception&) {
                // Load reads the file itself, and reports what fails.
            }
            const std::lock_guard lock(ahead->Mutex);
            if (ahead->Taken)
                return;
            ahead->Identity = identity;
            ahead->Root = std::move(root);
            ahead->Done = true;
        });
}

void TSettingsStore::Flush() {
    try {
        FlushChanges();
    } catch (...) {
        FState->NoteFlush(true);
        throw;
    }
    FState->NoteFlush(false);
}

void TSettingsStore::FlushChanges() {
    const std::lock_guard writing(FState->Writing);
    std::vector<TState::TChange> changes;
    {
        const std::lock_guard lock(FState->Mutex);
        if (FState->Pending.empty())
            return;
        changes = FState->Pending;
    }
    ForceDirectories(ExtractFileDir(FileName()));
    const TFileLock otherProcesses(FileName() + ".lock");
    auto& onDisk = FState->OnDisk;
    const std::optional<TFileSignature> identity = IdentityOf(FileName());
    const bool readAgain = !onDisk || onDisk->Identity != identity;
    if (readAgain) {
        onDisk.reset();
        std::string text, damage;
        TKey root = FState->Read(text, damage);
        if (!damage.empty()) {
            // What this process holds is worth more than the remains of a damaged file.
            const std::lock_guard lock(FState->Mutex);
            FState->Store(FState->Root);
            FState->Pending.clear();
            throw Exception(damage);
        }
        onDisk = TState::TOnDisk{identity, std::move(root), std::move(text)};
    }
    // Until the file holds them, what the changes made of the copy is not what the file holds.
    TFinally forget([&] { onDisk.reset(); });
    for (const auto& change : changes)
        change(onDisk->Root);
    std::string text = Printed(onDisk->Root);
    if (text != onDisk->Text) {
        FState->Store(text);
        onDisk->Text = std::move(text);
        onDisk->Identity = IdentityOf(FileName());
    }
    forget.Dismiss();
    {
        const std::lock_guard lock(FState->Mutex);
        FState->Pending.erase(FState->Pending.begin(),
                              FState->Pending.begin() + std::min(std::ssize(changes), std::ssize(FState->Pending)));
    }
    // The store held what the file held when it was last read or written, with the changes since on top: it still
    // does, unless another process changed the file meanwhile. Then what changed while the file was written goes
    // on top of what it holds now, and stays pending.
    if (readAgain)
        FState->TakeFileTree(onDisk->Root);
}

bool TSettingsStore::FlushAside(const TObject* receiver, std::function<void(std::exception_ptr)> done) {
    std::optional<TWeak<const TObject>> weak;
    if (receiver)
        weak = receiver;
    return FState->Ask(*this, {std::move(weak), std::move(done)});
}

void TSettingsStore::FlushAside() {
    FState->Ask(*this, {std::nullopt, {}, true});
}

void TSettingsStore::ShowFailure(std::exception_ptr error) {
    if (error && FState->TakeFailureToShow())
        Guarded([&] { std::rethrow_exception(error); });
}

void TSettingsStore::FailureShown() {
    FState->TakeFailureToShow();
}

bool TSettingsStore::FlushingAside() const {
    const std::lock_guard lock(FState->AsideMutex);
    return FState->AsideRunning;
}

void TSettingsStore::SetOnMerging(std::function<void()> merging) {
    FState->OnMerging = std::move(merging);
}

bool TSettingsStore::HasPendingChanges() const {
    const std::lock_guard lock(FState->Mutex);
    return !FState->Pending.empty();
}

int TSettingsStore::SetText(std::string_view text) {
    const std::lock_guard lock(FState->Mutex);
    FState->Apply([text = std::string(text)](TKey& root) { Parse(text, root = {}); });
    TKey scratch;
    return Parse(text, scratch);
}

std::string TSettingsStore::Text() const {
    const std::lock_guard lock(FState->Mutex);
    return Printed(FState->Root);
}

bool TSettingsStore::KeyExists(std::string_view key) const {
    const std::lock_guard lock(FState->Mutex);
    return FState->FindKey(key);
}

void TSettingsStore::CreateKey(std::string_view key) {
    if (KeyExists(key))
        return;
    const std::lock_guard lock(FState->Mutex);
    FState->Apply([path = KeyPath(key)](TKey& root) { root.Create(path); });
}

void TSettingsStore::DeleteKey(std::string_view key) {
    if (!KeyExists(key))
        return;
    const std::lock_guard lock(FState->Mutex);
    FState->Apply([path = KeyPath(key)](TKey& root) {
        if (path.empty())
            root = {};
        else if (TKey* parent = root.Find(std::span(path).first(path.size() - 1)))
            parent->SubKeys.Erase(path.back());
    });
}

TStrings TSettingsStore::SubKeyNames(std::string_view key) const {
    const std::lock_guard lock(FState->Mutex);
    const TKey* found = FState->FindKey(key);
    return found ? found->SubKeys.Names() : TStrings{};
}

std::optional<TSettingValue> TSettingsStore::Find(std::string_view key, std::string_view name) const {
    const std::lock_guard lock(FState->Mutex);
    const TKey* found = FState->FindKey(key);
    const TSettingValue* value = found ? found->Values.Find(name) : nullptr;
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<std::vector<std::optional<TSettingValue>>> TSettingsStore::FindEach(
    std::string_view key, std::span<const std::string_view> names) const {
    const std::lock_guard lock(FState->Mutex);
    const TKey* found = FState->FindKey(key);
    if (!found)
        return std::nullopt;
    std::vector<std::optional<TSettingValue>> values;
    values.reserve(names.size());
    for (const std::string_view name : names) {
        const TSettingValue* value = found->Values.Find(name);
        values.push_back(value ? std::optional(*value) : std::nullopt);
    }
    return values;
}

void TSettingsStore::Write(std::string_view key, std::string_view name, TSettingValue value) {
    if (Find(key, name) == value)  // Writing back what was read must not undo another IDE's change.
        return;
    const std::lock_guard lock(FState->Mutex);
    FState->Apply([path = KeyPath(key), name = std::string(name), value = std::move(value)](TKey& root) {
        root.Create(path).Values[name] = value;
    });
}

void TSettingsStore::DeleteValue(std::string_view key, std::string_view name) {
    if (!Find(key, name))
        return;
    const std::lock_guard lock(FState->Mutex);
    FState->Apply([path = KeyPath(key), name = std::string(name)](TKey& root) {
        if (TKey* found = root.Find(path))
            found->Values.Erase(name);
    });
}

TStrings TSettingsStore::ValueNames(std::string_view key) const {
    const std::lock_guard lock(FState->Mutex);
    const TKey* found = FState->FindKey(key);
    return found ? found->Values.Names() : TStrings{};
}

std::vector<std::pair<std::string, TSettingValue>> TSettingsStore::Values(std::string_view key) const {
    const std::lock_guard lock(FState->Mutex);
    std::vector<std::pair<std::string, TSettingValue>> values;
    if (const TKey* found = FState->FindKey(key))
        for (const auto& [name, value] : found->Values.InOrder())
            values.emplace_back(name, *value);
    return values;
}

std::string UserSettingsFileName() {
    return JoinPath(ConfigDirectory(), "Olvanta/settings.ini");
}

TSettingsStore& UserSettings() {
    static auto& store = *new TSettingsStore(UserSettingsFileName());
    return store;
}

TSettingsStore& MachineSettings() {
    static auto& store = *[] {
        const std::string directory = ResourcePath("settings");
        std::string text;
        for (const auto& file : ListDirectory(directory, "*.ini"))
            text += ReadFile(JoinPath(directory, file.Name)) + "\n";
        auto* defaults = new TSettingsStore;
        defaults->SetText(text);
        return defaults;
    }();
    return store;
}

std::string JoinKey(std::string_view key, std::string_view subKey) {
    while (key.ends_with('\\'))
        key.remove_suffix(1);
    while (subKey.starts_with('\\'))
        subKey.remove_prefix(1);
    return Concat({key, key.empty() || subKey.empty() ? "" : "\\", subKey});
}

std::optional<std::string> TRegistryIniFile::Find(std::string_view section, std::string_view name) const {
    auto value = FStore.Find(JoinKey(FBaseKey, section), name);
    return value ? std::optional(std::move(value->Data)) : std::nullopt;
}

void TRegistryIniFile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    FStore.Write(JoinKey(FBaseKey, section), name, TSettingValue::String(value));
}

void TRegistryIniFile::WriteInteger(std::string_view section, std::string_view name, int64_t value) {
    FStore.Write(JoinKey(FBaseKey, section), name, TSettingValue::Integer(value));
}

void TRegistryIniFile::DeleteKey(std::string_view section, std::string_view name) {
    FStore.DeleteValue(JoinKey(FBaseKey, section), name);
}

void TRegistryIniFile::EraseSection(std::string_view section) {
    FStore.DeleteKey(JoinKey(FBaseKey, section));
}

TStrings TRegistryIniFile::ReadSection(std::string_view section) const {
    return FStore.ValueNames(JoinKey(FBaseKey, section));
}

std::vector<std::pair<std::string, std::string>> TRegistryIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    for (auto& [name, value] : FStore.Values(JoinKey(FBaseKey, section)))
        values.emplace_back(std::move(name), std::move(value.Data));
    return values;
}

bool TRegistryIniFile::SectionExists(std::string_view section) const {
    return FStore.KeyExists(JoinKey(FBaseKey, section));
}

void TRegistryIniFile::UpdateFileAside() {
    FStore.FlushAside();
}

TStrings TRegistryIniFile::ReadSubSections(std::string_view section) const {
    return FStore.SubKeyNames(JoinKey(FBaseKey, section));
}

}  // namespace tessel
