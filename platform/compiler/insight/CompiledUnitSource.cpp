#include "compiler/insight/CompiledUnitSource.h"

#include <mutex>

namespace ormic::insight {

namespace {

std::mutex DefaultLock;
std::shared_ptr<ICompiledUnitSource> DefaultSource;

}  // namespace

std::shared_ptr<ICompiledUnitSource> DefaultCompiledUnitSource() {
    std::lock_guard lock(DefaultLock);
    return DefaultSource;
}

void SetDefaultCompiledUnitSource(std::shared_ptr<ICompiledUnitSource> source) {
    std::lock_guard lock(DefaultLock);
    DefaultSource = std::move(source);
}

}  // namespace ormic::insight
