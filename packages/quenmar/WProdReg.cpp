#include "quenmar/WProdReg.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/Errors.h"
#include "base/Format.h"
#include "quenmar/InetEnvOptions.h"

namespace quenmar {
namespace {

std::vector<std::unique_ptr<TModulePageProducerInfo>> Producers;

auto FindByName(std::string_view componentClass) {
    return std::ranges::find_if(Producers, [&](const auto& info) { return SameText(info->ComponentClass, componentClass); });
}

}  // namespace

std::string GetHTMLTemplateFileExt(std::string_view) { return TInternetEnvOptions::Read().HTMLExt; }

std::string GetXSLTemplateFileExt(std::string_view) { return "xsl"; }

const TStrings& NoScriptEngines() {
    static const TStrings marker;
    return marker;
}

bool TModulePageProducerInfo::SupportsScriptEngine(std::string_view engine) const {
    if (!SupportsScript && !engine.empty())
        return false;
    if (ScriptEngines.empty())
        return true;
    return std::ranges::any_of(ScriptEngines, [&](const std::string& name) { return SameText(name, engine); });
}

bool TModulePageProducerInfo::RequiresScriptEngine() const {
    return !ScriptEngines.empty() && std::ranges::none_of(ScriptEngines, &std::string::empty);
}

void TModulePageProducerInfo::RaiseMissingScriptEngine() const {
    if (ScriptEngines.size() > 1)
        throw Exception(Format("%0:s requires one of the following script engines which are not available on this "
                               "computer: %1:s",
                               ProducerName(), Join(ScriptEngines, ", ")));
    throw Exception(Format("%0:s requires the following script engine which is not available on this computer: %1:s",
                           ProducerName(), ScriptEngines.empty() ? std::string() : ScriptEngines.front()));
}

void RegisterModulePageProducers(const TStrings& classes, std::string_view requiredTags,
                                 const TStrings* scriptEngines, std::string_view templateFileType,
                                 TGetTemplateFileExtProc templateFileExt) {
    for (const auto& componentClass : classes) {
        if (FindByName(componentClass) != Producers.end())
            continue;
        auto info = std::make_unique<TModulePageProducerInfo>();
        info->ComponentClass = componentClass;
        info->RequiredTags = requiredTags;
        info->SupportsScript = scriptEngines != &NoScriptEngines();
        if (scriptEngines && info->SupportsScript)
            info->ScriptEngines = *scriptEngines;
        info->TemplateFileType = templateFileType;
        info->TemplateFileExtProc = templateFileExt ? templateFileExt : GetHTMLTemplateFileExt;
        Producers.push_back(std::move(info));
    }
}

void UnRegisterModulePageProducers(const TStrings& classes) {
    for (auto name = classes.rbegin(); name != classes.rend(); ++name)
        if (auto found = FindByName(*name); found != Producers.end())
            Producers.erase(found);
}

void EnumRegisteredModulePageProducers(const std::function<void(const TModulePageProducerInfo&)>& proc) {
    // A copy of the pointers: a procedure may register more.
    std::vector<const TModulePageProducerInfo*> infos;
    for (const auto& info : Producers)
        infos.push_back(info.get());
    for (const auto* info : infos)
        proc(*info);
}

const TModulePageProducerInfo* FindModulePageProducerInfo(std::string_view componentClass) {
    const auto found = std::ranges::find_if(Producers, [&](const auto& info) { return info->ComponentClass == componentClass; });
    return found == Producers.end() ? nullptr : found->get();
}

void InitProducerRegistry() { Producers.clear(); }

void DoneProducerRegistry() { Producers.clear(); }

}  // namespace quenmar
