#pragma once

#include <string>

#include "base/FlagSet.h"
#include "base/Interfaces.h"

inline namespace dravel {

enum class TMethodKind {
    Procedure,
    Function,
    Constructor,
    Destructor,
    ClassProcedure,
    ClassFunction,
    ClassConstructor,
    ClassDestructor,
    ClassOperator,
    SafeProcedure,
    SafeFunction,
};

enum class TParamFlag { Var, Const, Array, Address, Reference, Out };
using TParamFlags = TFlagSet<TParamFlag>;

/// The type of an event, as the designer knows it.
struct IEventInfo : virtual IInterface {
    virtual TMethodKind GetMethodKind() = 0;
    virtual int GetParamCount() = 0;
    virtual std::string GetParamName(int index) = 0;
    virtual std::string GetParamType(int index) = 0;
    virtual TParamFlags GetParamFlags(int index) = 0;
    /// Empty for a procedure.
    virtual std::string GetResultType() = 0;
};

}  // namespace dravel
