/*
 * Loads expert libraries, collects the wizards and experts they and others register, and shows
 * them as menu items. Loading a library runs its entry point while a global names that library, so
 * each accepted registration goes both into the services' lists and into the library's own.
 * Unloading uses the library's own lists to undo exactly those registrations before the module is
 * released. Menu items hold raw pointers to their wizard or expert, so the order of teardown
 * matters throughout.
 */
#include "tavrin/services/packages/ExptMain.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Connect.h"
#include "ui/Menus.h"

namespace tavrin {

TExpertServices* ExpertServices = nullptr;
TExpertLib* LoadingExpertLib = nullptr;

namespace {

/// Items of the Help menu that point to their help topic.
constexpr int ExpertHelpContext = 4520;

bool RegisterLibraryWizardProc(const Ref<IOTAWizard>& wizard) {
    return ExpertServices && ExpertServices->RegisterWizard(wizard);
}

/// What LibraryExpertProc does while a library's entry point runs: the expert is the library's, and goes with it.
bool RegisterLibraryExpertProc(TIExpert* expert) {
    return ExpertServices && ExpertServices->RegisterExpert(expert);
}

/// An ID string as the name of a menu item.
std::string ComponentName(std::string_view idString) {
    std::string name(idString);
    // Letters, digits and underscores of ASCII stay and every other byte becomes an underscore:
    // "Acme.Tool-2" gives "Acme_Tool_2". The cast keeps isalnum defined for bytes above 127.
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) && c != '_')
            c = '_';
    return name;
}

void ApplyState(QAction& item, std::string_view caption, TWizardState state) {
    item.setText(QString::fromStdString(std::string(caption)));
    item.setEnabled(state.Has(TWizardStateFlag::Enabled));
    // An item is checkable only while its state is checked, so an unchecked one looks like a plain
    // command. This comes before setChecked because a check mark shows only on a checkable action.
    item.setCheckable(state.Has(TWizardStateFlag::Checked));
    item.setChecked(state.Has(TWizardStateFlag::Checked));
}

template <class TList, class F>
void DeleteItemsWhere(TList& list, F matches) {
    // Runs from the end so that erasing does not move entries still to be visited. An item whose
    // menu has already deleted it reads as null through its QPointer, and deleting null does
    // nothing. Deleting a live action also takes it out of its menu.
    for (auto index = std::ssize(list) - 1; index >= 0; --index)
        if (matches(list[index])) {
            delete list[index].Item.data();
            list.erase(list.begin() + index);
        }
}

/// Where the package loader looks for it: a bare name lies in the IDE's own folder.
bool ListedLibraryExists(std::string_view libName) {
    return FileExists(ExtractFilePath(libName).empty() ? JoinPath(JoinPath(InstallDirectory(), "bin"), libName)
                                                       : std::string(libName));
}

}  // namespace

TExpertLib::TExpertLib(TExpertServices& services, TLibraryModule& module) : FServices(services), FModule(&module) {}

// Everything that may run library code comes before the unload: menu items go first because they
// point at the experts and wizards, then the objects, then the terminate routine. Releasing the
// module earlier would leave those calls pointing into unmapped code.
TExpertLib::~TExpertLib() {
    for (TIExpert* expert : FExpertList) {
        if (expert->GetStyle() == TExpertStyle::Standard)
            FServices.DestroyExpertMenu(expert);
        std::erase(FServices.FExpertList, expert);
        delete expert;
    }
    for (int index = 0; index < FWizardList.SlotCount(); ++index) {
        // This reference keeps the wizard alive through both removals below. Removing from a list
        // empties the slot without shifting the others, so counting upwards skips nothing.
        const Ref<IOTAWizard> wizard = FWizardList.At(index);
        if (!wizard)
            continue;
        if (Supports<IOTAMenuWizard>(wizard))
            FServices.DestroyWizardMenu(wizard);
        wizard->Destroyed();
        FServices.FWizardList.Remove(FServices.FWizardList.IndexOf(wizard));
        FWizardList.Remove(index);
    }
    if (FWizardTerminate)
        FWizardTerminate();
    // One release for the one load: a library listed twice shares its module with the first copy.
    UnloadPackage(*FModule);
}

TExpertServices::TExpertServices() {
    // Publishes the object itself, which is why InitExpertInterface can discard the result of its
    // new.
    ExpertServices = this;
}

