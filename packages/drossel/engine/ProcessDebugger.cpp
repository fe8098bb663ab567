/*
 * Answers which process states count as paused and turns the kernel's error numbers into the text
 * and help context shown to the user; both functions keep no state, so they can be called in any
 * order.
 */
#include "drossel/engine/ProcessDebugger.h"

#include "base/Format.h"

namespace drossel {
namespace {

struct TErrorText {
    uint16_t Error;
    std::string_view Text;
};

// Searched from the top by number, so the order is free and gaps are allowed: a number without a
// row gets the general text that carries the number itself.
constexpr TErrorText ErrorTexts[] = {
    {1, "Unable to create process"},
    {2, "Unable to terminate process"},
    {3, "Debug process is already running"},
    {4, "Unable to access debug process memory"},
    {5, "Debug process not initialized"},
    {6, "Cannot load evaluator"},
    {7, "Could not find program"},
    {8, "Unable to scan program's header"},
    {9, "Invalid debugger request"},
    {10, "Debug process already stopped"},
    {11, "Evaluate failed"},
    {12, "Modify failed"},
    {13, "Evaluate condition failed"},
    {14, "Attempted to step to location with no source"},
    {15, "Attempted to step while at a location with no source"},
    {16, "Invalid debug process image list"},
    {17, "Can not debug this type of executable"},
    {18, "Unable to restart an attached or spawned process"},
    {19, "Invalid debug kernel option"},
    {20, "Unable to perform nested evaluation"},
    {21, "Step operation canceled"},
    {22, "Can not debug a DOS executable"},
    {23, "Can not debug a 16-bit executable"},
    {24, "Java class has no 'main'"},
    {25, "Unable to connect to remote host"},
    {26, "Not connected to remote host"},
    {27, "Remote host disconnected"},
    // 28 said which systems allowed debugging several processes; every Linux does.
    {32, "Unable to spawn launcher"},
    {40, "The debugger program stopped or could not be started"},
    {41, "The system refused to let the debugger attach to the process"},
};

constexpr int WebServerHelpContext = 3381;

}  // namespace

// Running and Stopping, for instance, answer false: a process that has been asked to end no longer
// counts as paused.
bool IsPausedState(TProcessState state) {
    return state == TProcessState::Stopped || state == TProcessState::Fault || state == TProcessState::ResFault ||
           state == TProcessState::Exception;
}

// The help context is cleared before anything else, so a caller that reuses its variable does not
// keep the value of an earlier error; null means that the caller does not want it.
std::string VornErrorMessage(uint16_t error, int* helpContext) {
    if (helpContext)
        *helpContext = 0;
    if (error == 33) {
        if (helpContext)
            *helpContext = WebServerHelpContext;
        // The worker process that the web server runs programs in has no name of its own here.
        return "Unable to start debugging on the web server.";
    }
    // Error 4 gives "Unable to access debug process memory", while 29 matches no row and falls
    // through to "Debugger kernel error.  Error code: 29".
    for (const auto& [number, text] : ErrorTexts)
        if (number == error)
            return std::string(text);
    return Format("Debugger kernel error.  Error code: %d", error);
}

}  // namespace drossel
