/*
 * Stores an open form as a template in the object repository. The menu command and the two
 * registered handlers lead to SaveTemplate, which holds the repository lock while AskForTemplate
 * runs the dialog and the result is registered. The dialog's own check saves the unit, asks before
 * replacing an entry and collects the ancestors; AskForTemplate then copies those results into the
 * template. A false from AskForTemplate means that nothing is stored.
 */
#include "pellam/packages/creators/FormTpl.h"

#include <QComboBox>
#include <QPushButton>

#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/creators/FormTemplates.h"
#include "pellam/packages/creators/SarvikRepositoryItems.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor/actions/RepositoryAddHandlers.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/repository/templates/AddToRepository.h"
#include "tavrin/repository/templates/BaseTemplateFrm.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"

namespace pellam {
namespace {

constexpr int HelpContext = 1639;

/// The unit's file as the repository keeps it: in full, without extension.
std::string StoredName(TDocModule& module) {
    // A unit file "forms/Main.pas" becomes the full path ending in "forms/Main". The ancestor list
    // is built from names in this form too.
    return ChangeFileExt(ExpandFileName(module.GetFileName()), "");
}

/// A stored template reads back with its unit's extension.
bool IsTemplate(TDocModule& module) {
    return ItemInRepository(StoredName(module)) || ItemInRepository(ExpandFileName(module.GetFileName()));
}

// Null both for a module without the handler and for a form without an ancestor module, which is
// what ends the walk in Check.
TDocModule* AncestorOf(TDocModule& module) {
    const auto handler = Supports<ISarvikModHandler>(&module);
    return handler ? handler->GetAncestorModule() : nullptr;
}

/// On OK it has the unit saved, asks before an entry is replaced and finds the ancestors, each of which must be a
/// template already. OK waits for a form to be chosen.
class TSaveFormTemplate : public TBaseTemplateForm {
public:
    TSaveFormTemplate() : TBaseTemplateForm("Add to Repository", HelpContext) {
        auto* forms = new QWidget;
        forms->setObjectName("FormPanel");
        SetLayout(forms, Form{{"&Form:", FForms}});
        if (auto* body = qobject_cast<QBoxLayout*>(layout()))
            body->insertWidget(0, forms);
        // An empty title stands for "Form"; what OK needs is a form.
        OnChange({FForms, findChild<QWidget*>("edTitle")}, [this] { UpdateOk(); });
        OnAccept([this] { Check(); });
    }

    // The module's position in FModules must equal its item's position in the combo box, as
    // SelectedModule looks it up by the current index; so the two are appended together and
    // neither is sorted. The selection is cleared again after the insertion, as a combo box
    // selects its first item by itself.
    void AddForm(std::string_view name, TDocModule* module) {
        FModules.emplace_back(module);
        FForms->addItem(ToQt(name));
        FForms->setCurrentIndex(-1);
        UpdateOk();
    }
    void SelectForm(std::string_view name) {
        FForms->setCurrentIndex(FForms->findText(ToQt(name)));
        UpdateOk();
    }
    // Null when nothing is chosen, and also when the chosen module has been closed since, as the
    // list holds weak references.
    TDocModule* SelectedModule() const {
        const int index = FForms->currentIndex();
        return index >= 0 && index < int(FModules.size()) ? FModules[index].Get() : nullptr;
    }

    // Both names are filled by Check, so they are to be read after the dialog was accepted.
    const std::string& ModuleFileName() const { return FModuleFileName; }
    const std::string& AncestorFileName() const { return FAncestorFileName; }

private:
    void UpdateOk() { StandardButton(Ok)->setEnabled(SelectedModule() != nullptr); }

    // Runs the checks in an order that matters: the save comes first, as it can settle the file
    // name under which the repository is then searched. The ancestor list is stored at the very
    // end, once the whole chain has passed.
    void Check() {
        TDocModule* module = SelectedModule();
        if (!module) {
            FForms->setFocus();
            throw Exception("Choose the form to add.");
        }
        FModuleFileName = StoredName(*module);
        // A save on its way to the disk has written the files already.
        if (module->Saves().Needed()) {
            if (!Agrees(Format("%s must be saved before adding to Repository. Save now?",
                               ExtractFileName(FModuleFileName))))
                return;
            if (!module->Save(false, true))
                throw EAbort();
            // Read again, because the save may have given the unit another name.
            FModuleFileName = StoredName(*module);
        }
        if (IsTemplate(*module) &&
            !Agrees(Format("%s is already in the Repository. Replace it?", FModuleFileName)))
            return;
        // Each ancestor once, the deepest first.
        std::string ancestors;
        // Starts with the form itself, so that a chain which leads back to it, or to an ancestor
        // already visited, ends the loop instead of running on forever.
        std::vector<TDocModule*> seen{module};
        for (TDocModule* ancestor = AncestorOf(*module); ancestor && std::ranges::find(seen, ancestor) == seen.end();
             ancestor = AncestorOf(*ancestor)) {
            seen.push_back(ancestor);
            if (!IsTemplate(*ancestor)) {
                ShowError(Format("%s must be added to Repository before adding %s", StoredName(*ancestor),
                                 FModuleFileName));
                throw EAbort();
            }
            // Each further ancestor goes in front. If C inherits from B and B from A, the list is
            // "B" after the first round and "A,B" after the second, so the direct ancestor stands
            // last, where TInheritTemplate expects it.
            ancestors = ancestors.empty() ? StoredName(*ancestor) : Concat({StoredName(*ancestor), ",", ancestors});
        }
        FAncestorFileName = ancestors;
    }

