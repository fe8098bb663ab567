#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pellam/source-model/project/OptionDirectives.h"
#include "pellam/source-model/project/SourceLists.h"
#include "tavrin/projects/code/Scanner.h"

namespace pellam {

/// `Application.Title := ...;`
struct TAppAssignment {
    /// Empty unless it is a string literal.
    std::string Value;
    /// With the blanks after it; where it would go when it is missing; nothing without an Application statement.
    std::optional<TTextSpan> Span;
};

/// `Application.CreateForm(ClassName, Variable);`
struct TCreatedForm {
    std::string Variable, ClassName;
    bool operator==(const TCreatedForm&) const = default;
};

/// What a parse found in the main source of a project.
struct TProjectLayout {
    /// The source as it was parsed: the editor's own block where the parse read that, else the scanner's copy.
    tavrin::TKeptText Text;

    /// The uses or contains clause.
    TUnitClause Uses;
    TUnitClause Requires;
    /// In a program those of its files, before the uses clause; in a package those of its options too.
    TDirectiveBlock Directives;
    int DirectivesPlace = 0;
    TDirectiveBlock LibraryNames;
    TDisabledSwitches DisabledSwitches;
    /// Whether a package's source states its image base, which it then keeps.
    bool StatesImageBase = false;

    /// "{$R *.res}", "{$R *.TLB}" with its "{CORBA}", and "{$E ext}". Empty when missing.
    TTextSpan Res, TypeLibrary, AppExt;
    bool IsTLBCorba = false;
    std::string AppFileExt;

    TAppAssignment AppTitle, AppHelpFile;
    std::vector<TCreatedForm> CreateForms;
    std::optional<TTextSpan> CreateFormsSpan;
    /// `Application.Run(Type.Create);`
    std::string AppWinFormType;
    TTextSpan AppWinFormRun;
};

}  // namespace pellam
