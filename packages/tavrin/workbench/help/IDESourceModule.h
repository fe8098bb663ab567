#pragma once

#include <vector>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"

class QMenuBar;

inline namespace tessel {
class TImageList;
}
inline namespace dravel {
struct IOTAModule;
}

/// The base of an IDE extension that is a module of components: once made, its image lists join the IDE's images
/// and the menus of its menu bar join the IDE's main menu; the notifications of its source module become events.
/// Make it with New, after the derived constructor has made the components.
namespace tavrin {

/// The place of a menu among the main menu's: a menu follows the last one whose group is not above its own. Kept as
/// the QAction's property of this name; 0 when it has none.
inline constexpr char MenuGroupIndexProperty[] = "GroupIndex";

class TCustomIDESourceModule : public IOTAModuleNotifier {
public:
    explicit TCustomIDESourceModule(Ref<IOTAModule> sourceModule = nullptr);

    void AfterConstruction() override;
    void BeforeDestruction() override;

    /// Moves the menus of `menu` into the IDE's main menu; nothing without either.
    static void MergeIDEMenus(QMenuBar* menu);

    void AfterSave() override { AfterSaveEvent.Send(); }
    void BeforeSave() override { BeforeSaveEvent.Send(); }
    void Destroyed() override { OnDestroyed.Send(); }
    void Modified() override { OnModified.Send(); }
    bool CheckOverwrite() override { return FCheckOverwrite; }
    void ModuleRenamed(std::string_view) override { OnModuleRenamed.Send(); }

    bool GetCheckOverwrite() const { return FCheckOverwrite; }
    void SetCheckOverwrite(bool value) { FCheckOverwrite = value; }
    const Ref<IOTAModule>& SourceModule() const { return FSourceModule; }

    TEvent<> OnModified, AfterSaveEvent, BeforeSaveEvent, OnDestroyed, OnModuleRenamed;

protected:
    /// What the derived module holds: image lists, and the one menu bar whose menus go to the IDE's.
    std::vector<const TImageList*> ImageLists;
    QMenuBar* MainMenu = nullptr;

private:
    bool FCheckOverwrite = false;
    Ref<IOTAModule> FSourceModule;
    TNotifierSlot<IOTAModule> FNotifier;
};

/// The same, for extensions that only hook the events.
class TIDESourceModule : public TCustomIDESourceModule {
public:
    using TCustomIDESourceModule::TCustomIDESourceModule;
};

}  // namespace tavrin
