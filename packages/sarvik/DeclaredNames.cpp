#include "sarvik/DeclaredNames.h"

#include <sched.h>
#include <unistd.h>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <utility>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "compiler/ppu/PpuUnitSource.h"
#include "pellam/source-model/scanner/PascalScanner.h"

namespace sarvik {
namespace {

namespace fs = std::filesystem;

/// Sets a thread's scheduling policy, 0 being the calling thread.
void SetScheduling(pid_t thread, int policy) {
    const sched_param parameters{};
    sched_setscheduler(thread, policy, &parameters);
}

/// What the compiler defines when it builds its library for this system, as far as the declarations depend on it.
constexpr std::string_view TargetDefines =
    "{$define FPC}{$define unix}{$define linux}{$define cpux86_64}{$define cpu64}{$define cpu86_64}"
    "{$define x86_64}{$define endian_little}{$define FPC_OBJFPC}";

/// The text to scan: the target's symbols and every feature that the file asks about defined first, so that the
/// declarations of a full library are seen.
std::string WithDefines(const std::string& text) {
    constexpr std::string_view feature = "FPC_HAS_FEATURE_";
    const std::string upper = UpperCase(text);
    std::string defines(TargetDefines);
    std::set<std::string_view> seen;
    for (size_t at = upper.find(feature); at != std::string::npos; at = upper.find(feature, at + 1)) {
        size_t end = at + feature.size();
        while (end < upper.size() && (IsAsciiLetter(upper[end]) || IsDigit(upper[end]) || upper[end] == '_'))
            ++end;
        if (seen.insert(std::string_view(upper).substr(at, end - at)).second)
            defines += Format("{$define %s}", upper.substr(at, end - at));
    }
    return defines + "\n" + text;
}

void Note(TDeclaredSpellings& spellings, const std::string& unit, std::string_view name) {
    const std::string upper = UpperCase(std::string(name));
    spellings.try_emplace(upper, name);
    if (!unit.empty())
        spellings.try_emplace(UpperCase(unit) + "." + upper, name);
}

/// The folders whose files the compiler takes for this system, best first: a name that several folders hold
/// ("rtl/unix/sysutils.pp", "rtl/win/sysutils.pp") is taken from the best of them.
size_t FolderRank(const std::string& path) {
    constexpr std::array preferred = {"linux", "unix", "x86_64", "inc", "objpas", "src"};
    size_t rank = preferred.size();
    for (const auto& part : fs::path(path).parent_path())
        for (size_t i = 0; i < preferred.size(); ++i)
            if (SameText(part.string(), preferred[i]))
                rank = std::min(rank, i);
    return rank;
}

/// The Pascal files of a tree: units and include files, the include files also by their names in lower case.
struct TSourceFiles {
    std::vector<std::string> Units, Includes;
    std::unordered_map<std::string, std::vector<std::string>> ByName;
};

/// Where the file that a directive includes is: beside the file that includes it, else the best of the tree's files
/// of that name.
std::string ResolveInclude(const TSourceFiles& files, const std::string& from, std::string name) {
    if (name.size() > 1 && name.front() == '\'' && name.back() == '\'')
        name = name.substr(1, name.size() - 2);
    if (fs::path(name).extension().empty())
        name += ".inc";
    const std::string beside = JoinPath(ExtractFileDir(from), name);
    if (FileExists(beside))
        return beside;
    const auto found = files.ByName.find(LowerCase(ExtractFileName(name)));
    return found == files.ByName.end() ? std::string() : found->second.front();
}

/// The file named by an include directive's text ("$i sysstrh.inc", "$INCLUDE 'x.inc'"); empty for other directives.
std::string IncludedName(std::string_view directive) {
    if (directive.starts_with('{'))
        directive.remove_prefix(1);
    if (directive.ends_with('}'))
        directive.remove_suffix(1);
    if (!directive.starts_with('$'))
        return {};
    directive.remove_prefix(1);
    const size_t blank = directive.find_first_of(" \t");
    if (blank == std::string_view::npos)
        return {};
    const std::string_view word = directive.substr(0, blank);
    if (!SameText(word, "i") && !SameText(word, "include"))
        return {};
    const std::string name = Trim(std::string(directive.substr(blank + 1)));
    // {$I %DATE%} and the like insert a value, not a file.
    return name.empty() || name.front() == '%' ? std::string() : name;
}

/// The routines of a text that give their own name as the symbol that they are linked by ("procedure
/// fpc_RaiseException(...); [public, alias: 'FPC_RAISEEXCEPTION'];"), under that symbol: the heading of the body is
/// how the routine reads where it runs, and goes before a declaration of it elsewhere ("fpc_Raiseexception" in the
/// header of the compiler's routines). The first text that aliases a symbol spells it.
void NoteAliasedRoutines(std::string_view text, TDeclaredSpellings& aliases) {
    const std::string lower = LowerCase(std::string(text));
    const auto isWordChar = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
    const auto skipBlanks = [&](size_t at) {
        while (at < lower.size() && (lower[at] == ' ' || lower[at] == '\t'))
            ++at;
        return at;
    };
    for (size_t at = lower.find("alias"); at != std::string::npos; at = lower.find("alias", at + 5)) {
        size_t pos = skipBlanks(at + 5);
        if ((at > 0 && isWordChar(lower[at - 1])) || pos >= lower.size() || lower[pos] != ':')
            continue;
        pos = skipBlanks(pos + 1);
        if (pos >= lower.size() || lower[pos] != '\'')
            continue;
        const size_t end = lower.find('\'', pos + 1);
        if (end == std::string::npos)
            continue;
        const std::string_view symbol = std::string_view(text).substr(pos + 1, end - pos - 1);
        // The routine whose heading holds it: the last one that begins before it.
        size_t heading = std::string::npos;
        for (const std::string_view keyword : {"procedure", "function"})
            if (const size_t found = std::string_view(lower).substr(0, at).rfind(keyword);
                found != std::string::npos && (heading == std::string::npos || found > heading))
                heading = found + keyword.size();
        if (heading == std::string::npos)
            continue;
        size_t nameEnd = heading = skipBlanks(heading);
        while (nameEnd < lower.size() && isWordChar(lower[nameEnd]))
            ++nameEnd;
        const std::string_view name = text.substr(heading, nameEnd - heading);
        if (!name.empty() && SameText(name, symbol))
            aliases.try_emplace(UpperCase(std::string(symbol)), name);
    }
}

/// Reads the names that a file declares: a unit's from its interface section and the files that the section
/// includes, qualified by the unit; an include file's on its own from all of it, alone. With `routinesBelow`, the
/// routines of a unit's implementation too, which a call stack shows as well.
void ReadFileNames(const TSourceFiles& files, const std::string& path, bool isUnit, std::string unit,
                   TDeclaredSpellings& spellings, TDeclaredSpellings& aliases, bool routinesBelow, int depth = 0) {
    pellam::TPascalScanner scanner;
    const std::string text = ReadFile(path);
    if (depth == 0)
        NoteAliasedRoutines(text, aliases);
    scanner.StartScannerString(WithDefines(text));
    bool inInterface = !isUnit;
    std::vector<std::string> included;
    if (depth < 8)
        scanner.OnComment = [&](const pellam::TComment& comment) {
            if (inInterface && !unit.empty())
                if (std::string name = IncludedName(scanner.TextBetween(comment.Start, comment.End)); !name.empty())
                    included.push_back(std::move(name));
        };
    // The names of a list that ":" ends ("FLeft, FTop: Integer"): fields, variables and properties; not the
    // parameters inside a heading's brackets.
    int brackets = 0;
    std::vector<std::string> listed;
    bool inImplementation = false;
    // The values of an enumeration, "TAlign = (alNone, alTop)" or "set of (csInheritable)", at the brackets' depth
    // that holds them; 0 outside one.
    int enumeration = 0;
    std::string before;
    for (TToken token = scanner.TokenToSymbol(); token != tk::EndOfFile; token = scanner.NextSymbol()) {
        const std::string_view text = scanner.TokenText();
        const std::string previous = std::exchange(before, UpperCase(std::string(text)));
        if (text == "(" || text == "[")
            ++brackets;
        else if ((text == ")" || text == "]") && brackets > 0)
            --brackets;
        if (text == "(" && !inImplementation && (previous == "=" || previous == "OF"))
            enumeration = brackets;
        else if (brackets < enumeration)
            enumeration = 0;
        if (enumeration && brackets == enumeration && token == tk::Ident) {
            const std::string_view next = scanner.PeekText();
            if (next == "," || next == ")" || next == "=")
                Note(spellings, unit, scanner.TokenText());
            continue;
        }
        if (token != tk::Ident && text != ",")
            listed.clear();
        if (isUnit && unit.empty() && scanner.TokenIdentEq("unit")) {
            if (scanner.NextToken() != tk::Ident)
                return;
            unit = scanner.GetTokenIdent();
            // Alone, another unit's field or constant of that name may have come first ("CONTROLS" of a board's
            // registers); qualified by itself, the name is the unit's.
            Note(spellings, unit, unit);
            continue;
        }
        if (isUnit && !inInterface) {
            inInterface = token == tk::Interface && !unit.empty();
            continue;
        }
        if (token == tk::Implementation) {
            if (!routinesBelow || !isUnit)
                break;
            inImplementation = true;
            continue;
        }
        const bool routine =
            token == tk::Procedure || token == tk::Function || token == tk::Constructor || token == tk::Destructor;
        if (inImplementation) {
            // A heading, "procedure ControlEvent" or "procedure TControl.Click"; a routine's variables are not the
            // unit's.
            if (routine)
                while (scanner.NextToken() == tk::Ident) {
                    Note(spellings, unit, scanner.TokenText());
                    if (scanner.PeekText() != ".")
                        break;
                    scanner.NextToken();
                }
            continue;
        }
        if (routine) {
            if (scanner.NextToken() == tk::Ident)
                Note(spellings, unit, scanner.TokenText());
        } else if (token == tk::Ident && scanner.PeekText() == "=") {
            // A type or a constant.
            Note(spellings, unit, scanner.TokenText());
        } else if (token == tk::Ident && brackets == 0) {
            const std::string_view next = scanner.PeekText();
            if (next == ":" || next == ",")
                listed.emplace_back(scanner.TokenText());
            if (next == ":")
                for (const auto& name : std::exchange(listed, {}))
                    Note(spellings, unit, name);
            else if (next != ",")
                listed.clear();
        }
    }
    scanner.OnComment = nullptr;
    for (const auto& name : included)
        if (const std::string file = ResolveInclude(files, path, name); !file.empty())
            ReadFileNames(files, file, false, unit, spellings, aliases, false, depth + 1);
}

/// The Pascal files of the library's and the packages' sources, the library's first, each part in the order of
/// their folders' rank and then of their paths, so that what wins does not depend on the order on the disk.
TSourceFiles SourceFiles(const std::string& tree, const std::function<bool()>& stop, TSourceLayout layout) {
    TSourceFiles files;
    const TStrings tops =
        layout == TSourceLayout::CompilerSources ? TStrings{"rtl", "packages"} : TStrings{std::string()};
    for (const auto& top : tops) {
        std::vector<std::string> units, includes;
        std::error_code error;
        for (fs::recursive_directory_iterator
                 it(fs::path(tree) / top, fs::directory_options::skip_permission_denied, error),
             end;
             it != end && !(stop && stop()); it.increment(error)) {
            if (error || !it->is_regular_file(error))
                continue;
            const std::string extension = LowerCase(it->path().extension().string());
            if (extension == ".pp" || extension == ".pas")
                units.push_back(it->path().string());
            else if (extension == ".inc")
                includes.push_back(it->path().string());
        }
        // Each path is ranked once: ranked in every comparison, the compiler's tens of thousands of files took seconds
        // to sort, which nothing could stop, and the IDE's end waited for them.
        if (stop && stop())
            break;
        const auto byRank = [](std::vector<std::string>& paths) {
            std::vector<std::pair<size_t, std::string>> ranked;
            ranked.reserve(paths.size());
            for (std::string& path : paths) {
                const size_t rank = FolderRank(path);
                ranked.emplace_back(rank, std::move(path));
            }
            std::ranges::sort(ranked);
            for (size_t index = 0; index < paths.size(); ++index)
                paths[index] = std::move(ranked[index].second);
        };
        byRank(units);
        byRank(includes);
        files.Units.insert(files.Units.end(), units.begin(), units.end());
        files.Includes.insert(files.Includes.end(), includes.begin(), includes.end());
    }
    for (const auto& include : files.Includes)
        files.ByName[LowerCase(ExtractFileName(include))].push_back(include);
    return files;
}

/// The tree's folder and time, which a kept copy must match, and what the reading notes: a copy of an older reading
/// that noted less is read again.
std::string TreeKey(const std::string& tree) {
    // 2: fields, variables and properties too; a class library's implementation routines. 3: a unit's name qualified
    // by itself. 4: a routine that names its own symbol, as its body's heading spells it. 5: enumerations' values.
    constexpr int Reading = 5;
    std::error_code error;
    const auto time = fs::last_write_time(tree, error);
    return Format("%s\t%d\t%d", tree, error ? 0 : static_cast<int64_t>(time.time_since_epoch().count()), Reading);
}

std::string CacheFile(const std::string& folder, const std::string& tree) {
    return JoinPath(folder, Format("%x.names", std::hash<std::string>{}(tree)));
}

/// A kept line of the compiler's sources is 39 bytes long on average ("SYSUTILS.INTTOSTR", a tab, "IntToStr" and its
/// end); taken a little shorter, the table that is reserved by it is not outgrown.
constexpr size_t AverageKeptLine = 32;

/// Nothing when stop answers true before the copy has been read: a copy of a large tree takes seconds to read.
std::optional<TDeclaredSpellings> ReadKept(const std::string& file, const std::string& key,
                                           const std::function<bool()>& stop) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line != key)
        return std::nullopt;
    TDeclaredSpellings spellings;
    // Room for every line at once, by the file's size: a table grown line by line spends as long rehashing as it
    // does reading, while the program that is being debugged starts beside it.
    std::error_code error;
    if (const auto size = fs::file_size(file, error); !error)
        spellings.reserve(size_t(size / AverageKeptLine));
    for (size_t count = 1; std::getline(in, line); ++count) {
        if (count % 4096 == 0 && stop())
            return std::nullopt;
        if (const size_t tab = line.find('\t'); tab != std::string::npos)
            spellings.try_emplace(line.substr(0, tab), line.substr(tab + 1));
    }
    // The last line marks a copy written whole.
    if (!spellings.contains("") || spellings[""] != "end")
        return std::nullopt;
    spellings.erase("");
    return spellings;
}