TExpertServices::~TExpertServices() {
    // UnloadExpertLib takes the entry out of the list, so the loop moves on to the next library
    // and ends.
    while (!FLibList.empty())
        UnloadExpertLib(FLibList.front().get());
    // What is left belongs to wizards and experts registered outside a library. The items go
    // before the wizard list is cleared, since they hold no reference of their own.
    for (const auto& item : FMenuList)
        delete item.Item.data();
    for (const auto& item : FWizardMenuList)
        delete item.Item.data();
    FWizardList.Clear();
    if (ExpertServices == this)
        ExpertServices = nullptr;
}

void TExpertServices::LoadExperts(const TCustomIniFile& iniFile) {
    for (const std::string& name : iniFile.ReadSection("Experts")) {
        const std::string value = iniFile.ReadString("Experts", name);
        // The guard is inside the loop, so an exception costs only this library and the next entry
        // is still tried.
        Guarded([&] { LoadExpertLib(ExpandRootMacro(value)); });
    }
}

void TExpertServices::LoadWizards(const TCustomIniFile& iniFile) {
    for (const std::string& name : iniFile.ReadSection("Wizards")) {
        const std::string value = iniFile.ReadString("Wizards", name);
        Guarded([&] { LoadExpertLib(value); });
    }
}

TExpertLib* TExpertServices::LoadExpertLib(std::string_view libName) {
    if (libName.empty())
        return nullptr;
    // The module is loaded first and only then wrapped in a TExpertLib. Until the wrapper exists
    // there is nothing to undo; afterwards each failure path goes through UnloadExpertLib, which
    // also withdraws whatever the entry point had registered before it failed.
    TLibraryModule* module = nullptr;
    try {
        module = &LoadPackage(libName);
    } catch (const ESilentPackageLoadException&) {
        return nullptr;
    } catch (const std::exception& e) {
        // A library that is there but does not load (a symbol it needs is missing, it was built for another machine)
        // says why, or its author could not tell it from a wrong path.
        const std::string message = Format("Could not find Wizard, '%s'", libName);
        throw Exception(ListedLibraryExists(libName) ? message + "\n" + e.what() : message);
    }
    // From here on the library object owns the load and releases it, whatever fails.
    FLibList.push_back(std::make_unique<TExpertLib>(*this, *module));
    TExpertLib* lib = FLibList.back().get();
    try {
        // Runs after the new object is in the list, so a second load of the same module is
        // released by the handler below while the first copy stays.
        if (std::ranges::any_of(FLibList, [&](const auto& other) { return other.get() != lib && &other->Module() == module; }))
            throw Exception(Format("Attempt to register Wizard, '%s', more than once", libName));
        const auto init = reinterpret_cast<TWizardInitProc>(module->FindSymbol(WizardEntryPoint));
        if (!init)
            throw Exception(Format("Wizard, '%s', is not a valid version", libName));
        // An entry point may load another library: what it registers after that is still its own.
        const auto savedLib = std::exchange(LoadingExpertLib, lib);
        // Experts come in through this global, so it is redirected for the length of the call;
        // wizards come in through the procedure passed to the entry point. With nesting, if
        // library A loads B, the current library goes from A to B and back to A.
        const auto savedExpertProc = std::exchange(LibraryExpertProc, RegisterLibraryExpertProc);
        const auto restore = [&] {
            LibraryExpertProc = savedExpertProc;
            LoadingExpertLib = savedLib;
        };
        bool initialized = false;
        try {
            // The library may store its terminate routine through the last argument. The address
            // stays good when FLibList grows, because the list holds pointers and the object
            // itself does not move.
            initialized = init(QuorvelIDEServices.Get(), RegisterLibraryWizardProc, &lib->FWizardTerminate);
        } catch (...) {
            restore();
            throw;
        }
        // Restored on both the normal and the throwing path, before anything is unloaded;
        // otherwise later registrations would be recorded in a library that is gone.
        restore();
        if (!initialized)
            throw Exception(Format("Unable to establish interface with Wizard, '%s'", libName));
    } catch (const ESilentPackageLoadException&) {
        UnloadExpertLib(lib);
        return nullptr;
    } catch (...) {
        UnloadExpertLib(lib);
        throw;
    }
    return lib;
}

void TExpertServices::UnloadExpertLib(TExpertLib* lib) {
    const auto found = std::ranges::find_if(FLibList, [&](const auto& each) { return each.get() == lib; });
    if (found == FLibList.end())
        return;
    // The library leaves the list before it is destroyed, which happens when this local goes out
    // of scope. While its destructor runs, ExpertLibFromExpert no longer finds it and a repeated
    // unload of it does nothing.
    const std::unique_ptr<TExpertLib> unloading = std::move(*found);
    FLibList.erase(found);
}

