/*
 * Adds sample components to the tool palette when its unit registers and takes them away when the
 * unit ends. AddComponents puts each item into its group, tells the palette services and records
 * the pair in Added. RemoveComponents walks that record, undoes each pair and empties it, so a
 * later registration starts afresh.
 */
#include <vector>

#include "base/Packages.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tests/plugins/Trace.h"

namespace {

/// A component as a design package offers it: running it notes its name.
class TComponentItem : public tavrin::TBasePaletteItem {
public:
    using TBasePaletteItem::TBasePaletteItem;
    void Execute() override { Trace("Execute " + GetName()); }
};

/// What the package added, for taking it away again.
std::vector<std::pair<Ref<IOTAPaletteGroup>, Ref<IOTABasePaletteItem>>> Added;

void AddComponents() {
    auto services = Service<IOTAPaletteServices>();
    // Lives until the function returns, so the additions below fall within one update.
    const TPaletteUpdate update;
    const struct {
        const char* Group;
        std::vector<const char*> Names;
    } pages[] = {{"Standard", {"TButton", "TLabel", "TEdit", "TMemo"}}, {"System", {"TTimer"}}};
    for (const auto& page : pages) {
        auto group = services->GetBaseGroup()->AddGroup(page.Group, "");
        for (const char* name : page.Names) {
            // The second argument joins group and name, as in "TComponentBased.Standard.TButton".
            Ref<IOTABasePaletteItem> item =
                New<TComponentItem>(name, std::string("TComponentBased.") + page.Group + "." + name);
            group->AddItem(item);
            services->ItemAdded(group, item);
            Added.emplace_back(group, item);
        }
    }
}

void RemoveComponents() {
    auto services = Service<IOTAPaletteServices>();
    // Without the services there is no palette to tell, so only the references are dropped.
    if (!services)
        return Added.clear();
    const TPaletteUpdate update;
    for (const auto& [group, item] : Added) {
        group->RemoveItem(item->GetIDString(), false);
        services->ItemRemoved(group, item);
    }
    Added.clear();
}

}  // namespace

constexpr TUnit Units[] = {
    {"Components", nullptr, RemoveComponents, AddComponents},
};

LINTERA_PACKAGE(Units, "Description=Sample components for the palette\n")
