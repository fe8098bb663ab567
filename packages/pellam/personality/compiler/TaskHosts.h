#pragma once

#include <functional>
#include <string>

#include "base/Interfaces.h"
#include "pellam/Pellam.h"
#include "tavrin/build/msbuild/OrvoHostObject.h"

/// What the personality's build tasks ask of the IDE, on the thread that builds.
namespace pellam {

/// What another package may offer through `Service<IOrmicPostCompile>()`, to hear of each compile that succeeded.
struct IOrmicPostCompile : virtual IInterface {
    /// Called on the thread that builds, with the project file that the build runs.
    virtual void Compiled(const std::string& fileName, const std::string& options,
                          const std::string& hostFileName) = 0;
};

enum class TOrmicMode { Link, CompileOnly, SyntaxCheck, Clean };

class TSarvikMsBuildHost : public TOrvoHostObject {
public:
    using TOrvoHostObject::TOrvoHostObject;

    /// Answers whether it succeeded. Throws when the personality has no compiler for the platform.
    bool OrmicCompile(std::string_view personality, std::string_view platform, const std::string& options,
                      const std::string& fileName, TOrmicMode mode);
    void ShouldBuild(std::string_view projectFile, std::string_view fileName, bool& build) override;
};

class TQRCCTaskHost : public TOrvoHostObject {
public:
    using TOrvoHostObject::TOrvoHostObject;

    bool Compile(const std::string& output, const std::string& script, std::string_view options);
};

class TRAClientTaskHost : public TOrvoHostObject {
public:
    using TOrvoHostObject::TOrvoHostObject;

    /// Shows that a file is being deployed, and answers whether to go on.
    bool Deploying(std::string_view sourceFile, std::string_view destination);
};

}  // namespace pellam
