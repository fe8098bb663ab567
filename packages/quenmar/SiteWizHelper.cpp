/*
 * Connects a page options frame to the registries of page producers and producer templates, and to
 * the module services for names. The constructor installs the callbacks through which the frame
 * asks for its lists, a page name and the chosen template's text, then hands it the producers and
 * selects the first. Both lists depend on the frame's current producer, and the templates also on
 * its engine. ExtractTemplate leaves its result in FText and FHaveTemplate, which SaveOptions and
 * RestoreOptions carry along with the frame's own settings.
 */
#include "quenmar/SiteWizHelper.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "quenmar/ActiveScriptCat.h"
#include "quenmar/ProdTemplateReg.h"
#include "quenmar/SiteSources.h"
#include "quenmar/WProdReg.h"

namespace quenmar {

// ListEngines uses the address, not the value: a non-null Object tells an engine from the "(none)"
// entry.
const char EngineMarker = 'E';

TNewPageHelper::TNewPageHelper(TNewPageFrame& frame, std::string personality)
    : FFrame(frame), FPersonality(std::move(personality)) {
    // The callbacks capture this, so the helper must stay alive and at its address for as long as
    // the frame may call them.
    FFrame.OnPageNameOfClassName = [this](std::string_view name) { return PageNameOfClassName(name); };
    FFrame.OnListTemplates = [this](TListItems& items, int& index) { ListTemplates(items, index); };
    FFrame.OnListEngines = [this](TListItems& items, int& index) { ListEngines(items, index); };
    FFrame.OnExtractTemplate = [this] { return ExtractTemplate(); };
    const TListItems producers = ListProducers();
    FFrame.SetProducers(producers);
    FFrame.SetSelectedProducerInfo(
        producers.empty() ? nullptr : static_cast<const TModulePageProducerInfo*>(producers.front().Object));
}

// Each Object is the address of the registered info, not a copy, so an entry holds good only while
// that producer stays registered.
TListItems TNewPageHelper::ListProducers() {
    TListItems items;
    EnumRegisteredModulePageProducers(
        [&](const TModulePageProducerInfo& info) { items.push_back({info.ProducerName(), &info}); });
    return items;
}

void TNewPageHelper::ListTemplates(TListItems& items, int& defaultIndex) const {
    defaultIndex = -1;
    const auto* producer = FFrame.SelectedProducerInfo();
    if (!producer)
        return;
    std::vector<const TAbstractProducerTemplate*> templates;
    EnumRegisteredProducerTemplatesOfClass(producer->ComponentClass,
                                           [&](const TAbstractProducerTemplate& each) { templates.push_back(&each); });
    std::ranges::stable_sort(templates, [](const auto* a, const auto* b) {
        return CompareText(a->GetName(), b->GetName()) < 0;
    });
    const std::string engine = FFrame.ScriptEngine();
    std::erase_if(templates, [&](const TAbstractProducerTemplate* each) {
        return !each->SupportsScriptEngine(engine) || !each->SupportsFileType(producer->TemplateFileType);
    });
    for (const auto* each : templates) {
        // The index is the size of the list before the entry is added, counted after the filter.
        // When several templates claim to be the default, the last in name order wins.
        if (each->IsDefault(producer->ComponentClass))
            defaultIndex = static_cast<int>(items.size());
        items.push_back({each->GetName(), each});
    }
}

void TNewPageHelper::ListEngines(TListItems& items, int& defaultIndex) const {
    defaultIndex = -1;
    const auto* producer = FFrame.SelectedProducerInfo();
    if (!producer)
        return;
    for (const auto& language : ScriptLanguages())
        if (producer->SupportsScriptEngine(language))
            items.push_back({language, &EngineMarker});
    if (producer->SupportsScriptEngine(""))
        items.insert(items.begin(), TListItem{"(none)", nullptr});
    // The search follows the insertion of "(none)", so the index already counts it. Without
    // JScript the first real engine is preferred: "(none)", "VBScript" gives 1, while a list that
    // starts with an engine gives 0.
    const auto jscript = std::ranges::find_if(items, [](const TListItem& item) { return item.Text == "JScript"; });
    if (jscript != items.end())
        defaultIndex = static_cast<int>(jscript - items.begin());
    else
        defaultIndex = items.size() < 2 || items.front().Object ? 0 : 1;
    if (producer->RequiresScriptEngine() && items.empty())
        Guarded([&] { producer->RaiseMissingScriptEngine(); });
}

bool TNewPageHelper::ExtractTemplate() {
    FText.clear();
    const auto* selected = FFrame.SelectedTemplate();
    const auto* producer = FFrame.SelectedProducerInfo();
    // With no template or no producer selected the text stays empty and the result is still true;
    // only a failed GetText gives false.
    if (selected && producer)
        FHaveTemplate = selected->GetText(producer->ComponentClass, FFrame.ScriptEngine(), FText, producer->RequiredTags);
    else
        FHaveTemplate = true;
    return FHaveTemplate;
}

std::string TNewPageHelper::PageNameOfClassName(std::string_view className) const {
    const auto modules = Service<IOTAModuleServices>();
    const std::string suggested = Format("%sPage", className);
    if (!modules)
        return suggested;
    return modules->GetNewModuleAndClassName("Unit", IsPascal(FPersonality) ? ".pas" : ".cpp", suggested).ClassName;
}

void TNewPageHelper::SaveOptions() {
    FSaved = {.Producer = FFrame.SelectedProducerInfo(),
              .Template = FFrame.SelectedTemplate(),
              .Access = FFrame.Access(),
              .PageName = FFrame.PageName(),
              .Title = FFrame.PageTitle(),
              .ScriptEngine = FFrame.ScriptEngine(),
              .PageNameEdited = FFrame.PageNameEdited(),
              .TitleEdited = FFrame.TitleEdited(),
              .NewTemplateFile = FFrame.NewTemplateFile(),
              .HaveTemplate = FHaveTemplate,
              .Text = FText};
}

void TNewPageHelper::RestoreOptions() {
    FFrame.SetSelectedProducerInfo(FSaved.Producer);
    FFrame.SetSelectedTemplate(FSaved.Template);
    FFrame.SetAccess(FSaved.Access);
    FFrame.SetPageName(FSaved.PageName);
    FFrame.SetPageTitle(FSaved.Title);
    FFrame.SetPageNameEdited(FSaved.PageNameEdited);
    FFrame.SetTitleEdited(FSaved.TitleEdited);
    FFrame.SetScriptEngine(FSaved.ScriptEngine);
    FFrame.SetNewTemplateFile(FSaved.NewTemplateFile);
    // Comes after the frame's setters, so that the saved flag and text stand even if one of them
    // led to an ExtractTemplate call.
    FHaveTemplate = FSaved.HaveTemplate;
    FText = FSaved.Text;
}

}  // namespace quenmar