bool TExpertServices::RegisterWizard(const Ref<IOTAWizard>& wizard) {
    return Guarded([&] {
        // Throws on refusal, so the library's list receives only wizards that the services
        // accepted. Keeping that order matters, as the library later withdraws everything in its
        // list.
        AddWizard(wizard);
        if (LoadingExpertLib)
            LoadingExpertLib->FWizardList.Add(wizard);
    });
}

bool TExpertServices::RegisterExpert(TIExpert* expert) {
    return Guarded([&] {
        // Checked before the expert enters a list, so one built for another interface version is
        // turned away without being added.
        if (const int version = expert->GetVersion(); version != ExpertInterfaceVersion)
            throw Exception(Format("Wizard, %s is version %d while expecting version %d", expert->GetIDString(), version,
                                   ExpertInterfaceVersion));
        AddExpert(expert);
        if (LoadingExpertLib)
            LoadingExpertLib->FExpertList.push_back(expert);
    });
}

void TExpertServices::CheckUnique(std::string_view name, std::string_view idString, const void* object) const {
    if (name.empty())
        throw Exception("Cannot register an unnamed Wizard");
    // Wizards and experts share one space of ID strings, compared ignoring case, so an expert
    // cannot take a wizard's ID. The object itself is compared too, which catches a second
    // registration even if its ID string has changed. Names may repeat.
    const bool taken =
        std::ranges::any_of(FExpertList,
                            [&](TIExpert* each) { return each == object || SameText(each->GetIDString(), idString); }) ||
        std::ranges::any_of(FWizardList.Items(), [&](const Ref<IOTAWizard>& each) {
            return each.Get() == object || SameText(each->GetIDString(), idString);
        });
    if (taken)
        throw Exception(Format("Cannot register Wizard, %s, twice", name));
}

int TExpertServices::AddWizard(const Ref<IOTAWizard>& wizard) {
    CheckUnique(wizard->GetName(), wizard->GetIDString(), wizard.Get());
    return FWizardList.Add(wizard);
}

void TExpertServices::RemoveWizard(int index) {
    // Holds the wizard until the end of the method, since the list may have the last other
    // reference. An empty slot has nothing to remove.
    const Ref<IOTAWizard> wizard = GetWizard(index);
    if (!wizard)
        return;
    // A library's menu wizard keeps its item until the library goes.
    if (!ExpertLibFromExpert(wizard) && Supports<IOTAMenuWizard>(wizard))
        DestroyWizardMenu(wizard);
    FWizardList.Remove(index);
}

void TExpertServices::AddExpert(TIExpert* expert) {
    CheckUnique(expert->GetName(), expert->GetIDString(), expert);
    FExpertList.push_back(expert);
}

void TExpertServices::RemoveExpert(TIExpert* expert) {
    // A library's expert stays registered until the library is unloaded, as its destructor
    // withdraws and deletes it. Any other expert is only taken off the lists here; deleting it is
    // left to the caller.
    if (ExpertLibFromExpert(expert))
        return;
    if (expert->GetStyle() == TExpertStyle::Standard)
        DestroyExpertMenu(expert);
    std::erase(FExpertList, expert);
}

int TExpertServices::GetWizardCount() const {
    return FWizardList.SlotCount();
}

Ref<IOTAWizard> TExpertServices::GetWizard(int index) const {
    return FWizardList.At(index);
}

TExpertLib* TExpertServices::ExpertLibFromExpert(const TIExpert* expert) const {
    for (const auto& lib : FLibList)
        if (std::ranges::find(lib->FExpertList, expert) != lib->FExpertList.end())
            return lib.get();
    return nullptr;
}

TExpertLib* TExpertServices::ExpertLibFromExpert(const Ref<IOTAWizard>& wizard) const {
    for (const auto& lib : FLibList)
        if (lib->FWizardList.IndexOf(wizard) >= 0)
            return lib.get();
    return nullptr;
}

QAction* TExpertServices::MakeItem(TMenu& menu, std::string_view caption, std::string_view idString,
                                   TWizardState state) {
    // The menu is the parent, so it deletes the item with itself, and RebuildMenu uses that parent
    // to tell which items are its own.
    auto* item = new QAction(&menu);
    item->setObjectName(QString::fromStdString(ComponentName(idString)));
    item->setWhatsThis(QString::number(ExpertHelpContext));
    ApplyState(*item, caption, state);
    return item;
}

