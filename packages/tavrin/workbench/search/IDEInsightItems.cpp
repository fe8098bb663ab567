/*
 * Defines what the entries of the IDE's search show and do when picked, and supplies them to the
 * search service. RegisterDefaultIDEInsights hooks up two notifiers, whose RequestingItems methods
 * turn gallery items, open and recent files, projects, templates, desktops and menu commands into
 * items under their categories. A category that the user switched off is passed over before its
 * source is read. Palette components and option pages are loaded only while their manager's
 * FNeedsLoad flag is set, and menu commands are kept in a list between requests.
 * UnregisterDefaultIDEInsights takes the hooks out before it destroys the objects behind them.
 */
#include "tavrin/workbench/search/IDEInsightItems.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <functional>
#include <set>

#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "plugin-api/CodeTemplates.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/history/ReopenMenu.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectTraits.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/workbench/desktop/DesktopStates.h"
#include "tavrin/workbench/modules/BrowseOptionDlg.h"
#include "tavrin/workbench/options/OptionPageScanner.h"
#include "ui/Actions.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace tavrin {

// Draw runs once per item, at the first request. A failed draw is remembered as a null icon, so it
// is not tried again, and the result is true in that case too.
bool TBaseIDEInsightItem::GetGlyph(QIcon& glyph) {
    if (!FGlyph) {
        QIcon painted;
        FGlyph = Draw(painted) ? painted : QIcon();
    }
    glyph = *FGlyph;
    return true;
}

// Commands

TFAIAction::TFAIAction(TAction& action, std::string_view titlePrefix) : FAction(&action), FTitlePrefix(titlePrefix) {}

// An action can go before its item does, so each method tests FAction first; AddMenuCommands later
// drops the items that lost theirs.
void TFAIAction::Execute() {
    if (FAction)
        FAction->Execute();
}

std::string TFAIAction::GetDescription() {
    // Portable text spells the keys the same on every platform, as in "Ctrl+S"; an action without
    // a shortcut gives an empty description.
    return FAction ? FromQt(FAction->shortcut().toString(QKeySequence::PortableText)) : std::string();
}

// Builds "prefix | category | text", leaving out empty parts. For category "File" and caption
// "&Open...", the hint "Open a file" already contains "Open" and gives "File | Open a file"; the
// hint "Load from disk" gives "File | Open - Load from disk"; without a hint the title is "File |
// Open...".
std::string TFAIAction::GetTitle() {
    if (!FAction)
        return {};
    std::string title;
    if (!FTitlePrefix.empty())
        title += FTitlePrefix + " | ";
    if (!FAction->Category().empty())
        title += FAction->Category() + " | ";
    const std::string hint = FromQt(FAction->toolTip());
    // Qt makes up a tool tip from the caption when none was given; only one of our own counts as a hint.
    const bool hasHint = !hint.empty() && FAction->toolTip() != FAction->iconText();
    const std::string caption = Trim(ReplaceStr(StripAmpersand(FAction->Caption()), "...", ""));
    if (!hasHint || ContainsText(hint, caption))
        return title + (hasHint ? hint : StripAmpersand(FAction->Caption()));
    // The command is also found by the words of its menu item, which its hint may not use.
    return title + caption + " - " + hint;
}

// A command that is hidden or disabled at the moment is not offered, since picking it could do
// nothing useful.
bool TFAIAction::GetVisible() {
    return FAction && FAction->isVisible() && FAction->isEnabled();
}

void TFAIAction::Update() {
    if (FAction)
        FAction->Update();
}

bool TFAIAction::Draw(QIcon& glyph) {
    if (!FAction || FAction->icon().isNull())
        return false;
    glyph = FAction->icon();
    return true;
}

// New items

TFAIGalleryItem::TFAIGalleryItem(std::unique_ptr<TGalleryItem> item) : FItem(std::move(item)) {}

TFAIGalleryItem::~TFAIGalleryItem() = default;

