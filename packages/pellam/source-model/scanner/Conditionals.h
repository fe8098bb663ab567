#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "pellam/Pellam.h"

namespace pellam {

/// The defined symbols and the open {$IF...} levels at one point of a source. Unbalanced directives do no harm.
class TConditionals {
public:
    TConditionals() = default;
    explicit TConditionals(TTextSet symbols) : FCondSyms(std::move(symbols)) {}

    /// Whether the compiler sees the code here.
    bool Active() const { return FInactiveLevels == 0; }
    bool IsDefined(std::string_view symbol) const { return FCondSyms.contains(symbol); }

    /// Acts on a directive, given its name and the word after it. One that is not about conditions is ignored.
    void Apply(std::string_view directive, std::string_view symbol);

private:
    void Push(bool active);
    /// Answers whether the level was active.
    bool Pop();

    TTextSet FCondSyms;
    std::vector<bool> FCondStack;
    int FInactiveLevels = 0;
};

/// What the project that holds a file adds to the predefined symbols.
struct TProjectDefines {
    std::string Personality;
    /// Those of its active configuration, inherited ones included.
    TStrings Defines;
};

/// Answers nothing for a file of no project. It is called on the main thread only: a scan on another thread uses the
/// last answer for its file, so it never waits for the main thread while it holds a manager's lock.
using TFindProjectDefines = std::function<std::optional<TProjectDefines>(std::string_view fileName)>;
void SetProjectDefinesFinder(TFindProjectDefines finder);

/// The symbols with which a scan of the file starts. The name may be empty.
TTextSet DefaultCondSyms(std::string_view fileName);

}  // namespace pellam
