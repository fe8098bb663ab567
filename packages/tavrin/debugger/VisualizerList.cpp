#include "tavrin/debugger/VisualizerList.h"

#include <map>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

constexpr char VisualizersSection[] = "Debugging\\Visualizers";

using IReplacer = IOTADebuggerVisualizerValueReplacer;
using IInspector = IOTADebuggerVisualizerCustomInspector;
using IViewer = IOTADebuggerVisualizerExternalViewer;

}  // namespace

template <class I>
std::vector<Ref<I>> TVisualizerList::OfType(std::string_view type) const {
    std::vector<Ref<I>> found;
    for (const TItem& item : FLinearList)
        // Pascal's type names ignore case.
        if (item.Enabled && std::ranges::any_of(item.Types, [&](const TOTAVisualizedType& each) {
                return SameText(each.TypeName, type);
            }))
            if (auto visualizer = Supports<I>(item.Visualizer))
                found.push_back(std::move(visualizer));
    return found;
}

template <class I>
std::vector<Ref<I>> TVisualizerList::Inherited(std::string_view type, const Ref<IOTAThread>& thread) const {
    std::vector<Ref<I>> found;
    if (!thread || type.empty())
        return found;
    const auto isAncestor = [&](const TOTAVisualizedType& base) {
        return base.AllDescendants && !SameText(type, base.TypeName) && thread->IsDescendantOf(type, base.TypeName);
    };
    for (const TItem& item : FLinearList)
        if (auto visualizer = Supports<I>(item.Visualizer))
            if (item.Enabled && std::ranges::any_of(item.Types, isAncestor))
                found.push_back(std::move(visualizer));
    return found;
}

template <class I>
Ref<I> TVisualizerList::FindOnly(std::string_view type, const Ref<IOTAThread>& thread) const {
    const auto found = OfType<IOTADebuggerVisualizer>(type).empty() ? Inherited<I>(type, thread) : OfType<I>(type);
    return found.empty() ? nullptr : found.front();
}

void TVisualizerList::Add(TVisualizer visualizer) {
    FLinearList.push_back({visualizer, visualizer->GetSupportedTypes()});
    if (AppIniFile().ReadBool(VisualizersSection, visualizer->GetVisualizerIdentifier(), true))
        Enable(FLinearList.back(), true);
}

void TVisualizerList::Remove(const TVisualizer& visualizer) {
    std::erase_if(FLinearList, [visualizer](const TItem& item) { return item.Visualizer == visualizer; });
    Changed.Send();
}

std::vector<TVisualizerList::TVisualizer> TVisualizerList::Items() const {
    std::vector<TVisualizer> items;
    std::ranges::transform(FLinearList, std::back_inserter(items), &TItem::Visualizer);
    return items;
}

bool TVisualizerList::GetEnabled(const TVisualizer& visualizer) const {
    const auto item = std::ranges::find(FLinearList, visualizer, &TItem::Visualizer);
    return item != FLinearList.end() && item->Enabled;
}

void TVisualizerList::SetEnabled(const TVisualizer& visualizer, bool enabled) {
    const auto item = std::ranges::find(FLinearList, visualizer, &TItem::Visualizer);
    if (item != FLinearList.end() && item->Enabled != enabled)
        Enable(*item, enabled);
}

void TVisualizerList::SetStates(const std::vector<std::pair<TVisualizer, bool>>& states) {
    for (bool enabling : {false, true})
        for (const auto& [visualizer, enabled] : states)
            if (enabled == enabling)
                SetEnabled(visualizer, enabled);
}

void TVisualizerList::Enable(TItem& item, bool enabled) {
    item.Enabled = enabled && !Conflicts(item);
    AppIniFile().WriteBool(VisualizersSection, item.Visualizer->GetVisualizerIdentifier(), item.Enabled);
    if (item.Enabled == enabled)
        Changed.Send();
}

bool TVisualizerList::Conflicts(const TItem& item) const {
    return std::ranges::any_of(item.Types, [&](const TOTAVisualizedType& type) {
        return (Supports<IReplacer>(item.Visualizer) && !OfType<IReplacer>(type.TypeName).empty()) ||
               (Supports<IInspector>(item.Visualizer) && !OfType<IInspector>(type.TypeName).empty());
    });
}

Ref<IReplacer> TVisualizerList::FindReplacer(std::string_view type, const Ref<IOTAThread>& thread) const {
    return FindOnly<IReplacer>(type, thread);
}

Ref<IInspector> TVisualizerList::FindInspector(std::string_view type, const Ref<IOTAThread>& thread) const {
    return FindOnly<IInspector>(type, thread);
}

std::vector<Ref<IViewer>> TVisualizerList::FindViewers(std::string_view type, const Ref<IOTAThread>& thread) const {
    auto viewers = OfType<IViewer>(type);
    std::ranges::move(Inherited<IViewer>(type, thread), std::back_inserter(viewers));
    return viewers;
}

Ref<IOTAExpressionInspector> UseCustomInspector(const TVisualizerList& visualizers, std::string_view expression,
                                                Ref<IOTAExpressionInspector> inspector, TOTAEvaluateResult& result) {
    // A custom inspector may build its own on the debugger's, which it gets from here while it makes it.
    static bool making = false;
    if (making || !inspector || result != TOTAEvaluateResult::Ok || !inspector->GetUseVisualizer())
        return inspector;
    const std::string type = inspector->GetTypeName();
    const Ref<IOTAThread> thread = inspector->GetThread();
    const auto custom = visualizers.FindInspector(type, thread);
    if (!custom)
        return inspector;
    Ref<IOTAExpressionInspector> own;
    TOTAEvaluateResult ownResult;
    {
        const TScopedValue guard(making, true);
        ownResult = custom->CreateInspector(expression, type, thread, own);
    }
    if (!own || ownResult == TOTAEvaluateResult::Error)
        return inspector;
    result = ownResult;
    return own;
}

std::optional<std::string> FindVisualizerConflict(const std::vector<Ref<IOTADebuggerVisualizer>>& enabled) {
    // For each kind, the type names claimed so far and by whom.
    TTextMap<const Ref<IOTADebuggerVisualizer>*> replaced, inspected;
    for (const auto& visualizer : enabled) {
        const bool replaces = bool(Supports<IReplacer>(visualizer)), inspects = bool(Supports<IInspector>(visualizer));
        if (!replaces && !inspects)
            continue;
        for (const TOTAVisualizedType& type : visualizer->GetSupportedTypes())
            for (auto* claims : {replaces ? &replaced : nullptr, inspects ? &inspected : nullptr}) {
                if (!claims)
                    continue;
                const auto [claim, isNew] = claims->try_emplace(type.TypeName, &visualizer);
                if (!isNew)
                    return Format("There are two visualizers installed for type '%s'.  Please disable one of the "
                                  "following visualizers:",
                                  type.TypeName) +
                           Concat({CRLF, CRLF, visualizer->GetVisualizerName(), CRLF,
                                   (*claim->second)->GetVisualizerName()});
            }
    }
    return std::nullopt;
}

}  // namespace tavrin
