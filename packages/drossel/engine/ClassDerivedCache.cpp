/*
 * Keeps answers in one map per evaluator kind, keyed by class name and base name in that order, so
 * that one kind's answers can go without touching another's.
 */
#include "drossel/engine/ClassDerivedCache.h"

namespace drossel {

std::optional<bool> TClassDerivedCache::Find(uint32_t evalType, std::string_view className,
                                             std::string_view baseName) const {
    // Looked up with find, so that asking adds no empty map; nullopt means no answer is kept,
    // unlike a kept false.
    const auto kind = FAnswers.find(evalType);
    if (kind == FAnswers.end())
        return std::nullopt;
    const auto found = kind->second.find({std::string(className), std::string(baseName)});
    return found == kind->second.end() ? std::nullopt : std::optional(found->second);
}

void TClassDerivedCache::Keep(uint32_t evalType, std::string_view className, std::string_view baseName, bool derived) {
    FAnswers[evalType][{std::string(className), std::string(baseName)}] = derived;
}

void TClassDerivedCache::Clear(int64_t evalType) {
    if (!FCaching())
        return;
    if (evalType == AllEvaluators)
        FAnswers.clear();
    else
        FAnswers.erase(static_cast<uint32_t>(evalType));
}

}  // namespace drossel
