/*
 * Registers the editors for compiler and resource compiler options, and tells each which
 * environment option or compiler option its value is combined with. Editors with a fixed partner
 * take it as a template argument. Those of the resource compiler work it out at each call from the
 * personality in effect, so the same row can answer differently from one project to another.
 */
#include "pellam/personality/compiler/CompilerOptionEditors.h"

#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/option-editors/OptionValueEditors.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {
namespace {

// TBase brings the editing and its constructors; the mixin only answers from its template
// argument, so another environment option needs just another alias.
template <class TBase, TCompilerEnvOption Option>
class TEnvOptionEditor : public TBase, public IEnvOptionAggregator {
public:
    using TBase::TBase;

    std::optional<TCompilerEnvOption> EnvOptionId() override { return Option; }
    std::string Personality() override { return sSarvikPersonality; }
};

using TSarvikSearchPathEditor = TEnvOptionEditor<TListOptionEditor, TCompilerEnvOption::LibraryPath>;
using TSarvikQPLOutputDirectoryEditor = TEnvOptionEditor<TDirectoryOptionEditor, TCompilerEnvOption::PackageOutputDir>;
using TSarvikSCPOutputDirectoryEditor = TEnvOptionEditor<TDirectoryOptionEditor, TCompilerEnvOption::PackageImportDir>;

/// A list of the resource compiler, which goes on with one of the personality's own compiler.
class TQrccListEditor : public TListOptionEditor, public IOptionAggregator {
public:
    TQrccListEditor(const TOptionContext& context, std::string_view pascalOption, std::string_view cppOption)
        : TListOptionEditor(context), FPascalOption(pascalOption), FCppOption(cppOption) {}

    // With the defines editor, a Sarvik project gives "ORMIC_Define" and a C++ one "Defines"; any
    // other personality gives an empty name.
    std::string OptionName() override {
        return std::string(IsFor(sSarvikPersonality) ? FPascalOption : IsFor(sCppPersonality) ? FCppOption : "");
    }
    std::string Location() override {
        // The lookup follows OptionName, so name and location agree on the personality; an option
        // that is not found leaves the location empty.
        const auto option = Service<TOptionManager>()->GetOption(OptionName());
        if (!option)
            return {};
        return Concat({IsFor(sCppPersonality) ? "Directories and Conditionals" : "Sarvik Compiler", " > ",
                       option->Description()});
    }

protected:
    // The project's own personality wins; the current one counts only where the editor has no
    // project.
    std::string CurrentPersonality() const {
        return FProject ? FProject->GetPersonality() : PersonalityServices()->GetCurrentPersonality();
    }
    bool IsFor(std::string_view personality) const { return SameText(CurrentPersonality(), personality); }

private:
    // Views, not copies: the text passed in must outlive the editor, as the literals of the
    // derived classes do.
    std::string_view FPascalOption, FCppOption;
};

class TQrccDefinesEditor : public TQrccListEditor {
public:
    explicit TQrccDefinesEditor(const TOptionContext& context) : TQrccListEditor(context, "ORMIC_Define", "Defines") {}
};

class TQrccIncludePathEditor : public TQrccListEditor, public IEnvOptionAggregator {
public:
    explicit TQrccIncludePathEditor(const TOptionContext& context)
        : TQrccListEditor(context, "ORMIC_UnitSearchPath", "IncludePath") {}

    // Only Sarvik adds the library path here; under other personalities no environment option
    // takes part.
    std::optional<TCompilerEnvOption> EnvOptionId() override {
        return IsFor(sSarvikPersonality) ? std::optional(TCompilerEnvOption::LibraryPath) : std::nullopt;
    }
    std::string Personality() override { return CurrentPersonality(); }
};

}  // namespace

void RegisterCompilerOptionEditors() {
    RegisterOptionEditor<TSarvikSearchPathEditor>("ORMIC_UnitSearchPath");
    RegisterOptionEditor<TSarvikQPLOutputDirectoryEditor>("ORMIC_QplOutput");
    // These three output directories share one environment option, PackageImportDir.
    for (const char* name : {"ORMIC_ScpOutput", "ORMIC_QpiOutput", "ORMIC_ObjOutput"})
        RegisterOptionEditor<TSarvikSCPOutputDirectoryEditor>(name);
    for (const char* name : {"ORMIC_CodePage", "QRCC_CodePage"})
        RegisterOptionEditor<TCodePageOptionEditor>(name);
    RegisterOptionEditor<TQrccIncludePathEditor>("QRCC_IncludePath");
    RegisterOptionEditor<TQrccDefinesEditor>("QRCC_Defines");
}

}  // namespace pellam
