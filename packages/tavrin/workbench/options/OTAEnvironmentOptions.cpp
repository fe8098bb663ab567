/*
 * Connects plug-ins with the environment options in both directions. Option pages that plug-ins
 * register are kept in a module of the environment options, which wraps each in a property sheet
 * when the dialog is built. In return, plug-ins can list, read, set and edit the options through
 * one interface, which searches the IDE's own fields first and then the values that registered
 * plug-ins offer. The module must be registered before the service that refers to it, and the
 * service is removed first.
 */
#include "tavrin/workbench/options/OTAEnvironmentOptions.h"

#include <QLabel>

#include "controls/PropertySheets.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/options/AddInOptionsInsight.h"

namespace tavrin {
namespace {

TOTAExtensionSlot ExtensionSlot;

class TThirdPartyPropPage : public TPropertySheet {
public:
    TThirdPartyPropPage() : TPropertySheet(sThirdPartyArea) {
        SetBody(Column{Label("lbTitle", "Third Party Options"),
                       Note("lbDescription", "Please select an option on the left."), Stretch()});
    }
};

class TOTAAddinPropSheet : public TPropertySheet {
public:
    explicit TOTAAddinPropSheet(const Ref<INTAAddInOptions>& options)
        : TPropertySheet(options->GetCaption(), options->GetArea()) {
        // The area is filled in before the caption, so that a page with neither still gets a
        // caption. Area "Tools" without a caption becomes a page "Tools" with an empty area;
        // caption "Foo" without an area goes under the third-party area.
        if (Area.empty())
            Area = sThirdPartyArea;
        if (Caption.empty())
            Caption = std::exchange(Area, {});
        // A plug-in that returns no frame still gets its sheet, without a body or help context,
        // and is still asked to validate and told of the close.
        if (QWidget* frame = options->CreateFrame()) {
            SetBody(Column{Stretch(frame)});
            HelpContext = options->GetHelpContext();
        }
        // The handlers hold their own reference to the options, so they do not depend on the list
        // of registered pages while the dialog is open.
        On<TValidateMessage>([options](TValidateMessage& message) { message.Refused = !options->ValidateContents(); });
        On<TCloseMessage>([options](const TCloseMessage& message) { options->DialogClosed(message.Accepted); });
    }
};

/// The pages that plug-ins registered.
class TOTAAddInEnvironmentOptions : public TAddInOptions {
public:
    bool GetIsModified() const override { return false; }

    void CustomizeDialog(TPropertySheetControl& pages, TBaseOptionsForm&) override {
        // Works on a copy, because the plug-in code called in the loop may register or unregister
        // options, which would invalidate iterators into Registered.
        for (const auto& options : std::vector(Registered)) {
            Guarded([&] {
                // The parent page is added just before the first page that needs it, and once
                // only; without such a page it does not appear.
                if (options->GetArea().empty() && !pages.Find("TThirdPartyPropPage"))
                    pages.Add(new TThirdPartyPropPage);
                pages.Add(new TOTAAddinPropSheet(options));
            });
        }
    }

    std::vector<Ref<INTAAddInOptions>> Registered;
};

std::vector<Ref<IOTAOptionValues>> AddInValues() {
    std::vector<Ref<IOTAOptionValues>> result;
    // The module is looked up on each call, so the result is simply empty when it is not
    // registered.
    if (const auto* module = EnvironmentOptions().FindAddInOptions<TOTAAddInEnvironmentOptions>())
        for (const auto& options : module->Registered)
            if (const auto values = Supports<IOTAOptionValues>(options))
                result.push_back(values);
    return result;
}

Ref<IOTAOptionValues> FindAddInValue(std::string_view name) {
    // The first registered plug-in that has the name wins. Names are compared exactly, including
    // case.
    for (const auto& values : AddInValues())
        if (std::ranges::count(values->GetOptionNames(), name, &TOTAOptionName::Name) > 0)
            return values;
    return nullptr;
}

TPropField* FindField(std::string_view name) {
    // Gives null both for an unknown name and for a component that is not a field.
    return dynamic_cast<TPropField*>(EnvironmentOptions().FindComponent(name));
}

TOTAOptionKind OptionKind(TPropKind kind) {
    switch (kind) {
        case TPropKind::String: return TOTAOptionKind::String;
        case TPropKind::Boolean:
        // A boolean is reported as an enumeration, and kinds without a case of their own as an
        // integer.
        case TPropKind::Enumeration: return TOTAOptionKind::Enumeration;
        default: return TOTAOptionKind::Integer;
    }
}

class TOTAEnvironmentOptions : public IOTAEnvironmentOptions {
public:
    void EditOptions() override { EnvironmentOptions().Edit(); }

