#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

inline namespace tessel {

/// The name of a class without its namespaces: `ClassName(typeid(*this))`.
std::string ClassName(const std::type_info& type);

/// A failure with a message for the user. A new kind is one line: `struct EKind : Exception { using Exception::Exception; };`
class Exception : public std::runtime_error {
public:
    explicit Exception(std::string_view message, int helpContext = 0)
        : std::runtime_error(std::string(message)), FHelpContext(helpContext) {}

    std::string Message() const { return what(); }
    int HelpContext() const { return FHelpContext; }
    std::string ClassName() const { return tessel::ClassName(typeid(*this)); }

private:
    int FHelpContext;
};

/// Ends an operation without a message, as when the user cancels.
struct EAbort : Exception {
    explicit EAbort(std::string_view message = "Operation aborted", int helpContext = 0)
        : Exception(message, helpContext) {}
};

// clang-format off
struct EConvertError : Exception { using Exception::Exception; };
struct EIntfCastError : Exception { using Exception::Exception; };
struct EInvalidOperation : Exception { using Exception::Exception; };
struct EListError : Exception { using Exception::Exception; };
struct EStreamError : Exception { using Exception::Exception; };
// clang-format on

/// A failed system call. The message is what was tried, then the system's reason.
class EOSError : public Exception {
public:
    EOSError(std::string_view attempt, int errorCode);
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

std::string SysErrorMessage(int errorCode);

/// Shows the exception being handled to the user, unless it is an EAbort. Call it in a catch block, on any thread.
void HandleException() noexcept;
/// The message of the exception being handled.
std::string CurrentExceptionMessage();

/// Sets how HandleException shows an error, and answers the previous way. Without one, errors go to standard error.
using TErrorReporter = std::function<void(const std::exception&)>;
TErrorReporter SetErrorReporter(TErrorReporter reporter);

/// Runs the work and reports what it throws. Answers whether it finished.
template <class F>
bool Guarded(F&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

}  // namespace tessel
