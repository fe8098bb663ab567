#pragma once

#include "base/Errors.h"

inline namespace dravel {

/// A failure that the user can mend, as opposed to a fault of the IDE that would be worth a report.
struct ENonAIRException : Exception {
    using Exception::Exception;
};

/// A plug-in asked for something that cannot be done.
struct EOTAException : Exception {
    using Exception::Exception;
};

}  // namespace dravel
