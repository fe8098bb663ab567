/*
 * Cuts a named section out of a skeleton file and keeps or drops its conditional lines by a list
 * of flags. TSiteSources chooses the file and turns an enum value into a section name, and
 * GetSourceFromTemplate reads the file and scans it line by line. The file is read again at each
 * call, so nothing is kept between calls.
 */
#include "quenmar/SiteSources.h"

#include "base/Encodings.h"
#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Personalities.h"

namespace quenmar {
namespace {

// Indexed by TSiteSourceIndex, so the order must follow that enum: stWebModuleIntf is 1 and gives
// "WebModuleIntf".
constexpr std::string_view SiteSourceNames[] = {"WebModuleSource",         "WebModuleIntf",
                                                "WebAppPageModuleFactory", "WebAppDataModuleFactory",
                                                "WebPageModuleFactory",    "WebDataModuleFactory"};
// Follows the order of TProducerTemplatesIndex in the same way: prodtXSLStandard is 3 and gives
// "XSLStandard".
constexpr std::string_view ProducerTemplateNames[] = {"EndUser", "PageLinks", "HTMLStandard", "XSLStandard",
                                                      "XSLDataPacket"};
constexpr std::string_view SectionMark = "@@";

// The first entry with the name decides, even if a later one differs. An entry without "=" is
// passed over, and a flag that is not listed is false.
bool FlagSet(const TStrings& flags, std::string_view name) {
    for (const auto& flag : flags) {
        const auto equals = flag.find('=');
        if (equals != std::string::npos && SameText(std::string_view(flag).substr(0, equals), name))
            return SameText(std::string_view(flag).substr(equals + 1), "TRUE");
    }
    return false;
}

}  // namespace

std::string_view SiteSourceName(TSiteSourceIndex index) { return SiteSourceNames[static_cast<size_t>(index)]; }

std::string_view ProducerTemplateName(TProducerTemplatesIndex index) {
    return ProducerTemplateNames[static_cast<size_t>(index)];
}

bool IsPascal(std::string_view personality) { return SameText(personality, sSarvikPersonality); }

std::string SkeletonFolder() { return JoinPath(InstallDirectory(), "share/pagewell"); }

std::string GetSourceFromTemplate(std::string_view fileName, std::string_view section, const TStrings& flags) {
    // With all line ends reduced to "\n", the scan has one kind to look for.
    const std::string text = AdjustLineBreaks(DecodeText(ReadFile(fileName)), "\n");
    std::string result;
    bool inSection = false, found = false;
    int skipping = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end is still read; start then lies past the text and ends the
        // loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        if (line.starts_with(SectionMark)) {
            const std::string_view directive = line.substr(SectionMark.size());
            if (StartsText(directive, "if ")) {
                // Counts the open conditions from the first false one inwards. A condition inside
                // a skipped part counts whatever its flag, so that its "endif" does not end the
                // skipping early: two nested ones, the outer false, give 1, 2, 1, 0. A true
                // condition outside a skipped part is not counted, and its "endif" finds 0.
                if (inSection && (skipping > 0 || !FlagSet(flags, Trim(directive.substr(3)))))
                    ++skipping;
                continue;
            }
            if (SameText(directive, "endif")) {
                if (skipping > 0)
                    --skipping;
                continue;
            }
            // The next section's mark ends the wanted one, so a second section of the same name is
            // not reached.
            if (inSection)
                break;
            inSection = found = SameText(directive, section);
            continue;
        }
        if (inSection && skipping == 0) {
            // CR LF goes between lines, so the result has none at its end. Blank lines at the
            // start of a section leave the result empty and so vanish.
            if (!result.empty())
                result += "\r\n";
            result += line;
        }
    }
    // Only a missing section throws; one that is there but empty returns empty text.
    if (!found)
        throw Exception(Format("The skeleton file %s has no section %s", fileName, section));
    return result;
}

std::string TSiteSources::ModuleSection(TSiteSourceIndex index, std::string_view personality) const {
    // Each personality other than the Pascal one gets the C++ skeletons.
    const char* file = IsPascal(personality) ? "SiteModules.pas" : "SiteModules.cpp";
    return GetSourceFromTemplate(JoinPath(SkeletonFolder(), file), SiteSourceName(index), FFlags);
}

std::string TSiteSources::TemplateSection(TProducerTemplatesIndex index) const {
    return GetSourceFromTemplate(JoinPath(SkeletonFolder(), "SiteTemplates.txt"), ProducerTemplateName(index), FFlags);
}

}  // namespace quenmar
