#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace drossel {

/// What the evaluators of a process said about a class and a base: whether the one derives from the other, by
/// evaluator kind. The answers hold until the kind's link units change, and are kept only while the process's
/// options ask for it.
class TClassDerivedCache {
public:
    static constexpr int64_t AllEvaluators = -1;

    /// Whether the options keep the answers now.
    explicit TClassDerivedCache(std::function<bool()> caching) : FCaching(std::move(caching)) {}

    std::optional<bool> Find(uint32_t evalType, std::string_view className, std::string_view baseName) const;
    void Keep(uint32_t evalType, std::string_view className, std::string_view baseName, bool derived);
    /// Forgets the answers of one evaluator kind, AllEvaluators those of all; nothing while the options keep none.
    void Clear(int64_t evalType);

private:
    std::function<bool()> FCaching;
    std::map<uint32_t, std::map<std::pair<std::string, std::string>, bool>> FAnswers;
};

}  // namespace drossel
