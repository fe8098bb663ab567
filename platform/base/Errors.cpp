#include "base/Errors.h"

#include <cxxabi.h>

#include <cstdio>
#include <system_error>

#include "base/Threads.h"

inline namespace tessel {
namespace {

TErrorReporter& Reporter() {
    static TErrorReporter reporter;
    return reporter;
}

void ReportOnMainThread(const std::exception_ptr& error) noexcept try {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const std::exception& failure) {
        if (!Reporter())
            throw;
        Reporter()(failure);
    }
} catch (...) {
    std::fprintf(stderr, "%s\n", CurrentExceptionMessage().c_str());
}

}  // namespace

std::string ClassName(const std::type_info& type) {
    const std::unique_ptr<char, decltype(&std::free)> full(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr),
                                                           std::free);
    std::string_view name = full ? full.get() : type.name();
    name = name.substr(0, name.find('<'));
    return std::string(name.substr(name.rfind(':') + 1));
}

EOSError::EOSError(std::string_view attempt, int errorCode)
    : Exception(std::string(attempt) + ". " + SysErrorMessage(errorCode)), FErrorCode(errorCode) {}

std::string SysErrorMessage(int errorCode) {
    return std::generic_category().message(errorCode);
}

void HandleException() noexcept {
    if (IsMainThread())
        ReportOnMainThread(std::current_exception());
    else
        Post(nullptr, [error = std::current_exception()] { ReportOnMainThread(error); });
}

std::string CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Unknown error";
    }
}

TErrorReporter SetErrorReporter(TErrorReporter reporter) {
    return std::exchange(Reporter(), std::move(reporter));
}

}  // namespace tessel
