#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Event.h"
#include "base/Threads.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/editor-core/buffer/Source.h"

namespace tavrin {

class TScanner;
struct IModule;

struct EParseError : ENonAIRException {
    explicit EParseError(std::string_view message, int position = 0, int helpContext = 0)
        : ENonAIRException(message, helpContext), Position(position) {}

    int Position;
};

/// Why a source did not parse, where, and the help topic that explains it. A source that does not parse is an
/// everyday result of editing, so a parse routine answers it rather than throwing: each throw pulls the unwinding
/// tables in, and a unit with a typing error is parsed at every save.
struct TParseFailure {
    std::string Message;
    int Position = 0;
    int HelpContext = 0;

    EParseError Error() const { return EParseError(Message, Position, HelpContext); }
};
/// Empty when the source parsed.
using TParseResult = std::optional<TParseFailure>;

class TCodeManager;

/// A hold of a code manager's lock, let go when it ends. Holds of one thread nest.
class [[nodiscard]] TCodeLock {
public:
    TCodeLock(TCodeLock&& other) noexcept : FManager(std::exchange(other.FManager, nullptr)) {}
    TCodeLock(const TCodeLock&) = delete;
    TCodeLock& operator=(const TCodeLock&) = delete;
    ~TCodeLock();

    bool owns_lock() const { return FManager != nullptr; }

private:
    friend class TCodeManager;
    explicit TCodeLock(const TCodeManager* manager) : FManager(manager) {}

    const TCodeManager* FManager;
};

/// Parses the sources of a module when somebody needs the result, and again after each change. Any thread may ask;
/// one that reads the result while another may parse holds Lock meanwhile.
/// The main thread is never kept waiting for a parse: when it asks for the lock that a parse on another thread
/// holds, that parse gives way at its next look at GiveWayAsked, within a few hundred tokens, and the main thread
/// parses the text itself; the other thread then takes what the main thread found, or parses again. Its wait keeps
/// serving Synchronize meanwhile, since the other thread may hand work to it.
class TCodeManager : public virtual IInterface {
public:
    explicit TCodeManager(const Ref<IModule>& module);

    /// Empty once the module is gone.
    Ref<IModule> Module() const;
    TCodeLock Lock() const;
    /// The lock if nobody else holds it; one that `owns_lock` says is not held otherwise.
    TCodeLock TryLock() const;
    /// For the scanner of a parse, on the thread that holds the lock: whether the main thread waits for it, so that
    /// the parse should stop. A hold inside another hold of the same thread is never asked, as it could not let go.
    bool GiveWayAsked() const { return FGiveWay > 0 && FHolds == 1; }

    /// Parses unless the last parse is still good. Called from within a parse it does nothing.
    void CheckParsed();
    /// CheckParsed, answering why the source did not parse rather than throwing that. Other errors still throw.
    TParseResult TryParse();
    bool IsParsed() const { return FParsedVersion == FVersion; }
    virtual void Modified() { ++FVersion; }
    /// CheckParsed, without its exception.
    virtual bool SourceIsValid();
    /// CheckParsed, showing the user where an EParseError lies unless that is the end of the text.
    virtual void Validate();

    /// Sent after each parse that succeeded, on the thread that parsed.
    TEvent<TCodeManager&> SourceValidated;

protected:
    /// Runs while the scanner is started on the source.
    using TParseRoutine = std::function<TParseResult()>;

    void RegisterScanner(TScanner& scanner) { FScanner = &scanner; }
    /// Where the routine needs the scan to read only the start of the source, the routine is run on the first lines
    /// of a large source, and once more on the whole where it read up to their end.
    void RegisterSource(Ref<ISource> source, TParseRoutine parseRoutine, std::function<bool()> readsTheStartOnly = {});
    void UnregisterSource(const Ref<ISource>& source);
    void ReleaseModule() { FModule = nullptr; }

    virtual void AfterParse() {}
    virtual void Validated();

private:
    struct TSourceFile {
        Ref<ISource> Source;
        TParseRoutine ParseRoutine;
        std::function<bool()> ReadsTheStartOnly;
    };

    TParseResult ParseSources();

    TWeak<IModule> FModule;
    TScanner* FScanner = nullptr;
    std::vector<TSourceFile> FSources;
    TWeak<ISource> FLastScanned;
    friend class TCodeLock;

    mutable TServingMutex FLock;
    /// The holds of the thread that holds the lock, guarded by the lock itself.
    mutable int FHolds = 0;
    /// The main thread's requests for the lock while another thread held it.
    mutable std::atomic<int> FGiveWay = 0;
    bool FParsing = false;
    /// Counted rather than flagged, so that a change made during a parse is not forgotten.
    std::atomic<unsigned> FVersion = 1, FParsedVersion = 0;
};

}  // namespace tavrin
