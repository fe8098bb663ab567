#pragma once

#include <optional>

#include "tavrin/editor-core/kernel/EK.h"

namespace tavrin {

/// A bracket or quote at the caret, and its mate. Both are `Size` bytes long.
struct TBracePair {
    TCharPos Near, Mate;
    int Size = 1;

    bool operator==(const TBracePair&) const = default;
};

/// With `extended`, a bracket that ends at the caret counts too.
std::optional<TBracePair> CalcPairInfo(TEkView& view, bool extended);

}  // namespace tavrin
