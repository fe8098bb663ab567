/*
 * Supplies what a source answers when it overrides nothing, an empty name list and no reading
 * behind, and keeps the process-wide default source, whose pointer is copied and replaced under
 * one mutex.
 */
#include "compiler/insight/CompiledUnitSource.h"

#include <mutex>

#include "base/Threads.h"

namespace ormic::insight {

namespace {

std::mutex DefaultLock;
std::shared_ptr<ICompiledUnitSource> DefaultSource;

}  // namespace

std::shared_ptr<const std::vector<std::string>> ICompiledUnitSource::UnitNames(const std::vector<std::string>&) {
    return std::make_shared<const std::vector<std::string>>();
}

bool ICompiledUnitSource::Reading(std::string_view) {
    return false;
}

void ICompiledUnitSource::ReadAhead(std::string_view, const std::vector<std::string>&) {}

void ICompiledUnitSource::NotifyUnitRead(std::string unitName) const {
    Post(nullptr, [notices = FNotices, unitName = std::move(unitName)] { notices->UnitRead.Send(unitName); });
}

void ICompiledUnitSource::NotifyUnitNamesListed() const {
    Post(nullptr, [notices = FNotices] { notices->UnitNamesListed.Send(); });
}

std::shared_ptr<ICompiledUnitSource> DefaultCompiledUnitSource() {
    std::lock_guard lock(DefaultLock);
    // The copy is made while the lock is held; the caller's pointer then keeps the source alive
    // even if another is registered.
    return DefaultSource;
}

void SetDefaultCompiledUnitSource(std::shared_ptr<ICompiledUnitSource> source) {
    std::lock_guard lock(DefaultLock);
    DefaultSource = std::move(source);
}

}  // namespace ormic::insight
