#include "tavrin/debugger/LoadProcessDlg.h"

#include <QComboBox>
#include <QPushButton>

#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "plugin-api/DebugManager.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char DebuggingSection[] = "Debugging";
constexpr char EnvironmentSection[] = "Debugging\\DebugEnvironmentVariables";
constexpr char SymbolTablesSection[] = "Debugging\\DebugSymbolTables";

/// The stored name of each parameter, and its name among the options.
constexpr std::pair<const char*, const char*> TextSettings[] = {
    {"RunParams", "RunParams"},         {"HostApplication", "HostApplication"},
    {"Launcher", "Launcher"},           {"DebugCWD", "DebugCWD"},
    {"RemotePath", "RemotePath"},       {"RemoteHost", "RemoteHost"},
    {"RemoteParams", "RemoteParams"},   {"RemoteLauncher", "RemoteLauncher"},
    {"RemoteCWD", "RemoteCWD"},         {"Debug Symbols Search Path", "SymbolSearchPath"},
    {"Debug Source Path", "DebugSourcePath"},
};
constexpr struct {
    const char *Key, *Option;
    bool Default;
} FlagSettings[] = {
    {"UseLauncher", "UseLauncher", false},     {"UseRemoteLauncher", "UseRemoteLauncher", false},
    {"RemoteDebug", "RemoteDebug", false},     {"LoadAllSymbols", "LoadAllSymbols", true},
    {"LoadUnspecifiedSymbols", "LoadUnspecifiedSymbols", false},
};

TStrings ReadLines(const TCustomIniFile& ini, std::string_view section) {
    TStrings lines;
    for (const auto& [name, value] : ini.ReadSectionValues(section))
        lines.push_back(name + "=" + value);
    return lines;
}

void WriteLines(TCustomIniFile& ini, std::string_view section, const TStrings& lines) {
    ini.EraseSection(section);
    for (const std::string& line : lines)
        if (const size_t equals = line.find('='); equals != 0 && equals != line.npos)
            ini.WriteString(section, line.substr(0, equals), line.substr(equals + 1));
}

constexpr TAfterLoadChoice AllAfterLoadChoices[] = {
    {TLoadProcessAfterLoad::DoNotRun, "Do &not run"},
    {TLoadProcessAfterLoad::RunToEntryPoint, "Run to program &entry point"},
    {TLoadProcessAfterLoad::RunToFirstSource, "Run to &first source"},
    {TLoadProcessAfterLoad::Run, "R&un"},
};

TLoadProcessCommand CommandOf(TLoadProcessAfterLoad value) {
    switch (value) {
        case TLoadProcessAfterLoad::Run: return TLoadProcessCommand::Run;
        case TLoadProcessAfterLoad::RunToEntryPoint: return TLoadProcessCommand::RunToEntryPoint;
        case TLoadProcessAfterLoad::RunToFirstSource: return TLoadProcessCommand::RunToFirstSource;
        default: return TLoadProcessCommand::DoNotRun;
    }
}

class TLoadProcessDialog : public TBaseOptionsForm {
public:
    TLoadProcessDialog() : TBaseOptionsForm("Load Process") {
        SetComponentName(this, "LoadProcessDialog");
        setWindowTitle("Load Process");
        StandardButton(Ok)->setText("&Load");
        const std::string remembered = AppIniFile().ReadString(DebuggingSection, "LoadProcDebuggerName");
        int current = -1, chosen = -1;
        for (const auto& debugger : DebuggerManagerServices->GetDebuggers()) {
            if (!Supports<IOTADebuggerLoadProcess>(debugger))
                continue;
            if (!remembered.empty() && debugger->GetDebuggerName() == remembered)
                chosen = static_cast<int>(FDebuggers.size());
            if (debugger == DebuggerManagerServices->GetCurrentDebugger())
                current = static_cast<int>(FDebuggers.size());
            FDebuggers.push_back(debugger);
            FDebuggerCombo->addItem(ToQt(debugger->GetDisplayableDebuggerName()));
        }
        FDebuggerCombo->setCurrentIndex(chosen >= 0 ? chosen : current >= 0 ? current : FDebuggers.empty() ? -1 : 0);
        FSelectorPanel = Panel(Form{{"&Debugger:", FDebuggerCombo}});
        FSelectorPanel->setVisible(FDebuggers.size() >= 2);
        HeaderArea().addWidget(FSelectorPanel);
        OnChange({FDebuggerCombo}, [this] { DebuggerChanged(); });

        Pages().Add("TDebuggerLoadProcessPage");
        if (SupportedByAny(TLoadProcessCommand::SymbolTables))
            Pages().Add("TDebuggerLoadProcessSymbolTablePage");
        Pages().Add("TDebuggerLoadProcessEnvBlockPage");
    }

