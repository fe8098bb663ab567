#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plugin-api/DesignIntf.h"

namespace designer {

/// The classes that one design library describes, read once from its JSON description. Class names are unique
/// ignoring case; a description that is no JSON throws with the reader's message.
class TDesignClasses : public IDesignClasses {
public:
    explicit TDesignClasses(std::string_view description);

    const std::vector<TClassDescription>& GetClasses() override { return FClasses; }
    const TClassDescription* FindClass(std::string_view name) override;

private:
    std::vector<TClassDescription> FClasses;
    std::unordered_map<std::string, size_t> FIndex;
};

/// The classes of the library at that path, read from its description the first time and then kept, so that every
/// caller of the same library shares one copy.
Ref<IDesignClasses> ClassesOfLibrary(const std::string& libraryPath, const std::function<std::string()>& describe);
/// The classes of the library at that path if they have been read, else null.
Ref<IDesignClasses> ClassesReadOfLibrary(const std::string& libraryPath);
/// Keeps classes read elsewhere (on another thread) as those of the library, unless it has some already.
void KeepClassesOfLibrary(const std::string& libraryPath, Ref<IDesignClasses> classes);

}  // namespace designer
