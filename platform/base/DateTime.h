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

/// The 32-bit packed local date and time of some interfaces and files. NoTime is -1.
int32_t ToPackedDate(TTimeStamp time);
TTimeStamp FromPackedDate(int32_t packed);

}  // namespace tessel
