#include "quenmar/ProdTemplateReg.h"

#include <algorithm>
#include <iterator>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "quenmar/SiteSources.h"
#include "quenmar/WebClasses.h"

namespace quenmar {
namespace {

struct TProducerTemplatesInfo {
    std::string NameSpace;
    const TAbstractProducerTemplates* Templates;
};

std::vector<TProducerTemplatesInfo> Registry;

bool ListHolds(const TStrings& list, std::string_view name) {
    return std::ranges::any_of(list, [&](const std::string& item) { return SameText(item, name); });
}

}  // namespace

bool TAbstractProducerTemplate::GetText(std::string_view, std::string_view, std::string& text,
                                        std::string_view) const {
    text.clear();
    return true;
}
bool TAbstractProducerTemplate::SupportsClass(std::string_view) const { return true; }
bool TAbstractProducerTemplate::SupportsScriptEngine(std::string_view) const { return true; }
bool TAbstractProducerTemplate::IsDefault(std::string_view) const { return false; }
bool TAbstractProducerTemplate::SupportsFileType(std::string_view) const { return true; }

TFormatProducerTemplate::TFormatProducerTemplate(std::string name, TStrings supportedClasses,
                                                 TStrings requiredAncestors, TStrings templateFileTypes,
                                                 bool isDefault)
    : FName(std::move(name)),
      FSupportedClasses(std::move(supportedClasses)),
      FRequiredAncestors(std::move(requiredAncestors)),
      FFileTypes(std::move(templateFileTypes)),
      FDefault(isDefault) {}

bool TFormatProducerTemplate::GetText(std::string_view, std::string_view, std::string& text,
                                      std::string_view requiredTags) const {
    text = Format(GetFormat(), requiredTags);
    return true;
}

bool TFormatProducerTemplate::SupportsClass(std::string_view componentClass) const {
    const auto inherits = [&](const std::string& ancestor) { return ClassInheritsFrom(componentClass, ancestor); };
    if (!std::ranges::all_of(FRequiredAncestors, inherits))
        return false;
    return FSupportedClasses.empty() || std::ranges::any_of(FSupportedClasses, inherits);
}

bool TFormatProducerTemplate::SupportsFileType(std::string_view fileType) const {
    return FFileTypes.empty() || ListHolds(FFileTypes, fileType);
}

TFormatProducerTemplateScript::TFormatProducerTemplateScript(std::string name, TStrings supportedClasses,
                                                             TStrings requiredAncestors, TStrings templateFileTypes,
                                                             bool isDefault, const TStrings* engines)
    : TFormatProducerTemplate(std::move(name), std::move(supportedClasses), std::move(requiredAncestors),
                              std::move(templateFileTypes), isDefault),
      FEngines(engines ? *engines : TStrings{"", "JScript"}) {}

bool TFormatProducerTemplateScript::SupportsScriptEngine(std::string_view engine) const {
    return ListHolds(FEngines, engine);
}

std::string TTemplateStreamSource::Text() const {
    FStream->clear();
    FStream->seekg(0);
    std::string bytes{std::istreambuf_iterator<char>(*FStream), std::istreambuf_iterator<char>()};
    if (FStream->bad())
        throw Exception("The template's stream cannot be read");
    return DecodeText(bytes);
}

TStandardProducerTemplates::TStandardProducerTemplates() {
    const TSiteSources sources;
    const auto section = [&](TProducerTemplatesIndex index) { return sources.TemplateSection(index); };
    const std::string pageLinks = Format(section(TProducerTemplatesIndex::prodtPageLinks), "|");
    const std::string endUser = Format(section(TProducerTemplatesIndex::prodtEndUser), "|");
    Add(std::make_unique<TProducerTemplateScriptString>(
        "Standard", Format(section(TProducerTemplatesIndex::prodtHTMLStandard), "|", pageLinks, endUser), TStrings{},
        TStrings{}, TStrings{"HTML"}, true));
    Add(std::make_unique<TProducerTemplateScriptString>(
        "Standard", Format(section(TProducerTemplatesIndex::prodtXSLStandard), "|"), TStrings{}, TStrings{},
        TStrings{"XSL"}, true));
    Add(std::make_unique<TProducerTemplateScriptString>(
        "Data Packet", Format(section(TProducerTemplatesIndex::prodtXSLDataPacket), "|"), TStrings{}, TStrings{},
        TStrings{"XSL"}, false));
    Add(std::make_unique<TProducerTemplateString>(sBlankTemplateName, "%0:s"));
}

void RegisterProducerTemplates(std::string_view nameSpace, const TAbstractProducerTemplates* templates) {
    if (!templates ||
        std::ranges::any_of(Registry, [&](const TProducerTemplatesInfo& info) { return info.Templates == templates; }))
        return;
    Registry.push_back({std::string(nameSpace), templates});
}

void UnRegisterProducerTemplates(std::string_view nameSpace) {
    std::erase_if(Registry, [&](const TProducerTemplatesInfo& info) { return SameText(info.NameSpace, nameSpace); });
}

void EnumRegisteredProducerTemplates(
    const std::function<void(std::string_view, const TAbstractProducerTemplates&)>& proc) {
    for (const auto& info : std::vector(Registry))
        proc(info.NameSpace, *info.Templates);
}

void EnumRegisteredProducerTemplatesOfClass(std::string_view componentClass,
                                            const std::function<void(const TAbstractProducerTemplate&)>& proc) {
    for (const auto& info : std::vector(Registry))
        for (int i = 0; i < info.Templates->GetCount(); ++i)
            if (const auto* producerTemplate = info.Templates->GetTemplate(i);
                producerTemplate && producerTemplate->SupportsClass(componentClass))
                proc(*producerTemplate);
}

}  // namespace quenmar