    QComboBox* FForms = ComboBox("cmbxForms");
    std::vector<TWeak<TDocModule>> FModules;
    std::string FModuleFileName, FAncestorFileName;
};

std::string PresetCategory() {
    const std::string personality = PersonalityServices()->GetCurrentPersonality();
    if (personality == sSarvikPersonality)
        return "Quorvel.Sarvik.NewFiles";
    if (personality == "SarvikDotNet.Personality")
        return "Quorvel.Sarvik.NET.NewFiles";
    return {};
}

/// Fills the template; false when nothing is to be stored.
bool AskForTemplate(TInheritTemplate& form, std::string_view preselected) {
    TSaveFormTemplate dialog;
    form.Icon.Image = ThemeIcon("new-form");
    if (std::string category = PresetCategory(); !category.empty())
        form.Category = category;
    // The preset icon and category have to be in the template before this call, so that the dialog
    // starts out with them.
    dialog.LoadFrom(form);
    int forms = 0;
    for (TDocModule* module : ModuleList())
        if (std::string name = module->GetFormName(); !name.empty()) {
            dialog.AddForm(name, module);
            ++forms;
        }
    if (forms == 0)
        return false;
    // A form named by the caller wins over the form in the active designer. With neither, no form
    // is selected and OK stays disabled until the user picks one.
    if (!preselected.empty())
        dialog.SelectForm(preselected);
    else if (const auto root = ActiveRoot())
        dialog.SelectForm(root->GetName());
    if (!dialog.Execute() || dialog.Declined() || !dialog.SelectedModule())
        return false;
    // Kept aside because StoreIn overwrites the template's fields; a category left empty in the
    // dialog falls back to the preset one.
    const std::string category = form.Category;
    dialog.StoreIn(form);
    if (form.Category.empty())
        form.Category = category;
    if (Trim(form.Name).empty())
        form.Name = "Form";
    form.FileName = dialog.ModuleFileName();
    form.AncestorList = dialog.AncestorFileName();
    // The template belongs to the personality of the project that holds the unit, which may differ
    // from the current one. The current personality counts when no project is found for the unit.
    const auto project = FindProject(dialog.SelectedModule()->GetFileName(), "");
    form.Personality = project ? project->GetPersonality() : PersonalityServices()->GetCurrentPersonality();
    return true;
}

/// With the form of that name chosen at first; without one, that of the active designer.
void SaveTemplate(std::string_view preselected) {
    WithRepositoryLocked([&] {
        TInheritTemplate form;
        if (!AskForTemplate(form, preselected))
            return;
        // A failed registration is reported here, so the exception does not pass on to the menu
        // command or handler that started it.
        try {
            RegisterNewGalleryItem(form);
        } catch (const Exception& error) {
            ShowError("Error saving to Gallery.\n" + error.Message());
        }
    });
}

class TAddFormToRepositoryHandler : public IAddModuleToRepository {
public:
    bool CanAdd(TDocModule& module) override { return !module.GetFormName().empty(); }
    void Add(TDocModule& module) override { SaveTemplate(module.GetFormName()); }
};

class TAddFormToRepositoryCommand : public IAddToRepositoryCommand {
public:
    // A designer without a root passes an empty name, which makes AskForTemplate look for the
    // active designer's root instead.
    void AddToRepository(IDesigner& designer) override {
        const auto root = designer.GetRoot();
        SaveTemplate(root ? root->GetName() : "");
    }
};

// -1 while no handler is registered; DoneFormTemplateCommand puts it back as it unregisters.
int HandlerIndex = -1;
tavrin::TOTAExtensionSlot CommandSlot;

}  // namespace

void SaveFormTemplate() {
    SaveTemplate({});
}

void InitFormTemplateCommand() {
    HandlerIndex = RegisterRepositoryAddHandler(New<TAddFormToRepositoryHandler>());
    CommandSlot.Add(New<TAddFormToRepositoryCommand>());
}

void DoneFormTemplateCommand() {
    CommandSlot.Remove();
    UnregisterRepositoryAddHandler(std::exchange(HandlerIndex, -1));
}

}  // namespace pellam
