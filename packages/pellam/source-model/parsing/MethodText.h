#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pellam/Pellam.h"
#include "tavrin/projects/code/MethodRecord.h"

/// Method types as Pascal writes and compares them. A "|" in a text marks a place where FormatText may break the line.
namespace pellam {

/// "procedure", "class function" and so on.
std::string_view MethodPrefix(const TMethodRecord& method);

enum class TUseDirectives { No, Yes };
/// What follows the name, up to the last ";".
std::string MethodHeader(const TMethodRecord& method, TUseDirectives useDirectives);

enum class TParamText { Declarations, NamesOnly };
/// The parameters between the brackets; nothing at all when there are none.
std::string WriteParamList(std::span<const tavrin::TMethodParam> params, TParamText text, char open = '(', char close = ')');

/// Whether parameters are passed alike; "const" makes no difference.
bool SameFlags(TParamFlags a, TParamFlags b);
bool SameMethodType(std::string_view type1, std::string_view type2);

}  // namespace pellam