void TFAIGalleryItem::Execute() {
    // Internal is taken out first, so that only the ways a user can choose between are offered and
    // counted.
    const TBrowseOptions offered = FItem->GetBrowseOptions() - TBrowseOption::Internal;
    int ways = 0;
    for (const TBrowseOption option : {TBrowseOption::Copy, TBrowseOption::Inherit, TBrowseOption::Reference})
        ways += offered.Has(option);
    TBrowseOption choice = TBrowseOption::Internal;
    // The dialog comes up only when there is a real choice, say Copy and Inherit. If it returns
    // false, nothing has been changed yet and the method can simply leave.
    if (ways > 1 && !ShowBrowseOptionDialog(FItem->Name, offered, choice))
        return;
    // Unlike File > New, which starts a new group, a project made from the search joins the open one.
    const TProjectCreateMode mode = MainProjectGroup().GetProjectCreateMode();
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
    // Puts the group's former mode back when the method ends, also when RunGalleryItem throws;
    // otherwise later new projects would go on joining the open group.
    const TFinally restore([mode] { MainProjectGroup().SetProjectCreateMode(mode); });
    RunGalleryItem(*FItem, choice);
}

// Marks items that can be inherited: "Dialog" becomes "inheritable - Dialog", and an empty
// description becomes just "inheritable".
std::string TFAIGalleryItem::GetDescription() {
    std::string description = FItem->Description;
    if (FItem->GetBrowseOptions().Has(TBrowseOption::Inherit))
        description = description.empty() ? "inheritable" : "inheritable - " + description;
    return description;
}

std::string TFAIGalleryItem::GetTitle() {
    return FItem->Name;
}

bool TFAIGalleryItem::GetVisible() {
    return IsItemVisible(*FItem);
}

bool TFAIGalleryItem::Draw(QIcon& glyph) {
    glyph = FItem->Icon.Image;
    return !glyph.isNull();
}

// Files and projects

void TFAIEditBuffer::Execute() {
    // Prefers the buffer that is already open under this name and shows it as it is.
    if (const auto editors = Service<IOTAEditorServices>())
        for (const auto& buffer : editors->GetEditBuffers())
            if (buffer->GetFileName() == FileName()) {
                buffer->Show();
                return;
            }
    // Reached when no open buffer has the name, for instance because it was closed after the list
    // was filled; the file is then opened like any other.
    TFAIFile::Execute();
}

void TFAIRecentFile::Execute() {
    // The flag picks the closed list the entry came from, so it has to match the list that was
    // given to AddClosed.
    ReopenForTheUser(FIsProject ? ClosedProjectList : ClosedFileList, FileName());
}

std::string TFAIProject::GetTitle() {
    // Drops folder and extension, so "work/App.proj" is listed as "App".
    return ExtractFileName(ChangeFileExt(FileName(), ""));
}

void TFAIProject::Execute() {
    FocusWindow(*GetDesktopForm(ProjectManagerSection));
    // The project is looked up again by its file name, as the group may have changed since the
    // item was listed. If it is no longer there, only the project manager gets the focus.
    for (TBaseProject* project : MainProjectGroup().GetItems())
        if (project->GetFileName() == FileName()) {
            MainProjectGroup().ActivateProject(project);
            return;
        }
}

// Desktops

void TFAIDesktopStateItem::Execute() {
    // Looked up by name at the time of the pick, so a desktop that has been deleted meanwhile is
    // ignored.
    if (const TDesktopState* state = DesktopStates().Find(FDisplayName))
        state->Load();
}

bool TFAIDesktopStateItem::Draw(QIcon& glyph) {
    glyph = ThemeIcon("view-split-left-right");
    return !glyph.isNull();
}

// Palette components

bool IsFormDesignerInFront() {
    // Asked for each item of the palette at each key: without a designer, nothing more is looked up.
    if (!ActiveDesigner())
        return false;
    const auto modules = Service<IOTAModuleServices>();
    const Ref<IOTAModule> module = modules ? modules->CurrentModule() : nullptr;
    // The module keeps its form editor while its code is in front; only a designer in front counts.
    return module && Supports<IOTAFormEditor>(module->GetCurrentEditor());
}

