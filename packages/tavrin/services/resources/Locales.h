#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/Text.h"

/// The numbers by which resource files name a language.
namespace tavrin {

struct TLocaleData {
    uint16_t Id;
    /// As the environment has it, e.g. "en_US".
    std::string_view Code;
    std::string_view Name;
    uint16_t AnsiCodePage;
};

/// Those that the IDE offers, sorted by name.
std::span<const TLocaleData> KnownLocales();
/// That locale, else another of its language, else US English.
const TLocaleData& GetLocaleData(uint32_t locale);
/// Whether it names a language at all, unlike the neutral locales.
bool IsLanguageLocale(uint32_t locale);
/// From LC_ALL or LANG.
uint16_t UserDefaultLocale();
/// The languages that the user wants messages in, as "de-AT", the most wanted first. Never empty.
TStrings PreferredUILanguages();

}  // namespace tavrin
