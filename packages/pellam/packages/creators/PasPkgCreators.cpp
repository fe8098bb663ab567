/*
 * Rebuilds the Pascal source of a package from what its compiled library tells about itself. The
 * constructor derives the file name, and with it the module name, from the package; GetSource then
 * writes the directives, the requires clause and the contains clause in the order the language
 * wants them. Both clauses drop names through the same filter, and unit sources are looked for
 * beside the library first and then on the library paths. The package is read by reference
 * throughout, so it has to stay alive until GetSource has returned.
 */
#include "pellam/packages/creators/PasPkgCreators.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/source-model/managers/PascalCodeManager.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/modules/MemoryFiles.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

using tavrin::TPackage;

/// The text between the quotes of a directive: a quote is doubled, and a line break would end the directive.
std::string Quoted(std::string_view text) {
    if (text.find_first_of("\r\n") != text.npos)
        throw EModuleError(Format("'%s' must not contain a line break", text));
    // The name it's becomes 'it''s'.
    return "'" + ReplaceStr(text, "'", "''") + "'";
}

/// The library, which the package's own path or else the module file locate.
std::string ModuleFileOf(const TPackage& package) {
    const std::string module = package.GetModuleFileName();
    return module.empty() ? package.FileName() : module;
}

// A symbol file name without a path is placed in the library's folder: "Tools" with the library
// "C:\Lib\ToolsRun.bpl" gives "C:\Lib\Tools". ExtractFilePath keeps the trailing backslash, so the
// two parts join without one.
std::string SourceFileName(const TPackage& package) {
    std::string name = package.GetSymbolFileName();
    if (ExtractFilePath(name).empty())
        name = ExtractFilePath(ModuleFileOf(package)) + name;
    return name;
}

// The entries A and B give the keyword, "  A," and "  B;" on lines of their own. Without entries
// the keyword is left out too, as a clause must name something, and just the blank line is
// written.
void AppendClause(std::string& text, std::string_view keyword, const TStrings& entries) {
    if (!entries.empty()) {
        text += keyword;
        text += CRLF;
        for (size_t i = 0; i < entries.size(); ++i) {
            text += "  " + entries[i] + (i + 1 < entries.size() ? "," : ";");
            text += CRLF;
        }
    }
    text += CRLF;
}

// Empty for a personality without compiler options, which adds no folder to the search.
std::string LibraryPath(std::string_view personality) {
    const auto options = tavrin::GetCompilerEnvOptions(personality);
    return options ? options->GetValue(tavrin::TCompilerEnvOption::LibraryPath, {}) : std::string();
}

}  // namespace

Ref<TPascalPackageSourceCreator> TPascalPackageSourceCreator::CreateFromPackage(const TPackage& package) {
    return New<TPascalPackageSourceCreator>(package);
}

// The base is built before FInfo is bound, so the file name is worked out from the parameter and
// not from the member.
TPascalPackageSourceCreator::TPascalPackageSourceCreator(const TPackage& package)
    : TPascalLibraryCreator(SourceFileName(package)), FInfo(package) {}

// Serves both clauses: a package must not require itself, and the system units are not listed. It
// compares with FModuleName, which the base constructor has set by then.
bool TPascalPackageSourceCreator::Filtered(std::string_view name) const {
    return SameText(name, "sysinit") || SameText(name, "system") || SameText(name, "Quorvel.Sarvik.System") ||
           SameFileName(name, FModuleName);
}

// The library lists the packages it requires by file name, while the clause needs their symbol
// names, so each is looked up among the packages the IDE knows. The first match decides, even if
// it is then filtered out; a name without a match is dropped.
TStrings TPascalPackageSourceCreator::RequiredPackages() const {
    TStrings result;
    const auto known = tavrin::Packages().Items();
    for (const std::string& required : FInfo.Info().Requires) {
        for (const auto& package : known)
            if (ExtractFileName(ModuleFileOf(*package)) == required) {
                if (std::string name = package->GetSymbolFileName(); !Filtered(name))
                    result.push_back(std::move(name));
                break;
            }
    }
    return result;
}

// The order matters: a source beside the library wins over one of the same name on a library path.
std::string TPascalPackageSourceCreator::UnitSearchPath() const {
    std::string path = ExtractFileDir(ModuleFileOf(FInfo)) + ";" + LibraryPath(sSarvikPersonality);
    if (const auto services = PersonalityServices(); services && services->IsRegistered(sDotNetPersonality))
        path += ";" + LibraryPath(sDotNetPersonality);
    return tavrin::ExpandRootFileName(path);
}

TStrings TPascalPackageSourceCreator::ContainedUnits() const {
    TStrings result;
    const std::string searchPath = UnitSearchPath();
    for (const std::string& unit : FInfo.Info().Contains) {
        if (Filtered(unit))
            continue;
        // A unit whose source is not found is still listed, by its name alone.
        if (const std::string found = FileSearch(unit + std::string(PascalUnitExtensions[0]), searchPath); !found.empty())
            result.push_back(unit + " in " + Quoted(found));
        else
            result.push_back(unit);
    }
    return result;
}

Ref<IFile> TPascalPackageSourceCreator::GetSource() {
    const tavrin::TPackageFlags& flags = FInfo.Info().Flags;
    std::string text;
    const auto line = [&text](std::string_view content) {
        text += content;
        text += CRLF;
    };
    line("package " + FModuleName + ";");
    line("");
    line("{$R *.res}");
    if (const std::string& description = FInfo.Info().Description; !description.empty())
        line("{$DESCRIPTION " + Quoted(description) + "} // 1");
    // A package with neither flag gets neither directive and serves both at run time and at design
    // time.
    if (flags.RuntimeOnly())
        line("{$RUNONLY}");
    if (flags.DesigntimeOnly())
        line("{$DESIGNONLY}");
    // A package that the IDE let go while its library stays in memory is rebuilt when its units change.
    line(FInfo.IsImplicit() ? "{$IMPLICITBUILD ON}" : "{$IMPLICITBUILD OFF}");
    line("");
    AppendClause(text, "requires", RequiredPackages());
    AppendClause(text, "contains", ContainedUnits());
    line("end.");
    return tavrin::StringToFile(ChangeFileExt(FFileName, ".spk"), std::move(text));
}

}  // namespace pellam
