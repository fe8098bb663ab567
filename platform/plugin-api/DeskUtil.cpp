/*
 * Keeps the registered form classes, desktop routines and menus, and loads or saves desktops
 * through them. Loading hands each form its section, making the form if the section shows it, and
 * keeps a copy of the section for a form that is not made. Saving writes such kept sections back
 * unchanged and asks the forms for the rest. Loops that call out to forms or routines run over
 * copies of the lists, so these calls may register or unregister others.
 */
#include "plugin-api/DeskUtil.h"

#include <QMenu>
#include <QPointer>
#include <unordered_map>

#include "base/Scope.h"
#include "base/Text.h"
#include "plugin-api/DeskForm.h"
#include "plugin-api/Services.h"
#include "ui/docking/DockModel.h"

inline namespace dravel {
namespace {

struct TFormClass {
    std::string Section, InstanceName;
    TDesktopFormGetter GetForm;
};

std::vector<TFormClass> FormClasses;
std::vector<TDesktopProcs> DesktopProcs;
std::vector<QPointer<QMenu>> Menus;
int UpdateCount = 0;

const TFormClass* FindClass(std::string_view name) {
    // Either name matches, whatever its case, and the earliest registration wins.
    for (const auto& formClass : FormClasses)
        if (SameText(formClass.Section, name) || SameText(formClass.InstanceName, name))
            return &formClass;
    return nullptr;
}

void CopySection(const TCustomIniFile& from, TCustomIniFile& to, std::string_view section) {
    for (const auto& [name, value] : from.ReadSectionValues(section))
        to.WriteString(section, name, value);
}

/// The forms of the dock manager by their names in lower case, for going over every registered class in one pass:
/// looking each up by name went over all the forms for each class. Made again when a form comes or goes, as the
/// form that one class makes may make the forms of others.
class TFormsByName {
public:
    TDesktopForm* Find(const TFormClass& formClass) {
        // Compares the whole list of pointers, so a form that comes, goes or changes place causes
        // a rebuild; otherwise the map is reused for the next class.
        if (const auto& clients = DockManager().Clients(); clients != FClients) {
            FClients = clients;
            FByName.clear();
            for (TDockClient* client : clients)
                FByName.try_emplace(LowerCase(client->DockName()), client);
        }
        const auto found = FByName.find(LowerCase(formClass.Section));
        return found == FByName.end() ? nullptr : dynamic_cast<TDesktopForm*>(found->second);
    }

    TDesktopForm* Get(const TFormClass& formClass) {
        if (TDesktopForm* form = Find(formClass))
            return form;
        // Nothing goes by the section's name yet. The form gets that name here, so that its state
        // is read and written under the section it was registered with.
        TDesktopForm* form = formClass.GetForm();
        if (form)
            form->SetDeskSection(formClass.Section);
        return form;
    }

private:
    std::vector<TDockClient*> FClients;
    std::unordered_map<std::string, TDockClient*> FByName;
};

// Kept states outlive the load, so they need a copy of their own instead of a reference to the
// caller's desktop. One copy is shared by every section kept from it.
std::shared_ptr<const TCustomIniFile> CopyOf(const TCustomIniFile& desktop) {
    auto copy = std::make_shared<TMemIniFile>();
    for (const auto& section : desktop.ReadSections())
        CopySection(desktop, *copy, section);
    return copy;
}

}  // namespace

void RegisterDesktopFormClass(std::string_view section, std::string_view instanceName, TDesktopFormGetter getForm) {
    // Registering a section again replaces its entry, which moves to the end of the list.
    UnregisterDesktopFormClass(section);
    FormClasses.push_back({std::string(section), std::string(instanceName), std::move(getForm)});
}

void UnregisterDesktopFormClass(std::string_view section) {
    std::erase_if(FormClasses, [&](const TFormClass& formClass) { return SameText(formClass.Section, section); });
}

TDesktopForm* FindDesktopForm(std::string_view name) {
    const TFormClass* formClass = FindClass(name);
    // A name that no class has is tried as a dock name, so a form without a registered class can
    // be found too.
    return dynamic_cast<TDesktopForm*>(DockManager().FindClient(formClass ? formClass->Section : name));
}

TDesktopForm* GetDesktopForm(std::string_view name) {
    TDesktopForm* form = FindDesktopForm(name);
    if (form || !FindClass(name))
        return form;
    // A copy, since a registration during GetForm can reallocate the list and leave a reference
    // into it dangling.
    const TFormClass formClass = *FindClass(name);  // Making the form may register others.
    form = formClass.GetForm();
    if (form)
        form->SetDeskSection(formClass.Section);
    return form;
}

void LoadDesktopFormClasses(const TCustomIniFile& desktop) {
    auto update = Updating(DockManager());
    // States kept from the previous desktop must go first, or a form that this desktop doesn't
    // mention would later open with the old one.
    ForgetKeptDesktopStates();
    const auto copy = CopyOf(desktop);
    TFormsByName forms;
    for (const auto& formClass : std::vector(FormClasses))
        Guarded([&, &section = formClass.Section] {
            // With "Visible" true the form is found or made; with false it is only looked up. An
            // existing form is loaded even if its section is missing, which closes it. With no
            // form, an existing section is kept for later.
            if (TDesktopForm* form = desktop.ReadBool(section, "Visible") ? forms.Get(formClass) : forms.Find(formClass))
                form->LoadWindowState(desktop);
            else if (desktop.SectionExists(section))
                KeepDesktopState(section, copy);
        });
}

void SaveDesktopFormClasses(TCustomIniFile& desktop, bool isProject) {
    TFormsByName forms;
    for (const auto& formClass : std::vector(FormClasses)) {
        // The kept state comes first even if the form exists by now: it has not loaded that state
        // yet, so its own values would overwrite what the desktop held.
        if (const TCustomIniFile* kept = KeptDesktopState(formClass.Section))
            CopySection(*kept, desktop, formClass.Section);
        else if (TDesktopForm* form = forms.Find(formClass))
            form->SaveWindowState(desktop, isProject);
    }
}

int RegisterDesktopProcs(TDesktopProcs procs) {
    DesktopProcs.push_back(std::move(procs));
    // The index is the place in the list: the third registration answers 2.
    return static_cast<int>(DesktopProcs.size()) - 1;
}

void UnregisterDesktopProcs(int index) {
    // The entry is emptied, not erased, so the indexes given to others stay valid. The load and
    // save loops skip empty routines.
    if (index >= 0 && index < std::ssize(DesktopProcs))
        DesktopProcs[index] = {};
}

void DoDesktopLoadProcs(const TCustomIniFile& desktop) {
    // Each routine is guarded by itself, so one that fails does not keep the following ones from
    // loading.
    for (const auto& procs : std::vector(DesktopProcs))
        if (procs.Load)
            Guarded([&] { procs.Load(desktop); });
}

void DoDesktopSaveProcs(TCustomIniFile& desktop, bool isProject) {
    for (const auto& procs : std::vector(DesktopProcs))
        if (procs.Save)
            procs.Save(desktop, isProject);
}

void BeginDesktopUpdate() {
    // The count and the dock manager's update go up and down together, so each call needs its
    // EndDesktopUpdate. After two begins and one end the count is 1 and the desktop still counts
    // as updating.
    ++UpdateCount;
    DockManager().BeginUpdate();
}

void EndDesktopUpdate() {
    --UpdateCount;
    DockManager().EndUpdate();
}

bool IsDesktopUpdating() {
    return UpdateCount > 0;
}

void FocusWindow(TDesktopForm& form) {
    form.Show();
}

void ShowDockableForm(TDesktopForm& form) {
    form.Reveal();
}

void RegisterMenu(QMenu* menu) {
    // A QPointer turns null when its menu is destroyed; such entries are dropped before the search
    // for duplicates.
    std::erase(Menus, nullptr);
    if (std::ranges::count(Menus, QPointer(menu)) == 0)
        Menus.push_back(menu);
    // The handler is told even if the menu was already in the list.
    if (const auto handler = Service<IRegisteredMenuHandler>())
        handler->MenuRegistered(menu);
}

void UnregisterMenu(QMenu* menu) {
    // A null menu is turned away first, as it would match the entries of destroyed menus. The
    // handler hears only of menus that were really in the list.
    if (menu && std::erase(Menus, menu) > 0)
        if (const auto handler = Service<IRegisteredMenuHandler>())
            handler->MenuUnregistered(menu);
}

std::vector<QMenu*> RegisteredMenus() {
    std::erase(Menus, nullptr);
    return {Menus.begin(), Menus.end()};
}

}  // namespace dravel
