#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline namespace tessel {

/// Nanoseconds since the start of 1970, UTC.
using TTimeStamp = int64_t;
inline constexpr TTimeStamp NoTime = -1;
inline constexpr TTimeStamp NanosecondsPerSecond = 1'000'000'000;

/// A moment in local time.
struct TDateTimeParts {
    int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    auto operator<=>(const TDateTimeParts&) const = default;
};

TTimeStamp Now();
TDateTimeParts DecodeDateTime(TTimeStamp time);
TTimeStamp EncodeDateTime(const TDateTimeParts& parts);
/// Local time, by a strftime pattern.
std::string FormatDateTime(std::string_view pattern, TTimeStamp time);
/// Local time as the user's locale writes a date and a time, the locale named by LC_ALL, LC_TIME or LANG and read
/// once. The C and POSIX locales, whose date has a two-digit year in the US order, write 2027-01-02 10:33:52.
std::string FormatUserDateTime(TTimeStamp time);
/// The same in the named locale; a locale that is not installed writes as C does.
std::string FormatUserDateTime(TTimeStamp time, std::string_view locale);
/// The locale whose dates the user reads: the first of LC_ALL, LC_TIME and LANG that is set, else "C".
std::string UserTimeLocale();

/// The 32-bit packed local date and time of some interfaces and files. NoTime is -1.
int32_t ToPackedDate(TTimeStamp time);
TTimeStamp FromPackedDate(int32_t packed);

}  // namespace tessel