    Ref<IOTADebuggerLoadProcess> Selected() const {
        const int index = FDebuggerCombo->currentIndex();
        return index >= 0 ? Supports<IOTADebuggerLoadProcess>(FDebuggers[index]) : nullptr;
    }

    void DebuggerChanged() { Pages().Broadcast(TLoadProcessDebuggerMessage(Selected(), StandardButton(Ok))); }

    void RememberDebugger() const {
        if (const auto debugger = Supports<IOTADebugger>(Selected()))
            AppIniFile().WriteString(DebuggingSection, "LoadProcDebuggerName", debugger->GetDebuggerName());
    }

private:
    bool SupportedByAny(TLoadProcessCommand command) const {
        return std::ranges::any_of(FDebuggers, [command](const auto& debugger) {
            return Supports<IOTADebuggerLoadProcess>(debugger)->GetSupportedLoadProcessCommands().Has(command);
        });
    }

    std::vector<Ref<IOTADebugger>> FDebuggers;
    QComboBox* FDebuggerCombo = ComboBox("DebuggerCombo");
    QWidget* FSelectorPanel;
};

}  // namespace

void TDebugLoadProcOptions::LoadFromSettings(const TCustomIniFile& ini) {
    for (const auto& [key, option] : TextSettings)
        SetOptionValue(option, ini.ReadString(DebuggingSection, key));
    for (const auto& flag : FlagSettings)
        SetOptionValue(flag.Option, ini.ReadBool(DebuggingSection, flag.Key, flag.Default));
    SetDebugEnvBlock(ReadLines(ini, EnvironmentSection));
    SetSymbolTables(ReadLines(ini, SymbolTablesSection));
}

void TDebugLoadProcOptions::SaveToSettings(TCustomIniFile& ini) {
    for (const auto& [key, option] : TextSettings)
        ini.WriteString(DebuggingSection, key, GetOptionValue(option).AsString());
    for (const auto& flag : FlagSettings)
        ini.WriteBool(DebuggingSection, flag.Key, GetOptionValue(flag.Option).AsBoolean());
    WriteLines(ini, EnvironmentSection, GetDebugEnvBlock());
    WriteLines(ini, SymbolTablesSection, GetSymbolTables());
}

std::vector<TAfterLoadChoice> AfterLoadChoices(TLoadProcessCommands commands) {
    std::vector<TAfterLoadChoice> choices;
    for (const TAfterLoadChoice& choice : AllAfterLoadChoices)
        if (commands.Has(CommandOf(choice.Value)))
            choices.push_back(choice);
    return choices;
}

std::string ExpandHostApplication(std::string_view text) {
    const std::string absolute = ExpandFileName(text);
    if (FileExists(absolute))
        return absolute;
    return std::string(text);
}

std::optional<TLoadProcessChoice> GetLoadProcessInfo() {
    TLoadProcessDialog dialog;
    const auto options = New<TDebugLoadProcOptions>();
    options->LoadFromSettings(AppIniFile());
    dialog.DebuggerChanged();
    auto afterLoad =
        static_cast<TLoadProcessAfterLoad>(AppIniFile().ReadInteger(DebuggingSection, "Run After Load", 0));
    dialog.Pages().Broadcast(TLoadProcessParamsMessage(*options, false));
    dialog.Pages().Broadcast(TAfterLoadMessage(afterLoad, false));
    const bool accepted = dialog.Execute();
    std::optional<TLoadProcessChoice> choice;
    if (accepted) {
        dialog.Pages().Broadcast(TLoadProcessParamsMessage(*options, true));
        dialog.Pages().Broadcast(TAfterLoadMessage(afterLoad, true));
        AppIniFile().WriteInteger(DebuggingSection, "Run After Load", static_cast<int>(afterLoad));
        dialog.RememberDebugger();
        choice = TLoadProcessChoice{
            .Debugger = dialog.Selected(),
            .Process = {.ProcessName = ExpandHostApplication(options->GetHostApplication()),
                        .Params = options->GetRunParams(),
                        .Launcher = options->GetUseLauncher() ? options->GetLauncher() : "",
                        .WorkingDir = options->GetDebugCWD(),
                        .SourcePath = options->GetDebugSourcePath(),
                        .EnvBlock = options->GetDebugEnvBlockForRunning(),
                        .AfterLoad = afterLoad,
                        .SymbolSearchPath = options->GetSymbolSearchPath(),
                        .LoadAllSymbols = options->GetLoadAllSymbols(),
                        .LoadUnspecifiedSymbols = options->GetLoadUnspecifiedSymbols(),
                        .SymbolTables = options->GetSymbolTables()}};
    }
    // What was typed is remembered also when the dialog is cancelled.
    options->SaveToSettings(AppIniFile());
    return choice && choice->Debugger ? choice : std::nullopt;
}

}  // namespace tavrin
