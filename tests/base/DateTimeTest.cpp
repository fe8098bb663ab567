/*
 * Checks how a time is written for the user: the text that each locale gives, and which
 * environment variable chooses the locale. The second test ends by joining the two, formatting
 * without naming a locale.
 */
#include "base/DateTime.h"

#include <gmock/gmock.h>

#include <locale.h>

#include <string>

#include "base/EnvironmentVariables.h"

namespace {

bool Installed(const char* name) {
    // Null comes back when the system lacks the locale. The object serves only this question, so
    // it is freed at once.
    const locale_t locale = newlocale(LC_TIME_MASK, name, locale_t{});
    if (locale)
        freelocale(locale);
    return locale != nullptr;
}

TEST(UserDateTime, IsWrittenAsTheLocaleWritesItWithAFourDigitYearInThePortableLocale) {
    const TTimeStamp at = EncodeDateTime({2027, 1, 2, 10, 33, 52});
    struct {
        const char* Locale;
        const char* Expected;
        // Set where the expected text needs the locale's own data on the machine.
        bool Installed = false;
    } const cases[] = {
        {"C", "2027-01-02 10:33:52"},
        {"POSIX", "2027-01-02 10:33:52"},
        {"C.UTF-8", "2027-01-02 10:33:52"},
        {"", "2027-01-02 10:33:52"},
        {"xx_NOWHERE.UTF-8", "2027-01-02 10:33:52"},  // not installed: as the portable locale
        {"en_US.UTF-8", "01/02/2027 10:33:52 AM", true},
        {"de_DE.UTF-8", "02.01.2027 10:33:52", true},
    };
    for (const auto& each : cases) {
        // A missing locale fails the test rather than passing unnoticed. The comparison is
        // skipped, as its mismatch would only blur the cause, and the other rows still run.
        if (each.Installed && !Installed(each.Locale)) {
            ADD_FAILURE() << each.Locale << " is not installed: the build's configure step generates it";
            continue;
        }
        EXPECT_EQ(FormatUserDateTime(at, each.Locale), each.Expected) << each.Locale;
    }
}

TEST(UserDateTime, TheUsersLocaleIsTheFirstOfLcAllLcTimeAndLangThatIsSet) {
    // Every test runs in a process of its own, so the IDE's variables are ours to change.
    struct {
        // Null deletes a variable, while "" sets it to nothing. The last row shows that empty ones
        // are passed over in favour of LANG.
        const char *All, *Time, *Lang, *Expected;
    } const cases[] = {
        {nullptr, nullptr, nullptr, "C"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"},
        {"C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "C.UTF-8"},
        {"", "", "de_DE.UTF-8", "de_DE.UTF-8"},
    };
    const auto put = [](const char* name, const char* value) {
        if (value)
            SetEnvironmentVariable(name, value);
        else
            DeleteEnvironmentVariable(name);
    };
    // Each row puts all three, so nothing is left from the row before.
    for (const auto& each : cases) {
        put("LC_ALL", each.All);
        put("LC_TIME", each.Time);
        put("LANG", each.Lang);
        EXPECT_EQ(UserTimeLocale(), each.Expected);
    }
    SetEnvironmentVariable("LC_ALL", "de_DE.UTF-8");
    // Stops here if the locale is missing, since the text below could not then be expected.
    ASSERT_TRUE(Installed("de_DE.UTF-8"));
    EXPECT_EQ(FormatUserDateTime(EncodeDateTime({2027, 1, 2, 10, 33, 52})), "02.01.2027 10:33:52");
}

}  // namespace
