#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pellam {

/// The classes that a package group's Pascal sources and compiled units declare, read once for every class asked:
/// each unit is gone over once as it is added, and a class is then looked up by its name.
class TDeclaredClasses {
public:
    /// A source in lower case: it declares the names written "name = class", with any blanks between.
    void AddSource(std::string lowerSource);
    /// A compiled unit as it is read: it keeps the names it declares as they are spelt, after a byte of their length,
    /// and refers to the names of other units in capitals.
    void AddCompiled(std::string compiled);
    /// Whether one of the units declares the class; the name's case does not matter.
    bool Declares(std::string_view className) const;
    void Clear();

private:
    /// The identifiers declared, in lower case.
    std::unordered_set<std::string> FSourceNames, FCompiledNames;
    /// The units themselves, for a name that is no identifier, which the names above cannot answer.
    std::vector<std::string> FSources;
    std::vector<std::pair<std::string, std::string>> FCompiled;
};

}  // namespace pellam