void Keep(const std::string& file, const std::string& key, const TDeclaredSpellings& spellings) {
    std::error_code error;
    fs::create_directories(fs::path(file).parent_path(), error);
    // Each writer has a partial copy of its own: two IDEs that read the tree at once would write into one.
    const std::string partial = Format("%s.%d.part", file, static_cast<int>(getpid()));
    std::ofstream out(partial, std::ios::trunc);
    out << key << '\n';
    for (const auto& [upper, spelling] : spellings)
        out << upper << '\t' << spelling << '\n';
    out << "\tend\n";
    out.close();
    if (out) {
        fs::rename(partial, file, error);
        if (!error)
            return;
    }
    // The copy only saves reading the tree again: a disk that is full, or a name that is taken, costs that and
    // nothing more, but a partial copy left behind would stay in the folder for good, one for each such start.
    fs::remove(partial, error);
}

}  // namespace

TDeclaredSpellings ReadDeclaredSpellings(const std::string& sourceTree, const std::function<bool()>& stop,
                                         TSourceLayout layout) {
    TDeclaredSpellings spellings, aliases;
    const TSourceFiles files = SourceFiles(sourceTree, stop, layout);
    for (const bool isUnit : {true, false})
        for (const auto& path : isUnit ? files.Units : files.Includes) {
            if (stop && stop())
                return spellings;
            ReadFileNames(files, path, isUnit, {}, spellings, aliases, layout == TSourceLayout::ClassLibrary);
        }
    for (auto& [symbol, name] : aliases)
        spellings.insert_or_assign(symbol, std::move(name));
    return spellings;
}

