#include <filesystem>
#include <set>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/GdbKernel.h"

namespace vorn::gdb {

TProgramSources::~TProgramSources() {
    // A reset ends the process on the main thread: the reader may be inside a dump that it has yet to kill, and what
    // the program's sources and interfaces hold runs to megabytes in many pieces.
    if (!FInterfaceReader && FUnitSources.empty() && FSourceWords.empty())
        return;
    if (FInterfaceReader)
        FInterfaceReader->Terminate();
    FProc.FSession.LetGoAside([reader = std::shared_ptr<TKeptJob>(std::move(FInterfaceReader)),
                               interfaces = std::move(FInterfaces),
                               sources = std::make_shared<decltype(FUnitSources)>(std::move(FUnitSources)),
                               words = std::make_shared<decltype(FSourceWords)>(std::move(FSourceWords))]() mutable {
        reader.reset();
        interfaces.reset();
        sources.reset();
        words.reset();
    });
}

void TProgramSources::Begin(const TProcessStart& start) {
    ReadUnitInterfaces(start.UnitFolders, start.UnitInterfacesRead);
    FDeclaredSpelling = start.DeclaredSpelling;
    FSourceText = start.SourceText;
}

bool TProgramSources::GdbNamed(std::string_view fileName) const {
    return FGdbSourceNames.contains(SourcePath(fileName));
}

std::string TProgramSources::SourceName(std::string_view gdbName) {
    if (!FLastSourceName.empty() && gdbName == FLastGdbName)
        return FLastSourceName;
    std::string name = SourcePath(gdbName);
    if (!name.empty()) {
        FGdbSourceNames.try_emplace(name, gdbName);
        FLastGdbName = gdbName;
        FLastSourceName = name;
    }
    return name;
}

std::string TProgramSources::GdbSpelling(std::string_view fileName) {
    const std::string name = SourcePath(fileName);
    auto found = FGdbSourceNames.find(name);
    if (found == FGdbSourceNames.end()) {
        for (const auto& unit : FProc.Units().All())
            unit->GetFileCount();  // reads the unit's file names
        found = FGdbSourceNames.find(name);
    }
    return found != FGdbSourceNames.end() ? found->second : std::string(fileName);
}

std::string TProgramSources::SourceText(const std::string& fullName) {
    // A unit of a project that was never saved is nowhere on disk: the IDE still has its text.
    if (FSourceText)
        if (auto text = FSourceText(SourcePath(fullName)))
            return std::move(*text);
    return ReadFile(GdbSpelling(fullName));
}

const TSourceWords& TProgramSources::SourceWords(const std::string& fullName) {
    auto [found, added] = FSourceWords.try_emplace(fullName);
    if (added)
        try {
            found->second = IndexSourceWords(SourceText(fullName));
        } catch (const Exception&) {
            // Without its source a name keeps the compiler's spelling.
        }
    return found->second;
}

std::string TProgramSources::SpellingIn(const std::string& fullName, std::string_view name) {
    const TSourceWords& words = SourceWords(fullName);
    const auto found = words.Spellings.find(UpperCase(std::string(name)));
    return found == words.Spellings.end() ? std::string(name) : found->second;
}

void TProgramSources::ReadSourcesBeside(const std::string& fullName) {
    const std::string folder = ExtractFileDir(SourcePath(fullName));
    if (folder.empty() || !FFoldersRead.insert(folder).second)
        return;
    for (const auto& unit : FProc.Units().All())
        for (uint32_t index = 1; index <= unit->GetFileCount(); ++index)
            if (const std::string file = unit->FullName(index); ExtractFileDir(SourcePath(file)) == folder)
                SourceWords(file);
}

std::optional<std::string> TProgramSources::ProgramSpelling(const std::string& fullName, std::string_view name) {
    const std::string upper = UpperCase(std::string(name));
    using TSpellings = std::unordered_map<std::string, std::string>;
    const auto spelt = [&](TSpellings TSourceWords::* kind) -> std::optional<std::string> {
        if (!fullName.empty())
            if (const TSpellings& own = SourceWords(fullName).*kind; own.contains(upper))
                return own.at(upper);
        for (const auto& [file, words] : FSourceWords)
            if (const auto found = (words.*kind).find(upper); found != (words.*kind).end())
                return found->second;
        return std::nullopt;
    };
    // Where a source declares the name, as a field of a form's class that a unit beside uses in its own way ("with
    // Form1 do button1.Caption"), the declaration spells it; the units beside the file are read for it.
    if (auto declared = spelt(&TSourceWords::Declared))
        return declared;
    if (!fullName.empty()) {
        const size_t read = FSourceWords.size();
        ReadSourcesBeside(fullName);
        if (FSourceWords.size() != read)
            if (auto declared = spelt(&TSourceWords::Declared))
                return declared;
    }
    return spelt(&TSourceWords::Spellings);
}

std::string TProgramSources::SpellingNear(const std::string& fullName, std::string_view name) {
    return ProgramSpelling(fullName, name).value_or(std::string(name));
}

std::optional<std::string> TProgramSources::ProgramName(const std::string& fullName) {
    const TSourceWords& words = SourceWords(fullName);
    return words.Program.empty() ? std::nullopt : std::optional(words.Program);
}

const std::string& TProgramSources::UnitSource(std::string_view unitName) {
    const std::string upper = UpperCase(std::string(unitName));
    auto [found, added] = FUnitSources.try_emplace(upper);
    if (!added)
        return found->second;
    for (const auto& unit : FProc.Units().All())
        for (uint32_t index = 1; index <= unit->GetFileCount(); ++index) {
            const std::string file = unit->FullName(index);
            if (!SameText(ExtractFileStem(file), unitName) || HasExtension(file, ".inc"))
                continue;
            try {
                found->second = SourceText(file);
                return found->second;
            } catch (const Exception&) {
                // Another file of the name may be there.
            }
        }
    // A unit without debug information, such as the class library's: the source that its compiled interface names.
    std::string source;
    {
        std::lock_guard lock(FInterfaces->Lock);
        if (const auto named = FInterfaces->Sources.find(upper); named != FInterfaces->Sources.end())
            source = named->second;
    }
    if (!source.empty())
        try {
            found->second = SourceText(source);
        } catch (const Exception&) {
            // Gone since its interface was read: nothing is told of it.
        }
    else if (!UnitInterfacesRead()) {
        // Asked again once the interfaces are read, which may name its source.
        FUnitSources.erase(found);
        static const std::string none;
        return none;
    }
    return found->second;
}

std::string SourceOfInterface(const TJsonValue& dump, const std::string& folder) {
    // A dump is one unit, or a list of them; its first file is the unit's own, the others those it includes.
    const TJsonValue& unit = dump.IsArray() ? (dump.Count() ? dump.At(0) : dump) : dump;
    const TJsonValue* files = unit.Find("Files");
    if (!files || !files->IsArray() || !files->Count())
        return {};
    const TJsonValue* name = files->At(0).Find("Name");
    if (!name || name->Text().empty())
        return {};
    const std::string& fileName = name->Text();
    if (IsAbsolutePath(fileName))
        return FileExists(fileName) ? fileName : std::string();
    // Beside the compiled unit, or in the source folder that stands beside it.
    for (const std::string& candidate :
         {JoinPath(folder, fileName), JoinPath(JoinPath(folder, "source"), ExtractFileName(fileName))})
        if (FileExists(candidate))
            return candidate;
    return {};
}

void TProgramSources::ReadUnitInterfaces(const TStrings& folders, std::function<void()> whenRead) {
    if (folders.empty())
        return;
    FInterfaceReader = FProc.FSession.Workers().Run(
        "unit interfaces", [interfaces = FInterfaces, folders, program = FProc.FExeReadPath,
                            whenRead = std::move(whenRead)](const TKeptJob& reader) {
            // The units whose classes' methods the program holds: "STDCTRLS$_$TEDIT_$__$$_CLICK".
            std::set<std::string> units;
            if (const auto image = ReadElfImage(program))
                for (const auto& function : image->Functions)
                    if (const size_t end = function.Name.find("$_$"); end != std::string::npos && end > 0)
                        units.insert(function.Name.substr(0, end));
            for (const auto& folder : folders) {
                std::error_code failed;
                for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
                    const std::string file = entry.path().string();
                    const std::string unit = UpperCase(ExtractFileStem(file));
                    if (reader.Terminated())
                        return;
                    if (!HasExtension(file, ".ppu") || !units.contains(unit))
                        continue;
                    {
                        std::lock_guard lock(interfaces->Lock);
                        if (interfaces->Units.contains(unit))
                            continue;
                    }
                    const auto dump = RunProcess({.Arguments = {"ppudump", "-Fj", file}}, {},
                                                 [&reader] { return reader.Terminated(); });
                    if (dump.ExitCode != 0 || dump.Cancelled)
                        continue;
                    try {
                        auto parsed = std::make_unique<TJsonValue>(ParseJson(dump.Output));
                        std::string source = SourceOfInterface(*parsed, folder);
                        std::lock_guard lock(interfaces->Lock);
                        interfaces->Units.emplace(unit, std::move(parsed));
                        if (!source.empty())
                            interfaces->Sources.emplace(unit, std::move(source));
                    } catch (const Exception&) {
                        // A dump that cannot be read tells nothing.
                    }
                }
            }
            interfaces->Read = true;
            if (whenRead && !reader.Terminated())
                whenRead();
        });
}

const TJsonValue* TProgramSources::UnitInterface(std::string_view unitName) {
    std::lock_guard lock(FInterfaces->Lock);
    const auto found = FInterfaces->Units.find(UpperCase(std::string(unitName)));
    return found == FInterfaces->Units.end() ? nullptr : found->second.get();
}

const TStrings& TProgramSources::RoutineNames() {
    if (FRoutineNames)
        return *FRoutineNames;
    FRoutineNames.emplace();
    for (const auto& unit : FProc.Units().All())
        if (unit->GetHasDebug())
            if (const auto image = ReadElfImage(unit->ReadPath()))
                for (const auto& function : image->Functions)
                    FRoutineNames->push_back(function.Name);
    return *FRoutineNames;
}

}  // namespace vorn::gdb