bool TFAIComponentPaletteItem::GetVisible() {
    // The designer test comes first, so the palette item itself is asked only while a form
    // designer is in front.
    return IsFormDesignerInFront() && FItem->GetVisible();
}

bool TFAIComponentPaletteItem::Draw(QIcon& glyph) {
    // Only palette items that can paint themselves have a glyph; for the others GetGlyph keeps a
    // null icon.
    const auto paint = Supports<INTAPalettePaintIcon>(FItem);
    if (!paint)
        return false;
    constexpr int SmallIcon = 0, SmallIconPixels = 16;
    QPixmap picture(SmallIconPixels, SmallIconPixels);
    // A new pixmap has undefined contents, so it is cleared before the item paints over it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint->Paint(painter, 0, 0, SmallIcon);
    // Painting has to be finished before the icon takes a copy of the pixmap.
    painter.end();
    glyph = QIcon(picture);
    return true;
}

void TFAIComponentPaletteItemManager::AddComponents(IOTAIDEInsightService& service) {
    const auto palette = Service<IOTAPaletteServices>();
    // Without a palette the load flag stays set, so the next request tries again.
    if (const auto base = palette ? palette->GetBaseGroup() : nullptr)
        AddComponents(service, *base);
}

void TFAIComponentPaletteItemManager::AddComponents(IOTAIDEInsightService& service, IOTAPaletteGroup& base) {
    // Tests and clears the flag in one step: requests after the first return here until the flag
    // is set again.
    if (!std::exchange(FNeedsLoad, false))
        return;
    // Removes the components of an earlier load, which would otherwise be listed twice. The
    // category is only looked up here, not created.
    if (const auto category = service.GetCategory(sComponentPaletteCategory, false))
        category->ClearItems();
    AddGroup(service, base);
}

// Walks the palette depth first. Each component carries the caption of the group that directly
// holds it, not that of the outer groups.
void TFAIComponentPaletteItemManager::AddGroup(IOTAIDEInsightService& service, IOTAPaletteGroup& group) {
    const std::string caption = group.GetName();
    for (int index = 0; index < group.GetCount(); ++index) {
        const Ref<IOTABasePaletteItem> child = group.GetItem(index);
        if (const auto component = Supports<IOTAComponentPaletteItem>(child))
            service.AddItem(New<TFAIComponentPaletteItem>(component, caption), sComponentPaletteCategory);
        else if (const auto sub = Supports<IOTAPaletteGroup>(child))
            AddGroup(service, *sub);
    }
}

// Code templates

namespace {

// Null when there is no editor service, so callers test the view before they use it.
Ref<IOTAEditView> TopEditView() {
    const auto editors = Service<IOTAEditorServices>();
    return editors ? editors->GetTopView() : nullptr;
}

}  // namespace

void TFAICodeTemplateItem::Execute() {
    // The template goes into the view that is on top when the item is picked, which need not be
    // the one it was listed for; without a view nothing happens.
    const auto templates = Service<IOTACodeTemplateServices>();
    if (const Ref<IOTAEditView> view = TopEditView(); templates && view)
        templates->InsertTemplate(*view, FName);
}

bool TFAICodeTemplateItem::Draw(QIcon& glyph) {
    glyph = ThemeIcon("insert-text");
    return !glyph.isNull();
}

// Option pages

void TIDEInsightEnvPageManager::AddPages(IOTAIDEInsightService& service) {
    // The items of the option pages are sticky and outlast a request, so adding them at each one
    // would list every page again and again.
    if (!std::exchange(FNeedsLoad, false))
        return;
    AddOptionPages(service);
}

// The default sources