TDeclaredNames::TDeclaredNames(std::function<std::string()> findTree, std::string cacheFolder,
                               std::function<void()> whenRead, TSourceLayout layout)
    : FFindTree(std::move(findTree)),
      FWhenRead(std::move(whenRead)),
      FCacheFolder(std::move(cacheFolder)),
      FLayout(layout) {
    FReader = std::make_unique<TWorkerThread>("declared names", [this](TWorkerThread& thread) {
        // The names are read as the program being debugged starts, beside gdb and the build before it: they yield
        // the processor to the interactive threads, until somebody waits for them. Not at idle priority: the reader
        // allocates all along, in the arenas that the main thread shares, and an idle thread preempted with an
        // arena's lock held runs again only when the processors are idle, which on a busy machine held the main
        // thread in the allocator for seconds and the program's start for over a minute.
        SetScheduling(0, SCHED_BATCH);
        FReaderId = gettid();
        // Ended, or waited for, before the id was there to raise it by.
        if (thread.Terminated() || FWanted)
            SetScheduling(0, SCHED_OTHER);
        Read(thread);
        FReaderId = 0;
        if (FWhenRead)
            FWhenRead();
    });
}

TDeclaredNames::~TDeclaredNames() {
    // A reader that yields would notice that it is no longer wanted only once the busier threads let it, and the
    // IDE's end would wait for that.
    FReader->Terminate();
    if (const pid_t reader = FReaderId)
        SetScheduling(reader, SCHED_OTHER);
}

