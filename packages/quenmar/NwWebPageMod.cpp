#include "quenmar/NwWebPageMod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "quenmar/NwPageFrame.h"
#include "ui/Layout.h"

namespace quenmar {
namespace {

constexpr int NewPageHelpContext = 4305, NewDataModuleHelpContext = 4304, AppPageHelpContext = 4302;

TModuleOptionsControls MakeModuleOptions() {
    return {ComboBox("cbInstantiation", {"On Demand", "Always"}, 0),
            ComboBox("cbCaching", {"Cache Instance", "Destroy Instance"}, 0)};
}

/// OK follows the frame's state.
void BindOK(TDialog& dialog, TNewPageFrame& frame) {
    frame.OnUpdate = [&dialog, &frame] {
        if (auto* ok = dialog.StandardButton(TModalResult::Ok))
            ok->setEnabled(frame.OKEnabled());
    };
    frame.OnUpdate();
}

}  // namespace

TWebModuleCreateMode CreateModeOfIndex(int index) {
    return index == 1 ? TWebModuleCreateMode::crAlways : TWebModuleCreateMode::crOnDemand;
}

TWebModuleCacheMode CacheModeOfIndex(int index) {
    return index == 1 ? TWebModuleCacheMode::caDestroy : TWebModuleCacheMode::caCache;
}

TWebModuleCreateMode TModuleOptionsControls::CreateMode() const { return CreateModeOfIndex(Instantiation->currentIndex()); }
TWebModuleCacheMode TModuleOptionsControls::CacheMode() const { return CacheModeOfIndex(Caching->currentIndex()); }

TNewWebPageForm::TNewWebPageForm()
    : TDialog("New Pagewell Page Module", NewPageHelpContext),
      FFrame(new TNewPageFrame()),
      FOptions(MakeModuleOptions()),
      FDefault(CheckBox("Default", "Defa&ult")) {
    auto* options = Group(" Module Options ", Form{{"C&reation:", FOptions.Instantiation}, {"&Caching:", FOptions.Caching}});
    SetBody(Column{FFrame, options, FDefault, Buttons(Ok | Cancel | Help)});
    BindOK(*this, *FFrame);
}

bool TNewWebPageForm::CloseQuery(TModalResult result) { return result != TModalResult::Ok || FFrame->DoOK(); }

TNewWebDataModForm::TNewWebDataModForm()
    : TDialog("New Pagewell Data Module", NewDataModuleHelpContext), FOptions(MakeModuleOptions()) {
    auto* options =
        Group(" Module &Options ", Form{{"C&reation:", FOptions.Instantiation}, {"&Caching:", FOptions.Caching}});
    SetBody(Column{options, Buttons(Ok | Cancel | Help)});
}

TNewWebAppPageForm::TNewWebAppPageForm()
    : TDialog("Application Module Page Options", AppPageHelpContext), FFrame(new TNewPageFrame()) {
    SetBody(Column{FFrame, Buttons(Ok | Cancel | Help)});
    FFrame->SetAutoPageName(false);
    BindOK(*this, *FFrame);
}

bool TNewWebAppPageForm::CloseQuery(TModalResult result) { return result != TModalResult::Ok || FFrame->DoOK(); }

}  // namespace quenmar
