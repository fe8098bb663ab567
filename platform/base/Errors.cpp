/*
 * Turns type names, error numbers and the exception being handled into text;
 * CurrentExceptionMessage rethrows to learn the type, so it needs an active exception.
 */
#include "base/Errors.h"

#include <cxxabi.h>

#include <system_error>

inline namespace tessel {

std::string ClassName(const std::type_info& type) {
    const std::unique_ptr<char, decltype(&std::free)> full(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr),
                                                           std::free);
    std::string_view name = full ? full.get() : type.name();
    // Template arguments go first, as they may hold colons: "ns::TBox<std::string>" becomes
    // "ns::TBox", then "TBox". Without a colon, npos + 1 is 0 and keeps the whole name.
    name = name.substr(0, name.find('<'));
    return std::string(name.substr(name.rfind(':') + 1));
}

EOSError::EOSError(std::string_view attempt, int errorCode)
    : Exception(std::string(attempt) + ". " + SysErrorMessage(errorCode)), FErrorCode(errorCode) {}

std::string SysErrorMessage(int errorCode) {
    return std::generic_category().message(errorCode);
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

}  // namespace tessel