void TDeclaredNames::Read(const TWorkerThread& thread) {
    const std::string tree = FFindTree();
    if (tree.empty() || !DirectoryExists(tree))
        return;
    const std::string key = TreeKey(tree);
    const std::string file = FCacheFolder.empty() ? std::string() : CacheFile(FCacheFolder, tree);
    const auto stop = [&thread] { return thread.Terminated(); };
    if (auto kept = file.empty() ? std::nullopt : ReadKept(file, key, stop)) {
        FSpellings = *std::move(kept);
    } else if (thread.Terminated()) {
        return;
    } else {
        FSpellings = ReadDeclaredSpellings(tree, stop, FLayout);
        if (thread.Terminated())
            return;
        if (!file.empty())
            Keep(file, key, FSpellings);
    }
    BecomeReady();
}

void TDeclaredNames::BecomeReady() {
    // The lock is wanted by whoever asks whether they are ready: taken by a thread that yields, it could be held for
    // as long as the processors stay busy.
    SetScheduling(0, SCHED_OTHER);
    const std::lock_guard lock(FWaitingLock);
    FReady = true;
    for (auto& call : std::exchange(FWaiting, {}))
        call();
}

void TDeclaredNames::Hasten() const {
    // The reader looks at the mark after it has published its id, so one of the two raises it.
    if (FReady || FWanted.exchange(true))
        return;
    if (const pid_t reader = FReaderId)
        SetScheduling(reader, SCHED_OTHER);
}