void TExpertServices::InsertIntoMenu(TMenu& menu, TExpertStyle style, QAction* after) {
    if (FWizardList.SlotCount() == 0 && FExpertList.empty())
        return;
    const auto insert = [&](QAction* item) {
        const auto actions = menu.actions();
        // The position is worked out anew for each item, so later ones land above earlier ones.
        // With actions A, B and `after` A, the position is 1: X gives A, X, B, then Y gives A, Y,
        // X, B. Without `after`, or when it is not in the menu, the position is 0; past the last
        // action, null makes insertAction append.
        const qsizetype position = after ? actions.indexOf(after) + 1 : 0;
        menu.insertAction(position < actions.size() ? actions[position] : nullptr, item);
    };
    if (style == TExpertStyle::Standard)
        for (const Ref<IOTAWizard>& wizard : FWizardList.Items())
            if (const auto menuWizard = Supports<IOTAMenuWizard>(wizard)) {
                QAction* item = MakeItem(menu, menuWizard->GetMenuText(), wizard->GetIDString(), wizard->GetState());
                // The handler captures a plain pointer, so a menu item does not keep its wizard
                // alive. That is why the item must be deleted before the wizard is released. The
                // connection ends with the item, which is its context object.
                IOTAMenuWizard* target = menuWizard.Get();
                Connect(item, &QAction::triggered, item, [target] { target->Execute(); });
                FWizardMenuList.push_back({item, target});
                insert(item);
            }
    // Iterates over a copy, so an expert that changes the registrations while being asked for its
    // text or state does not invalidate the loop.
    for (TIExpert* expert : std::vector(FExpertList))
        if (expert->GetStyle() == style) {
            QAction* item = MakeItem(menu, expert->GetMenuText(), expert->GetIDString(), expert->GetState());
            Connect(item, &QAction::triggered, item, [expert] { expert->Execute(); });
            FMenuList.push_back({item, expert});
            insert(item);
        }
    // Only a menu filled from the top is hidden when empty; with `after` there is at least that
    // item's surroundings to keep, and visibility is left alone.
    if (!after)
        menu.menuAction()->setVisible(!menu.actions().isEmpty());
}

void TExpertServices::RebuildMenu(TMenu& menu, TExpertStyle style, QAction* after) {
    // Old items are deleted before new ones are inserted, or each rebuild would double them. Items
    // in other menus have another parent and stay.
    const auto inMenu = [&](const auto& entry) { return entry.Item && entry.Item->parent() == &menu; };
    DeleteItemsWhere(FMenuList, inMenu);
    DeleteItemsWhere(FWizardMenuList, inMenu);
    InsertIntoMenu(menu, style, after);
}

void TExpertServices::UpdateMenuItems(TMenu& menu) {
    for (QAction* item : menu.actions()) {
        // Actions that were not made here match neither list and keep their caption and state.
        const auto isItem = [item](const auto& entry) { return entry.Item == item; };
        if (const auto expert = std::ranges::find_if(FMenuList, isItem); expert != FMenuList.end())
            ApplyState(*item, expert->Expert->GetMenuText(), expert->Expert->GetState());
        else if (const auto wizard = std::ranges::find_if(FWizardMenuList, isItem); wizard != FWizardMenuList.end())
            ApplyState(*item, wizard->Wizard->GetMenuText(), wizard->Wizard->GetState());
    }
}

void TExpertServices::DestroyExpertMenu(const TIExpert* expert) {
    DeleteItemsWhere(FMenuList, [&](const TExpertItem& entry) { return entry.Expert == expert; });
}

void TExpertServices::DestroyWizardMenu(const Ref<IOTAWizard>& wizard) {
    // The entries hold the menu interface and the argument is the base wizard, so they are matched
    // by ID string, ignoring case, instead of by pointer.
    const std::string idString = wizard->GetIDString();
    DeleteItemsWhere(FWizardMenuList,
                     [&](const TWizardItem& entry) { return SameText(entry.Wizard->GetIDString(), idString); });
}

void InitExpertInterface() {
    if (!ExpertServices)
        new TExpertServices;
}

void DoneExpertInterface() {
    // The destructor clears the global only at its end, so library code that runs during the
    // unload can still reach the services. A second call deletes null, which does nothing.
    delete ExpertServices;
}

}  // namespace tavrin