namespace {

/// The category to fill, unless the user switched it off.
Ref<IOTAIDEInsightCategory> Wanted(IOTAIDEInsightService& service, std::string_view caption) {
    // Creates the category when it does not exist yet, so it can be listed and switched off. Null
    // tells the caller to skip the source altogether.
    auto category = service.GetCategory(caption, true);
    return category && !category->GetDisabled() ? category : nullptr;
}

template <class F>
void Swallowing(F&& fill) {
    try {
        fill();
    } catch (...) {
        // One source that fails leaves the other categories filled.
    }
}

// These two do not own what they point at: DefaultSources does. They are null while nothing is
// registered, and PaletteManager also when there is no palette service, so RequestingItems tests
// them first.
TIDEInsightEnvPageManager* EnvPageManager = nullptr;
TFAIComponentPaletteItemManager* PaletteManager = nullptr;

void AddClosed(IOTAIDEInsightService& service, std::string_view caption, const TClosedFileList& list, bool projects) {
    if (!Wanted(service, caption))
        return;
    for (const auto& entry : list.Items())
        if (entry->GetValid())
            service.AddItem(New<TFAIRecentFile>(entry->FileName, projects), caption);
}

/// Only while a source file is being edited: the templates that fit it.
void AddCodeTemplates(IOTAIDEInsightService& service) {
    const auto templates = Service<IOTACodeTemplateServices>();
    const auto modules = Service<IOTAModuleServices>();
    const Ref<IOTAModule> module = modules ? modules->CurrentModule() : nullptr;
    const Ref<IOTAEditView> view = TopEditView();
    if (!templates || !module || !Supports<IOTASourceEditor>(module->GetCurrentEditor()) || !view)
        return;
    // Only templates that suit the view on top are asked for, so the category follows the kind of
    // file being edited.
    const std::vector<Ref<IOTACodeTemplate>> fitting = templates->GetTemplates(*view);
    if (fitting.empty())
        return;
    if (const auto category = service.GetCategory(sCodeTemplatesCategory, true))
        category->ClearItems();
    for (const Ref<IOTACodeTemplate>& t : fitting)
        service.AddItem(New<TFAICodeTemplateItem>(t->GetName(), t->GetDescription()), sCodeTemplatesCategory);
}

/// The commands of the main menu that the IDE's action list does not hold, as the View items of the windows that bring
/// their own command: found by their captions as the listed ones are. Once added, an item stays until its command goes.
std::vector<Ref<TFAIAction>> MenuCommands;

void AddMenuCommands(IOTAIDEInsightService& service, INTAServices& ide) {
    // Items whose action has gone leave both the service and this list; the list would otherwise
    // keep dead entries for good.
    std::erase_if(MenuCommands, [&](const Ref<TFAIAction>& item) {
        if (item->Action())
            return false;
        service.RemoveItem(item);
        return true;
    });
    // Holds the actions that already have an item, whether through the IDE's action list or from
    // an earlier request. An action is added only if its insertion here succeeds, so one that
    // appears in two menus gets a single item.
    std::set<const TAction*> known;
    if (TActionList* list = ide.GetActionList())
        for (const TAction* action : list->Actions())
            known.insert(action);
    for (const Ref<TFAIAction>& item : MenuCommands)
        known.insert(item->Action());
    // A std::function rather than a plain lambda, because it calls itself for submenus. A
    // submenu's own entry is never added, only the commands within it.
    const std::function<void(const QWidget&)> gather = [&](const QWidget& menu) {
        for (QAction* entry : menu.actions()) {
            if (entry->menu())
                gather(*entry->menu());
            else if (auto* action = dynamic_cast<TAction*>(entry);
                     action && !action->Category().empty() && known.insert(action).second)
                service.AddItem(MenuCommands.emplace_back(New<TFAIAction>(*action, "")), sCommandsCategory);
        }
    };
    if (const QMenuBar* menu = ide.GetMainMenu())
        gather(*menu);
}

}  // namespace

