/*
 * Registers an editor view and a keyboard binding that opens it, and withdraws both when the unit
 * ends. The view is a plain label without state to load or save. Register and Unregister share
 * BindingIndex, the number by which the keyboard services know the binding.
 */
#include <QLabel>

#include "base/IniFile.h"
#include "base/Packages.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Keyboard.h"
#include "plugin-api/Services.h"
#include "ui/Keys.h"
#include "ui/Layout.h"

/// Ctrl+Alt+P opens a page of its own in the editor.
namespace {

// Serves as the view's identifier and the binding's name; registering and unregistering the view
// must use the same value.
constexpr std::string_view Identifier = "Test.Notes";

struct TNotesView : INTACustomEditorView, INTACustomEditorViewState {
    std::string GetViewIdentifier() override { return std::string(Identifier); }
    std::string GetCaption() override { return "Notes"; }
    QWidget* CreateFrame() override { return Label("NotesLabel", "A page of a plug-in"); }
    void LoadViewState(const TCustomIniFile&, std::string_view) override {}
    void SaveViewState(TCustomIniFile&, std::string_view) override {}
};

struct TBinding : IOTAKeyboardBinding {
    TBindingType GetBindingType() override { return TBindingType::Partial; }
    std::string GetDisplayName() override { return "Notes"; }
    std::string GetName() override { return std::string(Identifier); }
    void BindKeyboard(IOTAKeyBindingServices& services) override {
        services.AddKeyBinding({TextToShortCut("Ctrl+Alt+P")}, [](IOTAKeyContext&, TShortCut) {
            // Shows a new view directly, without going through the factory given to
            // RegisterEditorView.
            Service<IOTAEditorViewServices>()->ShowEditorView(New<TNotesView>());
            return TKeyBindingResult::Handled;
        });
    }
};

// Holds -1 until Register stores the real index.
int BindingIndex = -1;

void Register() {
    Service<IOTAEditorViewServices>()->RegisterEditorView(Identifier, [] { return New<TNotesView>(); });
    BindingIndex = Service<IOTAKeyboardServices>()->AddKeyboardBinding(New<TBinding>());
}

void Unregister() {
    // The key goes first, so it cannot open a view whose registration is already gone.
    Service<IOTAKeyboardServices>()->RemoveKeyboardBinding(BindingIndex);
    Service<IOTAEditorViewServices>()->UnRegisterEditorView(Identifier);
}

constexpr TUnit Units[] = {{"EditorPage", Register, Unregister}};

}  // namespace

LINTERA_PACKAGE(Units, "Description=A key and an editor page\n")
