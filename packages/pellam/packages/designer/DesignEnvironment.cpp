/*
 * Answers the main menu's designer commands for whichever designer is in front. A command arrives
 * as a name, CommandIndex turns it into a position in ValidCommands, and that position, read as a
 * TCommand, decides whether it is enabled or checked and what it does. The object keeps no
 * designer but asks for the active one on each call, so it needs no notice when another form comes
 * to the front. Deactivating withdraws the commands only while the shared object is still the
 * active one.
 */
#include "pellam/packages/designer/DesignEnvironment.h"

#include "base/Paths.h"
#include "plugin-api/CreationOrder.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Services.h"

namespace pellam {
namespace {

/// The commands by the names that the menu asks for, in this order; names ignore case.
const TStrings ValidCommands = {"Align",          "Size",           "Scale",
                                "TabOrder",       "CreationOrder",  "LockControls",
                                "FlipChildrenAll", "FilpChildrenSelected"};
// The values are positions in ValidCommands: TabOrder is 3 here and fourth there. A command added
// to one must take the same place in the other.
enum TCommand { Align, Size, Scale, TabOrder, CreationOrder, LockControls, FlipChildrenAll, FlipChildrenSelected };

int CommandIndex(std::string_view name) {
    return IndexText(name, ValidCommands);
}

class TDesignEnvironment : public IOTADesignerCommandNotifier {
public:
    bool GetActive() override { return ActiveRoot() != nullptr; }
    std::string GetActiveDesignerType() override {
        const auto root = ActiveRoot();
        const std::string extension = root ? ExtractFileExt(root->GetFileName()) : "";
        // A root file Unit1.SFM gives "sfm", whether or not the extension comes with its dot.
        // Without a root the result is empty.
        return LowerCase(extension.starts_with('.') ? extension.substr(1) : extension);
    }
    Ref<IOTAAlignable> GetAlignable() override { return Supports<IOTAAlignable>(ActiveRoot()); }

    bool IsCommandVisible(std::string_view command) override { return CommandIndex(command) >= 0; }
    bool IsCommandChecked(std::string_view command) override {
        const auto designer = ActiveDesigner();
        // Only Lock Controls has a check mark; without a designer nothing is checked.
        return designer && CommandIndex(command) == LockControls && designer->GetLocked();
    }
    bool IsCommandEnabled(std::string_view command) override {
        const int index = CommandIndex(command);
        if (index < 0 || !ActiveDesigner())
            return false;
        // The first four need the designer dialogs, and Creation Order needs a root that can be
        // ordered. Locking and flipping need no more than the designer tested above.
        switch (index) {
            case Align:
            case Size:
            case Scale:
            case TabOrder: return DesignerDialogs() != nullptr;
            case CreationOrder: return Supports<IOTACreateOrderable>(ActiveRoot()) != nullptr;
            default: return true;
        }
    }
    void DesignerCommand(std::string_view command) override {
        const auto designer = ActiveDesigner();
        // Asks again at the moment of execution, since the designer may have changed after the
        // menu was drawn. The dialog cases below rely on it: they use DesignerDialogs() without a
        // null check.
        if (!designer || !IsCommandEnabled(command))
            return;
        switch (CommandIndex(command)) {
            case Align: DesignerDialogs()->EditAlign(designer); break;
            case Size: DesignerDialogs()->EditSize(designer); break;
            case Scale: DesignerDialogs()->EditScale(designer); break;
            case TabOrder: DesignerDialogs()->EditTabOrder(designer); break;
            case CreationOrder:
                if (const auto services = Service<IOTADesignerCommandServices>())
                    services->EditCreationOrder(Supports<IOTACreateOrderable>(ActiveRoot()));
                break;
            case LockControls: designer->SetLocked(!designer->GetLocked()); break;
            case FlipChildrenAll: designer->EditAction(TEditAction::FlipChildrenAll); break;
            case FlipChildrenSelected: designer->EditAction(TEditAction::FlipChildrenSelected); break;
            default: break;
        }
    }
};

Ref<IOTADesignerCommandNotifier>& Instance() {
    static Ref<IOTADesignerCommandNotifier> instance;
    return instance;
}

Ref<IOTADesignerCommandNotifier> DesignEnvironment() {
    if (!Instance())
        Instance() = New<TDesignEnvironment>();
    return Instance();
}

}  // namespace

void ActivateDesignEnvironment() {
    const auto services = Service<IOTADesignerCommandServices>();
    // Commands that are already active are not activated a second time.
    if (services && services->GetActiveDesignerCommands() != DesignEnvironment())
        services->ActivateDesignerCommands(DesignEnvironment());
}

void DeactivateDesignEnvironment() {
    const auto services = Service<IOTADesignerCommandServices>();
    // Reads Instance() and not DesignEnvironment(), which would make an object merely to compare
    // it.
    if (services && Instance() && services->GetActiveDesignerCommands() == Instance())
        services->ActivateDesignerCommands(nullptr);
}

}  // namespace pellam
