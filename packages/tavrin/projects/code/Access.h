#pragma once

#include <array>
#include <cstddef>

namespace tavrin {

/// The visibility section of a class member.
enum class TAccess {
    Default,
    StrictPrivate,
    Private,
    StrictProtected,
    Protected,
    Public,
    Published,
    Automated,
};

/// One source position for each visibility.
class TAccessPositions {
public:
    int& operator[](TAccess access) { return FPositions[static_cast<size_t>(access)]; }
    int operator[](TAccess access) const { return FPositions[static_cast<size_t>(access)]; }

private:
    std::array<int, static_cast<size_t>(TAccess::Automated) + 1> FPositions{};
};

}  // namespace tavrin
