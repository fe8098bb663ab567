#pragma once

#include <optional>
#include <string>

namespace tavrin {

/// While programs are debugged, the editor may use the older debugger's key mapping in place of the user's, which it
/// gets back afterwards.
class TDebugKeymap {
public:
    /// Does nothing when it is so already.
    void Use(bool use);

private:
    /// The user's key mapping, while the other stands in for it.
    std::optional<std::string> FOriginal;
};

}  // namespace tavrin
