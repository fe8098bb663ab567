/*
 * Creates the menu objects that nodes of all kinds put into their context menus, one object for
 * each global. InitStandardMenus fills the globals, partly from a table of plain verbs and partly
 * with the classes that have their own Execute, and DoneStandardMenus empties them again. Since
 * the objects are shared, ticks and enabled states carry over from one menu to the next, and have
 * to be set anew whenever a menu is built. CommonProjectSortMenus does this for the sorting
 * commands.
 */
#include "tavrin/project-manager/menus/StandardMenus.h"

#include "plugin-api/Services.h"
#include "tavrin/project-manager/menus/ProjectManagerMenus.h"
#include "tavrin/project-manager/model/ProjectItemSort.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {

void FillNewItemsMenu(const Ref<IProjectContainer>& container, TMenu& menu, const TNewItemPlace& place,
                      std::function<void()> newFolder) {
    if (const auto items = Service<INewItemsMenu>())
        items->FillNewItemsMenu(container, menu, place, std::move(newFolder));
}

// These are null before InitStandardMenus and after DoneStandardMenus, so code that dereferences
// them must run in between.
TMenuObject PMMOpen, PMMOpenAsText, PMMClose, PMMSave, PMMSaveAs, PMMRename, PMMDelete, PMMExplore;
TMenuObject PMMRemoveItem, PMMAddItemToProject, PMMBuildFile, PMMEditLocalOpts, PMMRemoveLocalOpts;
TMenuObject PMMAdd, PMMNewMenu, PMMAddComponent, PMMAddReference, PMMRemoveFile;
TMenuObject PMMOptions, PMMViewSource, PMMActivate, PMMInstall, PMMDependencies;
TMenuObject PMMAddToProjectGroup, PMMRemoveProjectsFromGroup, PMMBuildSooner, PMMBuildLater;
TMenuObject PMMMake, PMMCompile, PMMBuild, PMMClean, PMMLink, PMMRun, PMMRunWithoutDebugging;
TMenuObject PMMFromHere, PMMMakeFromHere, PMMCompileFromHere, PMMBuildFromHere, PMMCleanFromHere;
TMenuObject PMMSort, PMMSortName, PMMSortModified, PMMSortType, PMMSortPath, PMMSortAuto;
TMenuObject PMMMakeAll, PMMCompileAll, PMMBuildAll, PMMCleanAll;
TMenuObject PMMCreateNewTarget, PMMAddNewTarget, PMMSaveGroup, PMMSaveGroupAs, PMMRenameGroup;

