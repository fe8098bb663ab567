/*
 * Converts between nanosecond time stamps and local time as parts, as text and as a packed 32-bit
 * number. Everything that reads a stamp goes through LocalTime, and EncodeDateTime leads back from
 * parts by way of mktime. The packed form is built on these two conversions, so it follows the
 * machine's time zone as well.
 */
#include "base/DateTime.h"

#include <locale.h>

#include <ctime>

#include "base/EnvironmentVariables.h"

inline namespace tessel {
namespace {

constexpr TTimeStamp NanosecondsPerMillisecond = 1'000'000;
constexpr int FirstPackedYear = 1980, LastPackedYear = 2107;

std::tm LocalTime(TTimeStamp time) {
    const std::time_t seconds = time / NanosecondsPerSecond;
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

bool IsPortableLocale(std::string_view name) {
    // An empty name counts as portable because newlocale would take it to mean the environment's
    // locale.
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

/// A locale's time formats, read once; null for the portable locale.
class TTimeLocale {
public:
    explicit TTimeLocale(std::string_view name) {
        // A failed newlocale also leaves null, so Format needs only one test for both cases.
        if (!IsPortableLocale(name))
            FLocale = newlocale(LC_TIME_MASK, std::string(name).c_str(), locale_t{});
    }
    ~TTimeLocale() {
        if (FLocale)
            freelocale(FLocale);
    }
    // A copy would free the same locale twice.
    TTimeLocale(const TTimeLocale&) = delete;
    TTimeLocale& operator=(const TTimeLocale&) = delete;

    std::string Format(TTimeStamp time) const {
        const std::tm local = LocalTime(time);
        char buffer[256];
        if (!FLocale)
            return {buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local)};
        return {buffer, strftime_l(buffer, sizeof buffer, "%x %X", &local, FLocale)};
    }

private:
    locale_t FLocale = nullptr;
};

}  // namespace

std::string UserTimeLocale() {
    // A variable that is set but empty is passed over like one that is not set.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
        if (std::string value = GetEnvironmentVariable(variable); !value.empty())
            return value;
    return "C";
}

std::string FormatUserDateTime(TTimeStamp time) {
    static const TTimeLocale user(UserTimeLocale());
    return user.Format(time);
}

std::string FormatUserDateTime(TTimeStamp time, std::string_view locale) {
    return TTimeLocale(locale).Format(time);
}

TTimeStamp Now() {
    return std::chrono::nanoseconds(std::chrono::system_clock::now().time_since_epoch()).count();
}

TDateTimeParts DecodeDateTime(TTimeStamp time) {
    const std::tm local = LocalTime(time);
    const auto millisecond = static_cast<int>(time % NanosecondsPerSecond / NanosecondsPerMillisecond);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     millisecond};
}

TTimeStamp EncodeDateTime(const TDateTimeParts& parts) {
    // The largest count of seconds that still fits in nanoseconds with the milliseconds added:
    // 9223372036 less 1.
    constexpr std::time_t Limit = std::numeric_limits<TTimeStamp>::max() / NanosecondsPerSecond - 1;
    std::tm local{.tm_sec = parts.Second,
                  .tm_min = parts.Minute,
                  .tm_hour = parts.Hour,
                  .tm_mday = parts.Day,
                  .tm_mon = parts.Month - 1,
                  .tm_year = parts.Year - 1900,
                  .tm_isdst = -1};
    return std::clamp(std::mktime(&local), -Limit, Limit) * NanosecondsPerSecond +
           parts.Millisecond % 1000 * NanosecondsPerMillisecond;
}

std::string FormatDateTime(std::string_view pattern, TTimeStamp time) {
    const std::tm local = LocalTime(time);
    char buffer[256];
    // A text that does not fit in the buffer makes strftime return 0, which gives an empty string.
    return {buffer, std::strftime(buffer, sizeof buffer, std::string(pattern).c_str(), &local)};
}

int32_t ToPackedDate(TTimeStamp time) {
    if (time == NoTime)
        return -1;
    const auto at = DecodeDateTime(time);
    // Seven bits hold the year, so years outside the range take the nearest end: 1975 is stored as
    // 1980. From 2044 on the top bit is set and the result is negative.
    const uint32_t year = std::clamp(at.Year, FirstPackedYear, LastPackedYear) - FirstPackedYear;
    // For 2027-01-02 10:33:52 the fields are 47, 1, 2, 10, 33 and 26, together 1579308090. An odd
    // second is lost: 53 comes back as 52. No real date gives -1, as that would need month 15.
    return static_cast<int32_t>(year << 25 | at.Month << 21 | at.Day << 16 | at.Hour << 11 | at.Minute << 5 |
                                at.Second / 2);
}

TTimeStamp FromPackedDate(int32_t packed) {
    if (packed == -1)
        return NoTime;
    // The shift of a negative number brings in copies of the sign bit, which the mask removes.
    const auto field = [packed](int shift, int bits) { return packed >> shift & ((1 << bits) - 1); };
    return EncodeDateTime(
        {FirstPackedYear + field(25, 7), field(21, 4), field(16, 5), field(11, 5), field(5, 6), field(0, 5) * 2});
}

}  // namespace tessel