// Each source checks that its category is wanted before doing any work, so a switched-off category
// costs no more than a lookup.
void TDefaultIDEInsightNotifier::RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>&) {
    if (!service)
        return;
    if (Wanted(*service, sNewItemsCategory))
        Swallowing([&] {
            // The global flag is off while the gallery loads and gets its former value back on
            // both ways out. The catch block rethrows, so that Swallowing ends this source while
            // the sources after it still run.
            const bool showAll = std::exchange(ShowAllGalleryItems, false);
            TGalleryItems items;
            try {
                items = LoadGallery();
            } catch (...) {
                ShowAllGalleryItems = showAll;
                throw;
            }
            ShowAllGalleryItems = showAll;
            for (auto& item : items)
                service->AddItem(New<TFAIGalleryItem>(std::move(item)), sNewItemsCategory);
        });
    if (Wanted(*service, sOpenFilesCategory))
        Swallowing([&] {
            // Buffers without a view are left out, as the user does not see them as open files.
            if (const auto editors = Service<IOTAEditorServices>())
                for (const auto& buffer : editors->GetEditBuffers())
                    if (buffer->GetEditViewCount() > 0)
                        service->AddItem(New<TFAIEditBuffer>(buffer->GetFileName()), sOpenFilesCategory);
        });
    // AddClosed checks the category itself, so these two calls need no guard.
    AddClosed(*service, sRecentFilesCategory, ClosedFileList, false);
    AddClosed(*service, sRecentProjectsCategory, ClosedProjectList, true);
    if (PaletteManager && Wanted(*service, sComponentPaletteCategory))
        PaletteManager->AddComponents(*service);
    if (Wanted(*service, sCodeTemplatesCategory))
        AddCodeTemplates(*service);
    if (Wanted(*service, sDesktopsCategory))
        for (const TDesktopState* state : DesktopStates().Items())
            service->AddItem(New<TFAIDesktopStateItem>(state->DisplayName()), sDesktopsCategory);
    // AddPages may run at every request; its own flag keeps it from loading the pages twice.
    if (EnvPageManager && Wanted(*service, "Preferences"))
        EnvPageManager->AddPages(*service);
    if (const auto ide = Service<INTAServices>(); ide && Wanted(*service, sCommandsCategory))
        AddMenuCommands(*service, *ide);
}

void TViewUnitsIDEInsightNotifier::RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>&) {
    if (!service)
        return;
    // Works on a copy, so a category that is switched off now only trims this request, and FViews
    // still has the view once it is switched on again.
    TViewUnitsViews views = FViews;
    // Looks the category up without creating it; one that does not exist yet counts as switched
    // on.
    const auto off = [&](std::string_view caption) {
        const auto category = service->GetCategory(caption, false);
        return category && category->GetDisabled();
    };
    views.Set(TViewUnitsView::vuUnits, views.Has(TViewUnitsView::vuUnits) && !off(sFilesCategory));
    views.Set(TViewUnitsView::vuForms, views.Has(TViewUnitsView::vuForms) && !off(sFormsCategory));
    views.Set(TViewUnitsView::vuProjects, views.Has(TViewUnitsView::vuProjects) && !off(sProjectsCategory));
    const auto personalities = PersonalityServices();
    // Files and forms of all projects are merged before items are made, so a unit shared by two
    // projects is listed once.
    TViewFiles units, forms;
    for (TBaseProject* item : MainProjectGroup().GetItems()) {
        const auto project = Supports<ICustomProject>(item);
        // A project whose personality is not present brings no units or forms, yet it still gets
        // its own item below.
        if (project && personalities && personalities->PersonalityExists(project->GetPersonality())) {
            const std::string personality = project->GetPersonality();
            if (views.Has(TViewUnitsView::vuUnits))
                if (const auto trait = Supports<IViewMenuUnitItemTrait>(
                        personalities->FindTrait(personality, TInterfaceId::Of<IViewMenuUnitItemTrait>())))
                    units.merge(trait->GetViewFiles(*project));  // a file listed twice keeps its first name
            if (views.Has(TViewUnitsView::vuForms))
                if (const auto trait = Supports<IViewMenuFormItemTrait>(
                        personalities->FindTrait(personality, TInterfaceId::Of<IViewMenuFormItemTrait>())))
                    forms.merge(trait->GetViewForms(*project));
        }
        if (views.Has(TViewUnitsView::vuProjects))
            service->AddItem(New<TFAIProject>(item->GetFileName()), sProjectsCategory);
    }
    // The name in the map is not used here: TFAIFile takes its title from the file name. Forms do
    // pass theirs on.
    for (const auto& [fileName, name] : units)
        service->AddItem(New<TFAIFile>(fileName), sFilesCategory);
    for (const auto& [fileName, formName] : forms)
        service->AddItem(New<TFAIForm>(fileName, formName), sFormsCategory);
}