namespace {

// Names for the bare flags in the menu descriptions below, where true and false would say nothing
// to the reader.
constexpr bool One = false, Several = true, Reversed = true;

// Pointers to the globals that have been filled, for DoneStandardMenus to clear. The globals have
// static storage, so the pointers cannot dangle while the program runs.
std::vector<TMenuObject*> Made;

// Creates the object and records its global in one step. A global that is filled without this
// would keep its object past DoneStandardMenus. The type defaults to the plain menu object, which
// has no Execute of its own here; further arguments go to the constructor of `T` after the
// description.
template <class T = TIDEProjectManagerMenuObject, class... TArgs>
void Make(TMenuObject& global, TMenuObjectInfo info, TArgs... args) {
    global = New<T>(std::move(info), args...);
    Made.push_back(&global);
}

/// Those whose verb the nodes carry out.
void MakeVerbMenus() {
    // A row holds the caption, the verb, the position and further settings. Where a sixth value is
    // given, it is the verb of the parent item, so the rows with "Sort" form the submenu of
    // PMMSort. Renaming a parent's verb means changing its children too. Positions may occur
    // twice, as 5000100 does for PMMSave and PMMSaveGroup.
    const struct {
        // A reference, so that the loop below assigns to the global itself although the table is
        // const.
        TMenuObject& Global;
        TMenuObjectInfo Info;
    } menus[] = {
        {PMMFromHere, {"From Here", "FromHere", 1005000, 0, Several}},
        {PMMCompileFromHere, {"Compile All From Here", "CompileFromHere", 1005010, 5756, Several, "FromHere"}},
        {PMMMakeFromHere, {"Make All From Here", "MakeFromHere", 1005020, 5756, Several, "FromHere"}},
        {PMMBuildFromHere, {"Build All From &Here", "BuildFromHere", 1005030, 5755, Several, "FromHere"}},
        {PMMCleanFromHere, {"Clean All From Here", "CleanFromHere", 1005040, 14072, Several, "FromHere"}},
        {PMMMakeAll, {"&Make All", "MakeAll", 1005100, 14069, Several}},
        {PMMCompileAll, {"&Compile All", "CompileAll", 1005110, 14068, Several}},
        {PMMBuildAll, {"&Build All", "BuildAll", 1005120, 14070, Several}},
        {PMMCleanAll, {"C&lean All", "CleanAll", 1005130, 14071, Several}},
        {PMMInstall, {"&Install", "Install", 1007010, 5766, Several}},
        {PMMBuildSooner, {"B&uild Sooner", "BuildSooner", 1010010, 5733, Several, "", "pmBuildSoonerItem"}},
        {PMMBuildLater, {"Build &Later", "BuildLater", 1010020, 5734, Several, "", "pmBuildLaterItem", Reversed}},
        {PMMOpen, {"&Open", "Open", 2000100, 5738, Several}},
        {PMMOpenAsText, {"Open As Te&xt", "OpenAsText", 2000200, 5738, Several}},
        {PMMClose, {"&Close", "Close", 2000300, 5739, Several}},
        {PMMAdd, {"&Add...", "Add", 3000100, 5740, Several}},
        {PMMNewMenu, {"Add Ne&w", "AddNew", 3000200, 5768, One}},
        {PMMAddItemToProject, {"Add to Project", "AddItemToProject", 3000500, 14067, Several}},
        {PMMAddComponent, {"Add Com&ponent...", "AddComponent", 3001000, 5760, One}},
        {PMMAddReference, {"Add Re&ference...", "AddReference", 3001100, 5762, One}},
        {PMMAddToProjectGroup, {"Add to Project &Group", "AddToProjectGroup", 3005000, 5767, One}},
        {PMMCreateNewTarget, {"Add &New Project...", "AddNewProject", 3005000, 5730, Several}},
        {PMMAddNewTarget, {"&Add Existing Project...", "AddExistingProject", 3005010, 5731, Several}},
        {PMMRemoveFile, {"&Remove File...", "RemoveFile", 4000100, 5741, Several}},
        {PMMRemoveProjectsFromGroup, {"Remove Pro&ject", "RemoveProjectsFromGroup", 4000600, 14066, Several}},
        {PMMSave, {"&Save", "Save", 5000100, 5743, Several}},
        {PMMSaveGroup, {"&Save Project Group", "SaveGroup", 5000100, 5735, Several}},
        {PMMSaveAs, {"Sav&e As...", "SaveAs", 5000200, 5744, Several}},
        {PMMSaveGroupAs, {"Sav&e Project Group As...", "SaveGroupAs", 5000200, 5736, Several}},
        {PMMRename, {"Re&name", "Rename", 6000100, 5758, One}},
        {PMMRenameGroup, {"Rena&me", "RenameGroup", 6000100, 5759, Several}},
        {PMMDelete, {"Dele&te", "Delete", 6000200, 5761, Several}},
        {PMMActivate, {"Act&ivate", "Activate", 8000100, 5748, One}},
        {PMMViewSource, {"&View Source", "ViewSource", 8000150, 5737, Several, "", "pmViewSourceItem"}},
        {PMMSort, {"Sort By", "Sort", 8001000, 0, Several}},
        {PMMSortName, {"Name", "SortName", 8001001, 0, Several, "Sort"}},
        {PMMSortModified, {"Modified Date", "SortModified", 8001002, 0, Several, "Sort"}},
        {PMMSortType, {"Type", "SortType", 8001003, 0, Several, "Sort"}},
        {PMMSortPath, {"Path", "SortPath", 8001004, 0, Several, "Sort"}},
        {PMMSortAuto, {"Auto Sort", "SortAuto", 8001100, 0, Several, "Sort"}},
        {PMMDependencies, {"&Dependencies...", "Dependencies", 8005000, 5757, One}},
        {PMMRemoveLocalOpts, {"Remove Local Options...", "RemoveLocalOpts", 10000200, 5769, Several}},
        {PMMEditLocalOpts, {"Edit Local Options...", "EditLocalOpts", 10000201, 5752, One}},
        {PMMOptions, {"O&ptions...", "Options", 10090000, 5745, One}},
    };
    for (const auto& [global, info] : menus)
        Make(global, info);
}

}  // namespace

