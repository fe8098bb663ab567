/*
 * Describes method types and compares them at three levels of strictness. SameMethods builds on
 * CompatibleMethods, which builds on SameParameters, so a change to a looser test also changes the
 * stricter ones. The language's own rules come in as the two compare functions.
 */
#include "tavrin/projects/code/MethodRecord.h"

#include <algorithm>

namespace tavrin {

bool TMethodRecord::HasResult() const {
    using enum TMethodKind;
    return Kind == Function || Kind == ClassFunction || Kind == ClassOperator || Kind == SafeFunction;
}

// Directives stay empty here, so SameMethods finds such a record different from one that has
// directives.
TMethodRecord EventInfoToTypeData(IEventInfo& eventInfo) {
    TMethodRecord method{.Kind = eventInfo.GetMethodKind(), .ResultType = eventInfo.GetResultType()};
    for (int i = 0, count = eventInfo.GetParamCount(); i < count; ++i)
        method.Params.push_back({eventInfo.GetParamFlags(i), eventInfo.GetParamName(i), eventInfo.GetParamType(i)});
    return method;
}

bool SameParameters(const TMethodRecord& a, const TMethodRecord& b, TCompareFlags compareFlags,
                    TCompareSymbols compareTypes) {
    // Lists of different lengths are unequal; parameters are compared in order, without their
    // names.
    return std::ranges::equal(a.Params, b.Params, [&](const TMethodParam& first, const TMethodParam& second) {
        return compareFlags(first.Flags, second.Flags) && compareTypes(first.TypeName, second.TypeName);
    });
}

bool CompatibleMethods(const TMethodRecord& a, const TMethodRecord& b, TCompareFlags compareFlags,
                       TCompareSymbols compareTypes) {
    // The kinds are equal by the time results are compared, so asking only the first method for
    // HasResult is enough.
    return a.Kind == b.Kind && SameParameters(a, b, compareFlags, compareTypes) &&
           (!a.HasResult() || compareTypes(a.ResultType, b.ResultType));
}

bool SameMethods(const TMethodRecord& a, const TMethodRecord& b, TCompareFlags compareFlags,
                 TCompareSymbols compareTypes) {
    return CompatibleMethods(a, b, compareFlags, compareTypes) && a.Directives == b.Directives &&
           std::ranges::equal(a.Params, b.Params, compareTypes, &TMethodParam::Name, &TMethodParam::Name);
}

}  // namespace tavrin