namespace {

// Holds everything that registration sets up, so that one pointer tells whether the sources are
// registered.
struct TDefaultSources {
    TIDEInsightEnvPageManager EnvPages;
    Ref<TFAIComponentPaletteItemManager> Palette;
    TNotifierSlot<IOTAIDEInsightService> Notifier, ViewUnits;
    TNotifierSlot<IOTAPaletteServices> PaletteNotifier;
    // What AddActionList returned, needed to remove the list again; -1 while no list has been
    // added.
    int Commands = -1;
};

std::unique_ptr<TDefaultSources> DefaultSources;

}  // namespace

void RegisterDefaultIDEInsights() {
    const auto service = Service<IOTAIDEInsightService>();
    const auto lists = Supports<INTAIDEInsightService>(service);
    // A second call leaves the first registration as it is, so no source is hooked up twice.
    if (!service || !lists || DefaultSources)
        return;
    DefaultSources = std::make_unique<TDefaultSources>();
    // Both pointers are set before the notifier is added, as its RequestingItems reads them.
    EnvPageManager = &DefaultSources->EnvPages;
    // The palette is optional: without its service the other sources are registered all the same.
    if (const auto palette = Service<IOTAPaletteServices>()) {
        DefaultSources->Palette = New<TFAIComponentPaletteItemManager>();
        DefaultSources->PaletteNotifier.Add(palette, DefaultSources->Palette);
        PaletteManager = DefaultSources->Palette.Get();
    }
    DefaultSources->Notifier.Add(service, New<TDefaultIDEInsightNotifier>());
    DefaultSources->ViewUnits.Add(
        service, New<TViewUnitsIDEInsightNotifier>(
                     TViewUnitsViews{TViewUnitsView::vuUnits, TViewUnitsView::vuForms, TViewUnitsView::vuProjects}));
    if (const auto ide = Service<INTAServices>(); ide && ide->GetActionList())
        DefaultSources->Commands = lists->AddActionList(ide->GetActionList(), "", "");
}

void UnregisterDefaultIDEInsights() {
    if (!DefaultSources)
        return;
    // Menu commands stay in the service between requests, so they have to be removed one by one
    // while the list still knows them.
    if (const auto service = Service<IOTAIDEInsightService>())
        for (const Ref<TFAIAction>& item : MenuCommands)
            service->RemoveItem(item);
    // Cleared even when the service is gone, since this list would otherwise carry its items over
    // into a later registration.
    MenuCommands.clear();
    // Both notifiers go before the items they supply are cleared, so that no request can fill the
    // categories again.
    DefaultSources->Notifier.Remove();
    DefaultSources->ViewUnits.Remove();
    if (const auto service = Service<IOTAIDEInsightService>()) {
        if (const auto lists = Supports<INTAIDEInsightService>(service))
            lists->RemoveActionList(DefaultSources->Commands);
        if (const auto category = service->GetCategory(sComponentPaletteCategory, false))
            category->ClearItems();
    }
    DefaultSources->PaletteNotifier.Remove();
    // The pointers are cleared before the reset destroys the managers they refer to.
    EnvPageManager = nullptr;
    PaletteManager = nullptr;
    DefaultSources.reset();
}

}  // namespace tavrin
