/*
 * Carries a menu command to the selected nodes. Each node is wrapped in a context together with
 * the verb, and running the command unwraps the nodes and lets those that handle commands do the
 * work. With several contexts the run is a batch, which the containers at or above the first node
 * may prepare for or refuse.
 */
#include "tavrin/project-manager/menus/MenuObjects.h"

#include <algorithm>
#include <ranges>

#include "base/Scope.h"
#include "plugin-api/Projects.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {

// Menu objects

void TIDEProjectManagerMenuObject::Execute(const TOTAMenuContexts& contexts) {
    const bool several = contexts.size() > 1;
    auto run = [&] {
        TOTAMenuContexts ordered = contexts;
        if (FInfo.ReverseOrder)
            std::ranges::reverse(ordered);
        for (const auto& context : ordered)
            if (auto handler = Supports<ILocalCommandsHandler>(NodeOf(context)))
                handler->CommandHandler(context->GetVerb(), several);
    };
    // An empty list also goes this way and does nothing, so front() below has an element to
    // return.
    if (!several)
        return run();
    RunBatch(
        NodeOf(contexts.front()),
        [&](IPrepareForBatchedCommands& above) { return above.BeforeLocalCommands(contexts); }, run,
        [&](IPrepareForBatchedCommands& above) { above.AfterLocalCommands(contexts); });
}

void TIDEProjectManagerMenuObject::Destroyed() {
    // Clears the state that was set on a shared object for one menu, so that it doesn't carry over
    // into the next.
    FInfo.Enabled = true;
    FInfo.Checked = false;
}

void RunBatch(const Ref<IInterface>& node, const std::function<bool(IPrepareForBatchedCommands&)>& before,
              const std::function<void()>& work, const std::function<void(IPrepareForBatchedCommands&)>& after) {
    std::vector<Ref<IPrepareForBatchedCommands>> prepared;
    // Declared after `prepared`, so it runs while that list still exists, on a return and on an
    // exception alike. If the second of three declines, the first gets `after`, the second and
    // third don't, and the work is skipped.
    TFinally finish([&] {
        for (const auto& above : prepared)
            after(*above);
    });
    for (const auto& above : FindAllUpwards<IPrepareForBatchedCommands>(node)) {
        if (!before(*above))
            return;
        prepared.push_back(above);
    }
    work();
}

void AddSeparator(TOTALocalMenus& menus, int position) {
    menus.push_back(New<TIDEProjectManagerMenuSeparator>(position));
}

void AddMenu(TOTALocalMenus& menus, const Ref<IOTALocalMenu>& menu, bool enabled) {
    menu->SetEnabled(enabled);
    menus.push_back(menu);
}

bool FindProjectManagerMenu(const TOTALocalMenus& menus, std::string_view caption) {
    return std::ranges::any_of(menus, [=](const auto& menu) { return menu->GetCaption() == caption; });
}

// Contexts

TIDEMenuContext::TIDEMenuContext(Ref<IInterface> node, std::string verb)
    : FContainer(std::move(node)), FVerb(std::move(verb)) {
    auto item = Supports<ICustomProjectItemContainer>(FContainer);
    FIdent = item ? item->GetIdent() : As<IPathNamedItem>(FContainer)->GetPathName();
    // A node that belongs to no project leaves FProject null.
    if (auto member = Supports<IContainerProject>(FContainer))
        FProject = Supports<IOTAProject>(member->GetProject());
}

TOTAMenuContexts MakeMenuContexts(const TInterfaceArray& selection, const std::string& verb) {
    TOTAMenuContexts contexts;
    for (const auto& node : selection)
        contexts.push_back(New<TIDEMenuContext>(node, verb));
    return contexts;
}

Ref<IInterface> NodeOf(const Ref<IOTAMenuContext>& context) {
    auto own = Supports<IIDEMenuContext>(context);
    return own ? own->GetContainerInterface() : nullptr;
}

TInterfaceArray NodesOf(const TOTAMenuContexts& contexts) {
    // A context that isn't the project manager's leaves a null in the list, so nodes and contexts
    // keep the same indexes.
    auto nodes = contexts | std::views::transform(NodeOf);
    return {nodes.begin(), nodes.end()};
}

}  // namespace tavrin
