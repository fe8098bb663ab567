#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
struct ICustomProject;
}  // namespace tavrin

/// Component > New Component: a wizard that asks for a framework, the ancestor, the class, its unit and palette page,
/// and has the framework's component creator write a unit that compiles.
namespace pellam {

/// The personality that leaves the choice of framework to the user.
inline constexpr char sNonePersonality[] = "None.Personality";

/// Creates a package project for the personality through its package-creation trait and opens it, with the package's
/// description. Null when the personality cannot make packages or no project came about. A name that is not a full
/// path goes into the IDE's start-up folder; no name gets the next free "Package%d".
Ref<tavrin::ICustomProject> CreateNewPackage(std::string_view personality, std::string_view fileName,
                                     std::string_view description);
/// Opens the package project of the file; null when no package project of that name is then open.
Ref<tavrin::ICustomProject> OpenPackageProject(std::string_view fileName);
/// Whether a package file name can be used as it stands: not empty, none of the characters a name cannot hold.
bool IsValidPackagePath(std::string_view fileName);

/// Runs the wizard; true when it finished. False, showing nothing, without the wizard services.
bool CreateNewComponent(std::string_view personality = sNonePersonality);

/// "TButton" from "TButton [StdCtrls]": the text before the first "[", trimmed.
std::string ComponentClassName(std::string_view entry);
/// The first free name of the ancestor's base followed by a number: TButton3 proposes TButton4, TEdit proposes
/// TEdit1. `taken` are the names (or list entries) already in use, compared ignoring case.
std::string ProposeComponentName(std::string_view ancestor, const TStrings& taken);
/// "Foo.pas" for TFoo; a name of one letter is kept whole.
std::string ProposeUnitName(std::string_view className, std::string_view extension);

/// The component classes of the design library as rows of the ancestor list: class and unit, sorted by class.
std::vector<std::vector<std::string>> ComponentRows(const std::vector<TClassDescription>& classes);

void InitNewComponentWizard();
void DoneNewComponentWizard();

}  // namespace pellam