bool TDeclaredNames::Ready() const {
    const std::lock_guard lock(FWaitingLock);
    return FReady;
}

bool TDeclaredNames::PostWhenReady(const TObject* receiver, std::function<void()> call) {
    const std::lock_guard lock(FWaitingLock);
    if (FReady)
        return false;
    // The receiver is held weakly from here on: it may be gone before the tree has been read.
    FWaiting.push_back([receiver = TWeak<const TObject>(receiver), call = std::move(call)] {
        Post(nullptr, [receiver, call] {
            if (receiver)
                call();
        });
    });
    return true;
}

std::string TDeclaredNames::Spelling(std::string_view upper) const {
    if (!FReady) {
        Hasten();
        return {};
    }
    const auto found = FSpellings.find(std::string(upper));
    return found == FSpellings.end() ? std::string() : found->second;
}

std::string InstalledSourceTree() {
    return ormic::ppu::FindCompilerSources("fpc", ormic::ppu::CompiledUnitsCacheFolder());
}

std::string ClassLibrarySourceTree() {
    return JoinPath(JoinPath(JoinPath(InstallDirectory(), "lib"), "tessel"), "source");
}

std::string DeclaredNamesCacheFolder() {
    return JoinPath(CacheDirectory(), "Olvanta/declared-names");
}

std::shared_ptr<TDeclaredNames> InstalledDeclaredNames() {
    static const auto names = std::make_shared<TDeclaredNames>(InstalledSourceTree, DeclaredNamesCacheFolder());
    return names;
}

std::shared_ptr<TDeclaredNames> ClassLibraryDeclaredNames() {
    static const auto names = std::make_shared<TDeclaredNames>(ClassLibrarySourceTree, DeclaredNamesCacheFolder(),
                                                               nullptr, TSourceLayout::ClassLibrary);
    return names;
}

}  // namespace sarvik
