// How a caught exception reaches the user (Errors.h): on the main thread, whichever thread caught it.

#include <cstdio>

#include "base/Errors.h"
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

void HandleException() noexcept {
    if (IsMainThread())
        ReportOnMainThread(std::current_exception());
    else
        Post(nullptr, [error = std::current_exception()] { ReportOnMainThread(error); });
}

TErrorReporter SetErrorReporter(TErrorReporter reporter) {
    return std::exchange(Reporter(), std::move(reporter));
}

}  // namespace tessel
