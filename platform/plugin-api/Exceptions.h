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

/// A stream given to a root to read later was never read, and nothing failed: the root closed first, or was given a
/// later stream in its place. The stream is still the giver's, as it was.
struct EStreamLeftUnread : EAbort {
    EStreamLeftUnread() : EAbort("The stream was left unread") {}
};

}  // namespace dravel
