#include "pellam/personality/compiler/CompiledUnits.h"

#include <mutex>

#include "base/Environment.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "compiler/ppu/PpuUnitSource.h"
#include "pellam/source-model/scanner/Conditionals.h"

namespace pellam {
namespace {

using namespace ormic::insight;

/// What compiled units declare, for the conditions of every scan: asked of the compiled units on the main thread,
/// which never waits for them, and kept for the session.
class TUnitNames : public std::enable_shared_from_this<TUnitNames> {
public:
    explicit TUnitNames(std::shared_ptr<ICompiledUnitSource> source) : FSource(std::move(source)) {}

    /// Any thread: null while the unit is being read.
    std::shared_ptr<const TTextSet> Find(std::string_view unitName) {
        {
            std::scoped_lock lock(FLock);
            if (const auto known = FNames.find(unitName); known != FNames.end())
                return known->second;
            if (!FAsked.emplace(unitName).second)
                return nullptr;
        }
        if (IsMainThread())
            return Ask(std::string(unitName), false);
        Post(nullptr, [weak = weak_from_this(), name = std::string(unitName)] {
            if (const auto self = weak.lock())
                self->Ask(name, true);
        });
        return nullptr;
    }

    /// On the main thread, when the compiled units have read one that was asked for.
    void UnitRead(const std::string& unitName) {
        bool asked = false;
        {
            std::scoped_lock lock(FLock);
            asked = FAsked.contains(unitName) && !FNames.contains(unitName);
        }
        if (asked)
            Ask(unitName, true);
    }

private:
    /// Null while the unit is being read; `late` tells the scans that asked before.
    std::shared_ptr<const TTextSet> Ask(const std::string& unitName, bool late) {
        // TODO(compiler): the project's own unit folders and its units as source are not asked, so a condition knows
        // only what the compiler's units declare.
        const auto unit = FSource->Find(unitName, {});
        if (!unit && FSource->Reading(unitName))
            return nullptr;
        auto names = std::make_shared<TTextSet>();
        if (unit)
            for (const TCodeSymbol& symbol : unit->Interface.Symbols) {
                names->insert(symbol.Name);
                if (symbol.IsType() && symbol.Definition && symbol.Definition->Kind == TTypeKind::Enumeration)
                    for (const TCodeSymbol& value : symbol.Definition->Members)
                        names->insert(value.Name);
            }
        {
            std::scoped_lock lock(FLock);
            FNames[unitName] = names;
        }
        if (late)
            UnitNamesArrived().Send();
        return names;
    }

    const std::shared_ptr<ICompiledUnitSource> FSource;
    std::mutex FLock;
    TTextMap<std::shared_ptr<const TTextSet>> FNames;
    TTextSet FAsked;
};

std::shared_ptr<TUnitNames> UnitNames;
TEventBase::THandlerId UnitReadHandler = 0;

}  // namespace

void InitCompiledUnits() {
    ormic::ppu::TPpuSourceOptions options;
    // A later session reads the dumps of this one in place of running the dumper again.
    options.CacheFolder = JoinPath(CacheDirectory(), "Olvanta/compiled-units");
    const auto source = std::make_shared<ormic::ppu::TPpuUnitSource>(std::move(options));
    ormic::insight::SetDefaultCompiledUnitSource(source);

    // `{$IF declared(TObject)}` asks what System declares.
    UnitNames = std::make_shared<TUnitNames>(source);
    UnitReadHandler = source->Notices()->UnitRead.Add([weak = std::weak_ptr(UnitNames)](const std::string& name) {
        if (const auto names = weak.lock())
            names->UnitRead(name);
    });
    SetUnitNamesFinder([weak = std::weak_ptr(UnitNames)](std::string_view unitName) {
        const auto names = weak.lock();
        return names ? names->Find(unitName) : std::make_shared<const TTextSet>();
    });
}

void DoneCompiledUnits() {
    SetUnitNamesFinder(nullptr);
    if (const auto source = ormic::insight::DefaultCompiledUnitSource())
        source->Notices()->UnitRead.Remove(UnitReadHandler);
    UnitNames.reset();
    ormic::insight::SetDefaultCompiledUnitSource(nullptr);
}

}  // namespace pellam
