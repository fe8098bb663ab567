#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"

namespace msbuild {

struct TLocation {
    std::string File;
    int Line = 0;
    int Column = 0;
};

/// Something is wrong with a project. The message is "file(line,column): reason".
class EProjectError : public Exception {
public:
    EProjectError(TLocation location, std::string_view reason);

    TLocation Location;
    std::string Reason;
};

/// An element of a project file as it was written. Names are exact.
struct TElement {
    struct TAttribute {
        std::string Name, Value;
    };

    /// Empty when it is missing.
    const std::string& operator[](std::string_view attribute) const;
    /// These throw EProjectError.
    const std::string& Required(std::string_view attribute) const;
    [[noreturn]] void Fail(std::string_view reason) const;
    [[noreturn]] void FailAsUnexpected() const;

    std::string Name, Text;
    std::vector<TAttribute> Attributes;
    std::vector<TElement> Children;
    TLocation Location;
};

/// Throws EProjectError unless it is well-formed and its root is "Project".
std::shared_ptr<const TElement> ParseProject(std::string_view text, std::string_view fileName);

}  // namespace msbuild
