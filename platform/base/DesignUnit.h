#pragma once

#include <string>

inline namespace tessel {

/// A unit of an installed design package that the design library holds: found as source or compiled unit in its
/// folder; its Register procedure runs when the library starts, if it has one.
struct TDesignUnit {
    std::string Name;
    std::string Directory;
    bool Registers = true;
    /// The file name of the package that contains it; what it registers is kept under that package.
    std::string Package;
};

}  // namespace tessel
