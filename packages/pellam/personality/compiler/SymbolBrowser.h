#pragma once

#include "pellam/Pellam.h"
#include "tavrin/build/Compiler.h"

namespace pellam {

/// Only the compiler knows what is inside. Null is none.
using PSymbol = const struct TCompiledSymbol*;
using TSymList = std::vector<PSymbol>;

/// What the source expects at the place where a compile for code insight stopped.
// clang-format off
enum class TKibitzKind {
    None, Error, Field, Argument, StdArg, Type, Expr, Stmt, ConstExpr, Token, TokenClass, ProcDecl, QualName, FuncName,
    Break, Namespace
};
// clang-format on

struct TUnitFileName {
    std::string UnitName, FileName;
};

struct TKibitzRequest {
    std::string Options, FileName;
    std::vector<TUnitFileName> Units;
    std::string StopSrc;
    int StopLine = 0, StopCol = 0;
    bool DoMake = false;
};

struct TKibitzResult {
    TKibitzKind Kind = TKibitzKind::None;
    PSymbol Symbol = nullptr, Proc = nullptr;
    int FormalInx = 0;
    std::string PartialIden;
};

/// The compiler's knowledge of symbols. Hold the compiler lock for as long as any is in use.
// TODO(insight): it knows none yet, so each question finds nothing; those about a symbol come with the first that does.
class TSymbolBrowser {
public:
    TKibitzResult Kibitz(const TKibitzRequest&) { return {}; }
    TSymList GetValidSymbols(const TKibitzResult&) { return {}; }
    TSymList KibitzGetOverloads(const TKibitzResult&) { return {}; }

    PSymbol GetUnitSymbol(std::string_view /*options*/, std::string_view /*fileName*/, std::string_view /*unitName*/) {
        return nullptr;
    }
    PSymbol FindSymbol(std::string_view /*name*/, PSymbol /*scope*/) { return nullptr; }
    PSymbol FindSymSource(std::string_view /*name*/, TSourcePos& /*position*/) { return nullptr; }
};

}  // namespace pellam
