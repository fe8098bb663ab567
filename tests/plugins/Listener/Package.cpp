#include <QPointer>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/IDENotifier.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEIntf.h"
#include "tests/plugins/Trace.h"
#include "ui/Actions.h"

namespace {

/// Notes each save of one file; one whose name starts with "Worse" makes it fail before the save, one whose name
/// starts with "Odd" as it is saved under another name, and one whose name starts with "Doubt" on each question it is
/// asked before a save.
struct TSaveListener : IOTAModuleNotifier {
    explicit TSaveListener(std::string name) : Name(std::move(name)) {}
    bool AllowSave() override { return Doubt("save"); }
    bool CheckOverwrite() override { return Doubt("new name"); }
    TStrings GetOverwriteFiles(std::string_view saveFileName) override {
        Doubt("further files");
        return {std::string(saveFileName)};
    }
    bool Doubt(std::string_view question) const {
        if (Name.starts_with("Doubt"))
            throw EConvertError(Format("The listener cannot judge the %s of %s", question, Name));
        return true;
    }
    void BeforeSave() override {
        if (Name.starts_with("Worse"))
            throw EConvertError("The listener cannot keep up with " + Name);
    }
    void AfterSave() override { Trace("saved:" + Name); }
    void ModuleRenamed(std::string_view newName) override {
        if (Name.starts_with("Odd"))
            throw EConvertError("The listener cannot rename " + Name);
        Trace("renamed:" + ExtractFileName(newName));
    }
    std::string Name;
};

/// Notes each file that opens or closes, by its name, and follows its saves; one whose name starts with "Bad" makes
/// it fail.
struct TListener : IOTAIDENotifier {
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool&) override {
        const char* step = code == TOTAFileNotification::FileOpened    ? "opened:"
                           : code == TOTAFileNotification::FileClosing ? "closing:"
                                                                       : nullptr;
        if (!step)
            return;
        const std::string name = ExtractFileName(fileName);
        if (name.starts_with("Bad"))
            throw EConvertError("The listener cannot follow " + name);
        Trace(step + name);
        if (code == TOTAFileNotification::FileOpened)
            if (const auto module = Service<IOTAModuleServices>()->FindModule(fileName))
                module->AddNotifier(New<TSaveListener>(name));
    }
};

int Registered = -1;
TEventBase::THandlerId Creating;
QPointer<TAction> Command;

void CountOpenFiles() {
    Trace("count:" + std::to_string(Service<IOTAModuleServices>()->GetModuleCount()));
}

/// Tools > Count Open Files, also on Ctrl+Alt+L.
void AddCommand() {
    auto* action = new TAction(
        nullptr,
        {.Name = "ListenerCount", .Caption = "Count Open &Files", .Shortcut = "Ctrl+Alt+L", .Execute = CountOpenFiles});
    Service<INTAServices>()->AddActionMenu("ToolsOptionsItem", action, action);
    Command = action;
}

/// As an IDE package or as a design package, whichever way it is loaded. Installed while the IDE runs, it finds the
/// main window there already, which no longer tells of its creation.
void Register() {
    if (Registered < 0)
        Registered = Service<IOTAServices>()->AddNotifier(New<TListener>());
    if (Command)
        return;
    if (tavrin::QuorvelIDE)
        AddCommand();
    else if (!Creating)
        Creating = tavrin::MainFormCreated().Add(AddCommand);
}

/// The library stays mapped after an uninstall, so that it starts afresh when it is installed again.
void Unregister() {
    tavrin::MainFormCreated().Remove(std::exchange(Creating, 0));
    delete Command;
    if (const auto services = Service<IOTAServices>(); services && Registered >= 0)
        services->RemoveNotifier(Registered);
    Registered = -1;
}

constexpr TUnit Units[] = {{.Name = "ListenerReg", .Done = Unregister, .IDERegister = Register, .Register = Register}};

}  // namespace

LINTERA_PACKAGE(
    Units, "Description=Follows the files that open, close and are saved, and counts them on a command of its own\n")
