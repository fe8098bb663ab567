#pragma once

#include "plugin-api/Debugger.h"

namespace pellam {

/// The exceptions at which a debugger does not stop unless the user says so.
inline constexpr TDefaultLanguageException PasCppDefLangExceptions[] = {
    {"Sarvik EAbort Exceptions", "EAbort;EAbort *", "Tessel EAbort Exceptions"},
    {"Netwell Silent Exception", "ENwSilentException;ENwSilentException *", "Netwell Silent Exceptions"},
    {"Microsoft DAO Exceptions", "CDaoException *", "Microsoft DAO Exceptions"},
    {"System.Threading.SynchronizationLockException", "System.Threading.SynchronizationLockException",
     "System.Threading.SynchronizationLockException"},
    {"System.Threading.ThreadAbortException", "System.Threading.ThreadAbortException",
     "System.Threading.ThreadAbortException"},
};

}  // namespace pellam
