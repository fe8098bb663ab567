#pragma once

#include "plugin-api/Debugger.h"

namespace pellam {

/// The exceptions at which a debugger does not stop unless the user says so. Only classes that a program built here
/// can raise: the database classes of another system's C++ library and the managed runtime's thread exceptions have
/// no place in it.
inline constexpr TDefaultLanguageException PasCppDefLangExceptions[] = {
    {"Sarvik EAbort Exceptions", "EAbort;EAbort *", "Tessel EAbort Exceptions"},
    {"Netwell Silent Exception", "ENwSilentException;ENwSilentException *", "Netwell Silent Exceptions"},
};

}  // namespace pellam
