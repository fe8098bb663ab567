#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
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

/// Parses the sources of a module when somebody needs the result, and again after each change. Any thread may ask;
/// one that reads the result while another may parse holds Lock meanwhile. The main thread keeps serving Synchronize
/// while it waits for the lock, since a parse on another thread may hand work to it.
class TCodeManager : public virtual IInterface {
public:
    explicit TCodeManager(const Ref<IModule>& module);

    /// Empty once the module is gone.
    Ref<IModule> Module() const;
    [[nodiscard]] std::unique_lock<TServingMutex> Lock() const { return std::unique_lock(FLock); }
    /// The lock if nobody else holds it; one that `owns_lock` says is not held otherwise.
    [[nodiscard]] std::unique_lock<TServingMutex> TryLock() const { return std::unique_lock(FLock, std::try_to_lock); }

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
    mutable TServingMutex FLock;
    bool FParsing = false;
    /// Counted rather than flagged, so that a change made during a parse is not forgotten.
    std::atomic<unsigned> FVersion = 1, FParsedVersion = 0;
};

}  // namespace tavrin
