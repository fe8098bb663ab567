#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "plugin-api/Exceptions.h"

/// What Component > Install Component needs beside its windows: the personalities a package can be for, search paths
/// and the description directive of a package source.
namespace pellam {

/// Shown as a plain error: the user named a package that cannot be used.
struct EComponentInstallationError : ENonAIRException {
    using ENonAIRException::ENonAIRException;
};

enum class TPackagePersonality { ppSarvik, ppVelmore };

/// "Sarvik.Personality" or "Mardolin.Personality".
std::string_view PersonalityId(TPackagePersonality personality);
/// The six packages that a component package requires, in the order in which they are added.
std::span<const std::string_view> RequiredPackages(TPackagePersonality personality);
/// The project files searched for among the open modules, in this order.
inline constexpr std::string_view ProjectFileExtensions[] = {".orvoproj", ".vmproj", ".sproj"};

/// Expands the root-folder macros, such as "$(ORVO)".
std::string ResolveOrvoPath(std::string_view path);
/// The entries of a ";"-separated list; blanks belong to an entry. Nothing for an empty path.
TStrings DecodePath(std::string_view path);
/// The first folder of the search path that holds a file of the bare name of `fileName`, joined with that name.
bool FindFirstFileNameInPath(std::string_view fileName, std::string_view searchPath, std::string& fullName);

using TFileNameInPathEvent = std::function<void(const std::string& fileName, const std::string& searchPath)>;
/// Calls `found` for each name that the search path holds.
void CheckFileNamesInPath(const TStrings& names, std::string_view searchPath, const TFileNameInPathEvent& found);

bool IsCppPersonality();
bool IsSarvikPersonality();
bool HasPersonality(std::string_view personality);

/// The text of the first "{$DESCRIPTION '...'}" directive of a package source, doubled quotes left as they are.
/// Nothing when the first such line has no closing "'}".
std::optional<std::string> FindDescription(const TStrings& lines);

/// The library path of the native Pascal personality followed by that of the managed one, as one ";"-list; an
/// empty platform means none in particular.
std::string PascalLibraryPath(std::string_view platform = {});

/// The default user package, "lib/sclusr.spk" of the installation, expanded.
std::string DefaultUserPackageFile();

}  // namespace pellam

namespace pellam {

/// Whether one of the project's files has the bare file name of `fileName`, wherever either lies.
bool ListsFileName(const TStrings& projectFiles, std::string_view fileName);
/// The search path with the folder added at its end after a ";", or nothing when the path holds it already.
std::optional<std::string> WithSearchFolder(std::string_view searchPath, std::string_view folder);
/// The files of which the package holds no unit of the same module name (compared exactly), in their order.
TStrings WithoutHeldUnits(TStrings files, const TStrings& packageFiles);
/// The description as the user reads and edits it: the directive's text with its doubled quotes made single.
std::optional<std::string> ShownDescription(const TStrings& lines);
/// What a first install of the package tells the user, with the components that it registered.
std::string InstalledMessage(std::string_view target, const TStrings& components);

}  // namespace pellam
