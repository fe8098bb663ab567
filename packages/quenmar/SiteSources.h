#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

/// The skeletons that the web module creators fill in. A skeleton file holds sections: a line "@@Name" begins the
/// section Name, which runs to the next such line; text before the first section is a comment. Within a section,
/// the lines between "@@if Flag" and "@@endif" count only when the flag is "TRUE" in the flag list.
namespace quenmar {

/// The section of the file, with CR LF line ends. Throws for a missing file and an Exception that names
/// the section when the file lacks it.
std::string GetSourceFromTemplate(std::string_view fileName, std::string_view section, const TStrings& flags);

/// The folder of the skeleton files, under the installation's share/.
std::string SkeletonFolder();

enum class TSiteSourceIndex {
    stWebModuleSource,
    stWebModuleIntf,
    stWebAppPageModuleFactory,
    stWebAppDataModuleFactory,
    stWebPageModuleFactory,
    stWebDataModuleFactory
};

enum class TProducerTemplatesIndex { prodtEndUser, prodtPageLinks, prodtHTMLStandard, prodtXSLStandard, prodtXSLDataPacket };

std::string_view SiteSourceName(TSiteSourceIndex index);
std::string_view ProducerTemplateName(TProducerTemplatesIndex index);

/// Whether the personality is the Pascal one.
bool IsPascal(std::string_view personality);

/// Reads the module skeletons of a personality and the template starting texts. Each creator of a module, a program
/// or the standard templates reads them through one of its own, with the package's flags unless it is given others.
class TSiteSources {
public:
    TSiteSources() : FFlags{"Pagewell=TRUE"} {}
    explicit TSiteSources(TStrings flags) : FFlags(std::move(flags)) {}

    std::string ModuleSection(TSiteSourceIndex index, std::string_view personality) const;
    std::string TemplateSection(TProducerTemplatesIndex index) const;
    const TStrings& Flags() const { return FFlags; }

private:
    TStrings FFlags;
};

}  // namespace quenmar
