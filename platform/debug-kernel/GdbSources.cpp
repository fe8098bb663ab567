#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "compiler/ppu/PpuUnit.h"
#include "compiler/ppu/PpuUnitSource.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/GdbKernel.h"

namespace vorn::gdb {

TProgramSources::~TProgramSources() {
    // A reset ends the process on the main thread: the reader may be inside a dump that it has yet to kill, and what
    // the program's sources and interfaces hold runs to megabytes in many pieces.
    if (!FInterfaceReader && FUnitSources.empty() && FSourceWords.empty() && FWordReaders.empty())
        return;
    if (FInterfaceReader)
        FInterfaceReader->Terminate();
    for (const auto& reader : FWordReaders)
        reader->Terminate();
    FProc.FSession.LetGoAside([reader = std::shared_ptr<TKeptJob>(std::move(FInterfaceReader)),
                               wordReaders = std::make_shared<decltype(FWordReaders)>(std::move(FWordReaders)),
                               aside = std::move(FWordsAside), interfaces = std::move(FInterfaces),
                               sources = std::make_shared<decltype(FUnitSources)>(std::move(FUnitSources)),
                               words = std::make_shared<decltype(FSourceWords)>(std::move(FSourceWords))]() mutable {
        reader.reset();
        wordReaders.reset();
        aside.reset();
        interfaces.reset();
        sources.reset();
        words.reset();
    });
}

void TProgramSources::Begin(const TProcessStart& start) {
    ReadUnitInterfaces(start.UnitFolders, start.UnitInterfacesRead);
    FDeclaredSpelling = start.DeclaredSpelling;
    FSourceText = start.SourceText;
    FSourceWordsRead = start.SourceWordsRead;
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
    // The files are named here, as gdb spells them; their texts are read and their words found aside, which for a
    // program of a hundred units in one folder took the main thread some 30 ms.
    struct TFile {
        std::string FullName, Compared, GdbName;
    };
    std::vector<TFile> files;
    std::set<std::string> named;
    for (const auto& unit : FProc.Units().All())
        for (uint32_t index = 1; index <= unit->GetFileCount(); ++index)
            if (std::string file = unit->FullName(index);
                ExtractFileDir(SourcePath(file)) == folder && !FSourceWords.contains(file) && named.insert(file).second)
                files.push_back({file, SourcePath(file), GdbSpelling(file)});
    if (files.empty())
        return;
    FWordReaders.push_back(FProc.FSession.Workers().Run(
        "source words", [aside = FWordsAside, files = std::move(files), sourceText = FSourceText,
                         told = FSourceWordsRead](const TKeptJob& reader) {
            std::vector<std::pair<std::string, TSourceWords>> read;
            for (const TFile& file : files) {
                if (reader.Terminated())
                    return;
                std::optional<std::string> text = sourceText ? sourceText(file.Compared) : std::nullopt;
                if (!text)
                    try {
                        text = ReadFile(file.GdbName);
                    } catch (const Exception&) {
                        // Without its source a name keeps the compiler's spelling.
                    }
                read.emplace_back(file.FullName, text ? IndexSourceWords(*text) : TSourceWords());
            }
            {
                std::lock_guard lock(aside->Lock);
                std::ranges::move(read, std::back_inserter(aside->Read));
            }
            if (told)
                told();
        }));
}

void TProgramSources::TakeWordsRead() {
    std::vector<std::pair<std::string, TSourceWords>> read;
    {
        std::lock_guard lock(FWordsAside->Lock);
        if (FWordsAside->Read.empty())
            return;
        read = std::exchange(FWordsAside->Read, {});
    }
    for (auto& [file, words] : read)
        FSourceWords.try_emplace(file, std::move(words));
    std::erase_if(FWordReaders, [](const auto& reader) { return reader->Finished(); });
}

std::optional<std::string> TProgramSources::ProgramSpelling(const std::string& fullName, std::string_view name) {
    TakeWordsRead();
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
    // Form1 do button1.Caption"), the declaration spells it; the units beside the file are read aside for it, and
    // until they have been the name is spelt as any source read so far spells it.
    if (auto declared = spelt(&TSourceWords::Declared))
        return declared;
    if (!fullName.empty())
        ReadSourcesBeside(fullName);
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
    const auto read = [this](const std::string& file) { return SourceText(file); };
    for (const auto& unit : FProc.Units().All())
        for (uint32_t index = 1; index <= unit->GetFileCount(); ++index) {
            const std::string file = unit->FullName(index);
            if (!SameText(ExtractFileStem(file), unitName) || HasExtension(file, ".inc"))
                continue;
            try {
                // The files that gdb names beside it are those that it includes.
                std::map<std::string, std::string> includes;
                for (uint32_t other = 1; other <= unit->GetFileCount(); ++other)
                    if (other != index)
                        includes.emplace(LowerCase(ExtractFileName(unit->FullName(other))), unit->FullName(other));
                found->second = WithIncludes(SourceText(file), ExtractFileDir(file), includes, read);
                return found->second;
            } catch (const Exception&) {
                // Another file of the name may be there.
            }
        }
    // A unit without debug information, such as the class library's: the source that its compiled interface names.
    std::string source;
    std::map<std::string, std::string> includes;
    {
        std::lock_guard lock(FInterfaces->Lock);
        if (const auto named = FInterfaces->Sources.find(upper); named != FInterfaces->Sources.end())
            source = named->second;
        if (const auto named = FInterfaces->Includes.find(upper); named != FInterfaces->Includes.end())
            includes = named->second;
    }
    if (!source.empty())
        try {
            found->second = WithIncludes(SourceText(source), ExtractFileDir(source), includes, read);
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

TStrings SourcesOfInterface(const std::vector<std::string>& files, const std::string& folder,
                            const std::function<std::string(const std::string& name)>& elsewhere) {
    // The first file is the unit's own, the others those it includes.
    const auto find = [&](const std::string& fileName) -> std::string {
        if (fileName.empty())
            return {};
        if (IsAbsolutePath(fileName))
            return FileExists(fileName) ? fileName : std::string();
        // Beside the compiled unit, or in the source folder that stands beside it.
        for (const std::string& candidate :
             {JoinPath(folder, fileName), JoinPath(JoinPath(folder, "source"), ExtractFileName(fileName))})
            if (FileExists(candidate))
                return candidate;
        return elsewhere ? elsewhere(fileName) : std::string();
    };
    TStrings found;
    for (const std::string& file : files) {
        std::string path = find(file);
        if (found.empty() || !path.empty())
            found.push_back(std::move(path));
    }
    return found;
}

namespace {

/// The file that an include directive starting at `at` ("{$I name}", "{$INCLUDE 'name'}") names, and where the
/// directive ends; nothing for another directive, or for one that names what the compiler puts in ("{$I %DATE%}").
std::optional<std::pair<std::string, size_t>> IncludeAt(std::string_view text, size_t at) {
    size_t word = at + 2;
    size_t end = word;
    while (end < text.size() && IsAsciiLetter(text[end]))
        ++end;
    const std::string_view directive = text.substr(word, end - word);
    if (!SameText(directive, "I") && !SameText(directive, "INCLUDE"))
        return std::nullopt;
    const size_t close = text.find('}', end);
    if (close == text.npos || end == close || (text[end] != ' ' && text[end] != '\t' && text[end] != '\n'))
        return std::nullopt;
    std::string name = Trim(text.substr(end, close - end));
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
        name = name.substr(1, name.size() - 2);
    if (name.empty() || name.front() == '%')
        return std::nullopt;
    return std::pair(std::move(name), close + 1);
}

/// Where the word "implementation" begins a line of the text, outside the files that it includes.
size_t ImplementationAt(std::string_view text) {
    for (size_t line = 0; line < text.size();) {
        size_t start = line;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
            ++start;
        constexpr std::string_view word = "implementation";
        if (start + word.size() <= text.size() && SameText(text.substr(start, word.size()), word) &&
            (start + word.size() == text.size() || !IsAsciiLetter(text[start + word.size()])))
            return line;
        const size_t next = text.find('\n', line);
        if (next == text.npos)
            break;
        line = next + 1;
    }
    return text.npos;
}

void Expand(std::string_view text, const std::string& folder, const std::map<std::string, std::string>& files,
            const std::function<std::string(const std::string&)>& read, std::set<std::string>& reading,
            std::string& out) {
    size_t copied = 0;
    for (size_t at = text.find("{$"); at != text.npos; at = text.find("{$", at + 2)) {
        const auto include = IncludeAt(text, at);
        if (!include)
            continue;
        const auto& [name, end] = *include;
        std::string file;
        for (const std::string& candidate :
             {JoinPath(folder, name), JoinPath(folder, name + ".inc"), JoinPath(folder, name + ".pp")})
            if (FileExists(candidate)) {
                file = candidate;
                break;
            }
        if (file.empty())
            for (const std::string& key : {LowerCase(ExtractFileName(name)), LowerCase(ExtractFileName(name)) + ".inc"})
                if (const auto known = files.find(key); known != files.end()) {
                    file = known->second;
                    break;
                }
        // A file that includes itself, directly or not, is read once.
        if (file.empty() || !reading.insert(file).second)
            continue;
        std::string included;
        try {
            included = read(file);
        } catch (const Exception&) {
            reading.erase(file);
            continue;
        }
        out.append(text.substr(copied, at - copied));
        out += '\n';
        Expand(included, ExtractFileDir(file), files, read, reading, out);
        out += '\n';
        reading.erase(file);
        copied = end;
        at = end - 2;
    }
    out.append(text.substr(copied));
}

}  // namespace

std::string WithIncludes(const std::string& text, const std::string& folder,
                         const std::map<std::string, std::string>& files,
                         const std::function<std::string(const std::string& fileName)>& read) {
    const size_t implementation = ImplementationAt(text);
    // A text without directives includes nothing.
    if (text.find("{$") == text.npos)
        return text;
    std::string out;
    std::set<std::string> reading;
    Expand(std::string_view(text).substr(0, implementation), folder, files, read, reading, out);
    if (implementation != text.npos)
        out += "\nimplementation\nend.\n";
    return out;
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
            // The run-time library's classes, as TObject, are the compiler's own units, whose sources are the
            // compiler's source tree, and which declare their classes in include files.
            const ormic::ppu::TCompilerFacts facts =
                ormic::ppu::AskCompilerFacts("fpc", ormic::ppu::CompiledUnitsCacheFolder());
            ormic::ppu::TSourceTreeFiles trees;
            // A unit of one name is dumped once, from the first folder that holds it.
            std::set<std::string> dumped;
            TStrings all = folders;
            for (const std::string& folder : facts.UnitPath)
                if (std::ranges::find(all, folder) == all.end())
                    all.push_back(folder);
            for (const auto& folder : all) {
                std::error_code failed;
                for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
                    const std::string file = entry.path().string();
                    const std::string unit = UpperCase(ExtractFileStem(file));
                    if (reader.Terminated())
                        return;
                    if (!HasExtension(file, ".ppu") || !units.contains(unit))
                        continue;
                    if (!dumped.insert(unit).second)
                        continue;
                    auto dump = RunProcess({.Arguments = {"ppudump", "-Fj", file}}, {},
                                           [&reader] { return reader.Terminated(); });
                    if (dump.ExitCode != 0 || dump.Cancelled)
                        continue;
                    // Read once, as code insight reads a compiled unit: the files that it names come first, and
                    // only a unit whose source is not there has its declarations read. The compiler's own units are
                    // large (System's dump alone holds megabytes), and their sources tell what the dump would.
                    const bool compilers = std::ranges::find(facts.UnitPath, folder) != facts.UnitPath.end();
                    TStrings sources;
                    bool sourceless = true;
                    ormic::ppu::TPpuUnitReader declared(file, {});
                    declared.SetFilesRead([&](const std::vector<std::string>& files) {
                        sources = SourcesOfInterface(files, folder, [&](const std::string& name) {
                            return compilers ? ormic::ppu::FindInCompilerSources(facts.Sources, folder, name, trees)
                                             : std::string();
                        });
                        sourceless = !compilers || sources.empty() || sources.front().empty();
                        return sourceless;
                    });
                    {
                        TJsonReader text(dump.Output);
                        declared.Read(text);
                    }
                    // The dump is let go as soon as it is read.
                    dump.Output = std::string();
                    std::shared_ptr<const ormic::insight::TCodeUnit> declarations;
                    // A dump cut short still tells what it declares before the fault.
                    if (sourceless)
                        declarations =
                            declared.Finish([](const std::string&) -> std::shared_ptr<const ormic::ppu::TPpuTypeNames> {
                                return nullptr;
                            });
                    std::map<std::string, std::string> includes;
                    for (size_t i = 1; i < sources.size(); ++i)
                        includes.emplace(LowerCase(ExtractFileName(sources[i])), sources[i]);
                    std::lock_guard lock(interfaces->Lock);
                    if (declarations)
                        interfaces->Declarations.emplace(unit, std::move(declarations));
                    if (!sources.empty() && !sources.front().empty())
                        interfaces->Sources.emplace(unit, sources.front());
                    if (!includes.empty())
                        interfaces->Includes.emplace(unit, std::move(includes));
                }
            }
            interfaces->Read = true;
            if (whenRead && !reader.Terminated())
                whenRead();
        });
}

std::shared_ptr<const ormic::insight::TCodeUnit> TProgramSources::UnitDeclarations(std::string_view unitName) {
    std::lock_guard lock(FInterfaces->Lock);
    const auto found = FInterfaces->Declarations.find(UpperCase(std::string(unitName)));
    return found == FInterfaces->Declarations.end() ? nullptr : found->second;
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