    void EditOptions(std::string_view area, std::string_view pageCaption) override {
        // Area "Editor" and caption "Colors" give "Editor.Colors"; without a caption the path is
        // just "Editor", with no trailing dot.
        EnvironmentOptions().Edit(
            Concat({area.empty() ? sThirdPartyArea : area, pageCaption.empty() ? "" : ".", pageCaption}));
    }

    std::vector<TOTAOptionName> GetOptionNames() override {
        std::vector<TOTAOptionName> names;
        for (TPropComponent* component : EnvironmentOptions().OptionComponents())
            if (const auto* field = dynamic_cast<TPropField*>(component))
                names.push_back({field->Name(), OptionKind(field->Kind())});
        for (const auto& values : AddInValues())
            std::ranges::copy(values->GetOptionNames(), std::back_inserter(names));
        return names;
    }

    TVariant GetOptionValue(std::string_view valueName) override {
        // The IDE's own field hides a plug-in's value of the same name, here and in
        // SetOptionValue. A name found in neither gives an empty variant.
        if (const TPropField* field = FindField(valueName))
            return field->GetValue();
        const auto values = FindAddInValue(valueName);
        return values ? values->GetOptionValue(valueName) : TVariant();
    }

    void SetOptionValue(std::string_view valueName, const TVariant& value) override {
        if (TPropField* field = FindField(valueName)) {
            field->SetValue(value);
            // Saves the whole set that the field belongs to, at once, as no dialog is there to
            // accept the change. A plug-in's value is handed over to the plug-in instead, and an
            // unknown name is ignored.
            field->PropSet().SavePropValues();
        } else if (const auto values = FindAddInValue(valueName)) {
            values->SetOptionValue(valueName, value);
        }
    }
};

/// Null before the IDE's search is there, or after it has gone; the pages are then only recorded.
Ref<IOTAIDEInsightService> InsightService() {
    return Service<IOTAIDEInsightService>();
}

class TEnvironmentOptionsServices : public INTAEnvironmentOptionsServices, public IEnvironmentOptionsFactory {
public:
    explicit TEnvironmentOptionsServices(TOTAAddInEnvironmentOptions& module) : FModule(&module) {}

    void RegisterAddInOptions(const Ref<INTAAddInOptions>& addInOptions) override {
        if (!addInOptions)
            return;
        FModule->Registered.push_back(addInOptions);
        if (addInOptions->IncludeInIDEInsight())
            RegisterAddInFrame(InsightService(), addInOptions, addInOptions->GetArea(), addInOptions->GetCaption());
    }

    void UnregisterAddInOptions(const Ref<INTAAddInOptions>& addInOptions) override {
        // A plug-in may keep the service longer than the module exists; there is then no list left
        // to remove from.
        if (!FModule)
            return;
        // Removes every entry for these options, if they were registered more than once.
        std::erase(FModule->Registered, addInOptions);
        if (addInOptions && addInOptions->IncludeInIDEInsight())
            UnregisterAddInFrame(InsightService(), addInOptions);
    }

    Ref<IOTAEnvironmentOptions> NewEnvironmentOptions() override { return New<TOTAEnvironmentOptions>(); }

private:
    TWeak<TOTAAddInEnvironmentOptions> FModule;
};

}  // namespace

void InitOTAEnvironmentOptions() {
    auto& module = EnvironmentOptions().RegisterAddInOptions<TOTAAddInEnvironmentOptions>();
    ExtensionSlot.Add(New<TEnvironmentOptionsServices>(module));
}

void DoneOTAEnvironmentOptions() {
    // Reverse order of the start: the service is withdrawn while its module still exists.
    ExtensionSlot.Remove();
    EnvironmentOptions().UnregisterAddInOptions<TOTAAddInEnvironmentOptions>();
}

}  // namespace tavrin
