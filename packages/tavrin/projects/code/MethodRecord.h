#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/EventInfo.h"

namespace tavrin {

// clang-format off
enum class TProcedureDirective {
    Override, Virtual, Dynamic, Message, Abstract, Cdecl, Stdcall, Safecall, Export, Dispid, Far,
    Near, Pascal, Forward, Assembler, External, Inline, Register, Overload, Reintroduce, Deprecated,
    Platform, Library, VarArgs, Experimental, Static, Name, UnSafe, UnManaged, ILCode, Final, None,
};
// clang-format on
using TProcedureDirectives = TFlagSet<TProcedureDirective>;

struct TMethodParam {
    TParamFlags Flags;
    std::string Name;
    /// Of the elements, for an array; empty when the parameter has no type.
    std::string TypeName;
};

/// The type of a method, whether read from a source or told by the designer.
struct TMethodRecord {
    TMethodKind Kind = TMethodKind::Procedure;
    std::vector<TMethodParam> Params;
    std::string ResultType;
    TProcedureDirectives Directives;

    bool HasResult() const;
};

TMethodRecord EventInfoToTypeData(IEventInfo& eventInfo);

/// A language's rules for when two names, and two sets of parameter flags, are the same.
using TCompareSymbols = bool (*)(std::string_view ident1, std::string_view ident2);
using TCompareFlags = bool (*)(TParamFlags flags1, TParamFlags flags2);

/// Their flags and types agree.
bool SameParameters(const TMethodRecord& a, const TMethodRecord& b, TCompareFlags compareFlags,
                    TCompareSymbols compareTypes);
/// Their kinds, parameters and results agree: one can stand where the other is wanted.
bool CompatibleMethods(const TMethodRecord& a, const TMethodRecord& b, TCompareFlags compareFlags,
                       TCompareSymbols compareTypes);
/// They are compatible, and their parameter names and directives agree too.
bool SameMethods(const TMethodRecord& a, const TMethodRecord& b, TCompareFlags compareFlags,
                 TCompareSymbols compareTypes);

}  // namespace tavrin
