#include "pellam/packages/modules/FormDesktop.h"

#include <QWidget>

#include "base/IniFile.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"

namespace pellam {
namespace {

constexpr char FormStateKey[] = "FormState";
constexpr char FormOnTopKey[] = "FormOnTop";

}  // namespace

void TFormDesktop::Save(TCustomIniFile& desktop) const {
    const std::string section = FHost.Module->GetReopenFileName();
    desktop.WriteInteger(section, FormStateKey, FHost.State().Bits());
    desktop.WriteBool(section, FormOnTopKey, FHost.Active);
}

void TFormDesktop::Load(TCustomIniFile& desktop) {
    const std::string section = FHost.Module->GetReopenFileName();
    // A desktop written before forms had a state shows none.
    const auto state = TDesignerState::FromBits(static_cast<uint8_t>(desktop.ReadInteger(section, FormStateKey, 0)));
    if (!state.Has(TDesignerFlag::Visible) || EnvironmentOptions().EmbeddedDesigner.Value() || !FHost.Root)
        return;
    FHost.Root->Show();
    const QWidget* mainWindow = Application().MainForm();
    if (IsDesktopUpdating() && (!mainWindow || !mainWindow->isVisible()) && !FMainFormShownHandler)
        FMainFormShownHandler = tavrin::MainFormShown().Add([self = TWeak<TFormDesktop>(this)] {
            if (self)
                self->OnMainFormShown();
        });
}

void TFormDesktop::OnMainFormShown() {
    tavrin::MainFormShown().Remove(*std::exchange(FMainFormShownHandler, std::nullopt));
    if (FHost.Root)
        FHost.Root->Show();
}

}  // namespace pellam