void CommonProjectSortMenus(TOTALocalMenus& menus, const Ref<ICustomProjectGroupProject>& project) {
    // A project without a sort order gets no "Sort By" submenu at all.
    auto order = SortOrderOf(project);
    if (!order)
        return;
    // All four types are compared, not just the current one ticked, because the objects still
    // carry the ticks of the project whose menu was built before.
    PMMSortName->SetChecked(order->GetSortType() == TSortType::Name);
    PMMSortModified->SetChecked(order->GetSortType() == TSortType::Modified);
    PMMSortType->SetChecked(order->GetSortType() == TSortType::Type);
    PMMSortPath->SetChecked(order->GetSortType() == TSortType::Path);
    PMMSortAuto->SetChecked(order->GetAutoSort());
    // Sorting by path is offered in the list view alone. It also follows the enabled state of
    // PMMSortName, so a caller that wants sorting disabled has to set that before calling this.
    PMMSortPath->SetEnabled(CurrentViewStyle() == TProjectManagerViewStyle::List && PMMSortName->GetEnabled());
    // The separator takes the position just before Auto Sort: 8001100 - 1 = 8001099, which is
    // above the 8001004 of PMMSortPath. The verb of PMMSort places it in the same submenu.
    auto separator = New<TIDEProjectManagerMenuSeparator>(PMMSortAuto->GetPosition() - 1, PMMSort->GetVerb());
    menus.insert(menus.end(),
                 {PMMSort, PMMSortName, PMMSortModified, PMMSortPath, PMMSortType, separator, PMMSortAuto});
}

void InitStandardMenus() {
    MakeVerbMenus();
    Make<TPMMRemoveItem>(PMMRemoveItem, {_slcRemoveItem, "RemoveItem", 4000300, 5742});
    Make<TPMMExplore>(PMMExplore, {_slcFileManager, "ShowInExplorer", 2000450, 2211, One});
    // The mode given last is what TPMMBuildProject passes to the compiler for all selected
    // projects; the verb in the description plays no part in that choice.
    Make<TPMMBuildProject>(PMMMake, {_slcMake, "Make", 1000100, 5747}, TCompileMode::Make);
    Make<TPMMBuildProject>(PMMCompile, {_slcCompile, "Make", 1000100, 5749}, TCompileMode::Make);
    Make<TPMMBuildProject>(PMMBuild, {_slcBuild, "Build", 1001010, 5746}, TCompileMode::Build);
    Make<TPMMBuildProject>(PMMClean, {_slcClean, "Clean", 1001030, 5764}, TCompileMode::Clean);
    Make<TPMMBuildProject>(PMMLink, {_slcLink, "Link", 1001040, 5765}, TCompileMode::Link);
    // It has the caption and the position of PMMBuild, but its own verb and class: it checks the
    // selected files, where PMMBuild builds whole projects.
    Make<TPMMBuildFile>(PMMBuildFile, {_slcBuild, "BuildFile", 1001010, 5746});
    // The last argument picks the main menu's command: true stands for "RunRunCommand", false for
    // "RunRunNoDebugCommand".
    Make<TPMMRunProject>(PMMRun, {_slcRun, "Run", 1006010, 14088, One}, true);
    Make<TPMMRunProject>(PMMRunWithoutDebugging,
                         {_slcRunWithoutDebugging, "Run Without Debugging", 1006020, 14089, One}, false);
}

void DoneStandardMenus() {
    // The exchange leaves Made empty, so a second call does nothing and a later InitStandardMenus
    // starts afresh. Clearing a global gives up this reference; a menu that still holds the object
    // keeps it alive.
    for (TMenuObject* global : std::exchange(Made, {}))
        *global = nullptr;
}

}  // namespace tavrin
