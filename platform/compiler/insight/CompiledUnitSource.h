#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "compiler/insight/CodeSymbols.h"

namespace ormic::insight {

/// Finds the declarations of units that exist only compiled (the compiler's own units, those of required packages).
/// Implementations read each unit file once and cache it; `Find` may be called from any thread.
///
/// On the main thread a source never waits: what is not ready yet is answered with nothing and made ready behind.
/// A notice on the main thread says when it is, so that an open list, or the next request, can ask again.
class ICompiledUnitSource {
public:
    /// The notices of a source. Handlers are added, removed and called on the main thread only. Shared, so that a
    /// notice on its way outlives the source that sent it.
    struct TNotices {
        /// A unit that the main thread asked for and could not have at once has been read, or proved unreadable;
        /// with its name as it was asked.
        TEvent<const std::string&> UnitRead;
        /// The unit names that the main thread asked for and could not have at once have been listed.
        TEvent<> UnitNamesListed;
    };

    virtual ~ICompiledUnitSource() = default;
    /// The unit of that name (compared as Pascal does) in the first folder of `searchPath` that has it, then in the
    /// compiler's own unit folders; null when there is none or it cannot be read. The model is `Link`ed.
    virtual std::shared_ptr<const TCodeUnit> Find(std::string_view unitName,
                                                  const std::vector<std::string>& searchPath) = 0;
    /// The names of the units that a `uses` clause can name from the folders of `searchPath` and the compiler's own
    /// unit folders, compiled or as source: each once (the first found, as its file spells it), in the order of
    /// `IdentKey`. Null while they are being listed for the main thread. A source that knows no folders has none.
    virtual std::shared_ptr<const std::vector<std::string>> UnitNames(const std::vector<std::string>& searchPath);
    /// Whether the unit of that name is being read for the main thread: `Find` answered it with nothing that is not
    /// final, and a `UnitRead` notice follows. A unit that does not exist or cannot be read is not being read.
    virtual bool Reading(std::string_view unitName);
    /// From any thread: starts reading the unit behind, as `Find` on the main thread does, unless it is read or being
    /// read already; never waits. For units that a request will soon need. A source that reads at once reads nothing.
    virtual void ReadAhead(std::string_view unitName, const std::vector<std::string>& searchPath);

    const std::shared_ptr<TNotices>& Notices() const { return FNotices; }

protected:
    /// From any thread: the notice reaches the main thread's handlers later.
    void NotifyUnitRead(std::string unitName) const;
    void NotifyUnitNamesListed() const;

private:
    std::shared_ptr<TNotices> FNotices = std::make_shared<TNotices>();
};

/// The provider that code insight uses unless it is given another; null until one is registered at start-up.
std::shared_ptr<ICompiledUnitSource> DefaultCompiledUnitSource();
/// Registers it (null unregisters). Any thread.
void SetDefaultCompiledUnitSource(std::shared_ptr<ICompiledUnitSource> source);

}  // namespace ormic::insight
