#include "tavrin/build/option-dialog/ApplyOptionSetDlg.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "controls/PropControls.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {

namespace {

class TApplyOptionSetDialog : public TDialog {
public:
    TApplyOptionSetDialog(const TConfigurationArray& configs, bool allowReferences)
        : TDialog("Apply Option Set", 13800) {
        auto* reference = RadioButton("rbReference", "Add as &reference", allowReferences);
        reference->setEnabled(allowReferences);
        auto* priority = Panel(Form{{"&Priority:", FAssignType}});
        FFileName->setMinimumWidth(340);
        SetBody(
            Column{Group("Option Set File", Row{Stretch(FFileName), Button("btnBrowse", "...", [this] { Browse(); })}),
                   Group("Action", Column{reference, FCopy, Indent(priority)}), Buttons(Ok | Cancel | Help)});
        FCopy->setChecked(!allowReferences);
        EnableWith(FCopy, {priority});

        const auto updateButtons = [this] { StandardButton(Ok)->setEnabled(FileExists(FFileName->Text())); };
        OnChange({FFileName}, updateButtons);
        updateButtons();
        OnAccept([this, &configs] { Apply(configs); });
    }

private:
    void Browse() {
        TFileDialog dialog{.Title = "Select Option Set",
                           .Filter = OptionsetFilter(),
                           .InitialDir = ExtractFileDir(FFileName->Text()),
                           .FileName = ExtractFileName(FFileName->Text())};
        if (const auto chosen = dialog.Open())
            FFileName->SetText(*chosen);
    }

    void Apply(const TConfigurationArray& configs) {
        const auto optionSet = OpenNamedOptionSet(FFileName->Text(), false, true);
        if (!optionSet)
            throw Exception(Format("Unable to open file \"%s\".", FFileName->Text()));
        if (!optionSet->IsValid())
            throw Exception(optionSet->IfNotValidWhy());
        for (const auto& config : configs) {
            if (FCopy->isChecked())
                optionSet->AssignTo(*config, static_cast<TPropertyAssignType>(FAssignType->currentIndex()));
            else
                config->AddReference(optionSet);
        }
        FFileName->UpdateHistory();
        EnvironmentOptions().HistoryLists.SaveHistory();
    }

    THistoryPropComboBox* FFileName =
        new THistoryPropComboBox("hcbFilename", EnvironmentOptions().HistoryLists, "hlApplyOptionSetFilename");
    QRadioButton* FCopy = RadioButton("rbCopy", "&Modify this configuration");
    /// In the order of TPropertyAssignType.
    QComboBox* FAssignType = ComboBox("cbAssignType", {"Replace all values", "Option set file", "This configuration"});
};

}  // namespace

bool ApplyOptionSet(const TConfigurationArray& configs, bool allowReferences) {
    return TApplyOptionSetDialog(configs, allowReferences).Execute();
}

}  // namespace tavrin
