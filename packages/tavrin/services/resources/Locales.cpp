/*
 * Maps numeric locale ids and the environment's locale settings onto one fixed table of languages.
 * Lookups by number and by environment code both scan that table from the top and fall back to US
 * English, while the list of message languages is built from the environment alone and may name
 * languages that the table lacks.
 */
#include "tavrin/services/resources/Locales.h"

#include "base/Environment.h"

namespace tavrin {
namespace {

constexpr uint16_t USEnglish = 0x0409;

// The order matters: where a language has several entries, a match by language alone takes the
// first, so 0x1009 gives en_US rather than en_GB.
constexpr TLocaleData Locales[] = {
    {0x0401, "ar_SA", "Arabic", 1256},
    {0x0402, "bg_BG", "Bulgarian", 1251},
    {0x0804, "zh_CN", "Chinese (Simplified)", 936},
    {0x0404, "zh_TW", "Chinese (Traditional)", 950},
    {0x041A, "hr_HR", "Croatian", 1250},
    {0x0405, "cs_CZ", "Czech", 1250},
    {0x0406, "da_DK", "Danish", 1252},
    {0x0413, "nl_NL", "Dutch", 1252},
    {0x0409, "en_US", "English (US)", 1252},
    {0x0809, "en_GB", "English (United Kingdom)", 1252},
    {0x0425, "et_EE", "Estonian", 1257},
    {0x040B, "fi_FI", "Finnish", 1252},
    {0x040C, "fr_FR", "French", 1252},
    {0x0407, "de_DE", "German", 1252},
    {0x0408, "el_GR", "Greek", 1253},
    {0x040D, "he_IL", "Hebrew", 1255},
    {0x040E, "hu_HU", "Hungarian", 1250},
    {0x0421, "id_ID", "Indonesian", 1252},
    {0x0410, "it_IT", "Italian", 1252},
    {0x0411, "ja_JP", "Japanese", 932},
    {0x0412, "ko_KR", "Korean", 949},
    {0x0426, "lv_LV", "Latvian", 1257},
    {0x0427, "lt_LT", "Lithuanian", 1257},
    {0x0414, "nb_NO", "Norwegian", 1252},
    {0x0415, "pl_PL", "Polish", 1250},
    {0x0416, "pt_BR", "Portuguese (Brazil)", 1252},
    {0x0816, "pt_PT", "Portuguese (Portugal)", 1252},
    {0x0418, "ro_RO", "Romanian", 1250},
    {0x0419, "ru_RU", "Russian", 1251},
    {0x041B, "sk_SK", "Slovak", 1250},
    {0x0424, "sl_SI", "Slovenian", 1250},
    {0x0C0A, "es_ES", "Spanish", 1252},
    {0x041D, "sv_SE", "Swedish", 1252},
    {0x041E, "th_TH", "Thai", 874},
    {0x041F, "tr_TR", "Turkish", 1254},
    {0x0422, "uk_UA", "Ukrainian", 1251},
    {0x042A, "vi_VN", "Vietnamese", 1258},
};

/// The bits above these name the country.
uint32_t LanguageOf(uint32_t locale) {
    return locale & 0x3FF;
}

}  // namespace

std::span<const TLocaleData> KnownLocales() {
    return Locales;
}

const TLocaleData& GetLocaleData(uint32_t locale) {
    for (const TLocaleData& known : Locales)
        if (known.Id == locale)
            return known;
    for (const TLocaleData& known : Locales)
        if (LanguageOf(known.Id) == LanguageOf(locale))
            return known;
    // Ends after one further call, since the table holds this id; removing that row would make the
    // recursion endless.
    return GetLocaleData(USEnglish);
}

bool IsLanguageLocale(uint32_t locale) {
    return LanguageOf(locale) != 0;
}

uint16_t UserDefaultLocale() {
    std::string code = GetEnvironmentVariable("LC_ALL");
    if (code.empty())
        code = GetEnvironmentVariable("LANG");
    constexpr size_t WholeCode = std::size("en_US") - 1, LanguagePart = std::size("en_") - 1;
    // Whole codes are tried against the entire table before languages, or "pt_PT" would stop at
    // pt_BR. "de_AT.UTF-8" fails with five characters, then matches "de_" and gives 0x0407. A bare
    // "de" has no underscore and ends as US English.
    for (size_t length : {WholeCode, LanguagePart})
        for (const TLocaleData& known : Locales)
            if (code.starts_with(known.Code.substr(0, length)))
                return known.Id;
    return USEnglish;
}

TStrings PreferredUILanguages() {
    // The first variable that yields a list decides alone; later ones are not merged in.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        TStrings languages;
        for (const std::string& locale : SplitList(GetEnvironmentVariable(variable), ':')) {
            // Cuts off encoding and modifier: "de_AT.UTF-8" becomes "de_AT", then "de-AT".
            const std::string code = locale.substr(0, locale.find_first_of(".@"));
            languages.push_back(code == "C" || code == "POSIX" ? "en-US" : ReplaceStr(code, "_", "-"));
        }
        if (!languages.empty())
            return languages;
    }
    return {"en-US"};
}

}  // namespace tavrin
