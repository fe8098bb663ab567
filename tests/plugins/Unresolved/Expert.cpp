#include "plugin-api/Experts.h"

// An expert library built against a function that no library offers, as one built for another version of something
// it links with would be: the system's loader refuses it.

void FunctionThatNoLibraryOffers();

extern "C" [[gnu::visibility("default")]] bool INITWIZARD0001(IQuorvelIDEServices*, TWizardRegisterProc,
                                                              TWizardTerminateProc*) {
    FunctionThatNoLibraryOffers();
    return true;
}
