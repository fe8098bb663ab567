#include "pellam/source-model/project/FilesFoundAhead.h"

#include <mutex>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/FolderListings.h"
#include "base/Paths.h"
#include "pellam/source-model/project/EntryText.h"
#include "pellam/source-model/scanner/PascalScanner.h"
#include "tavrin/projects/documents/OpenHandlers.h"

namespace pellam {

void TFilesFoundAhead::Add(TFound found) {
    if (FPlaces.emplace(found.Literal, FFiles.size()).second)
        FFiles.push_back(std::move(found));
}

const TFilesFoundAhead::TFound* TFilesFoundAhead::Find(std::string_view literal, size_t& next) const {
    if (next < FFiles.size() && FFiles[next].Literal == literal)
        return &FFiles[next++];
    const auto place = FPlaces.find(std::string(literal));
    if (place == FPlaces.end())
        return nullptr;
    next = place->second + 1;
    return &FFiles[place->second];
}

const TFilesFoundAhead::TClause* TFilesFoundAhead::ClauseAt(std::string_view text, int start) const {
    return FClause && !FEntryTaken && FClause->Start == start && text == FText ? FClause.get() : nullptr;
}

std::unique_ptr<TFilesFoundAhead::TClause> TFilesFoundAhead::TakeClause() const {
    FClauseTaken = true;
    // Nothing compares with the text any more: a parse may keep the rest a while.
    std::string().swap(FText);
    return std::move(FClause);
}

Ref<TUsesEntry> TFilesFoundAhead::TakeEntry(const TFound& found) const {
    if (FClauseTaken || !found.Entry)
        return nullptr;
    FEntryTaken = true;
    FClause = nullptr;
    std::string().swap(FText);
    return std::exchange(found.Entry, nullptr);
}

namespace {

/// What the opening holds, apart from what was found: a parse may keep that longer, but once the opening lets this
/// go, no later parse takes it.
struct THeld {
    std::shared_ptr<const TFilesFoundAhead> Found;
};

/// Those that are held, by whichever thread found them: a worker adds, the main thread asks.
std::mutex HeldLock;
std::vector<std::weak_ptr<const THeld>> Held;

/// Tokens between two looks at the progress: a package's source holds some five per unit.
constexpr int TokensPerProgress = 4096;
/// What a program's parse looks for in the code after its uses clause.
constexpr std::string_view ApplicationWord = "Application";

/// From the ";" of a program's uses clause, the runs of plain code that its parse would pass over token by token on
/// its way to the application; false once the work is to stop.
bool ReadPlainRuns(TPascalScanner& scanner, int size, TFilesFoundAhead::TClause& clause,
                   const std::function<bool(double done)>& progress) {
    int from = -1, tokens = 0;
    TToken before = tk::EndOfFile;
    // A run goes on from the token after it as from a literal or a mark: one after a name or a dot ends earlier, unless
    // nothing follows it.
    const auto endRun = [&](int to, bool atComment) {
        if (from >= 0 && to > from && (to == size || (before != '.' && !(atComment && before == tk::Ident))))
            clause.PlainRuns.push_back({from, to});
        from = -1;
    };
    for (TToken token = scanner.NextToken(); token != tk::EndOfFile; token = scanner.NextToken()) {
        if (++tokens % TokensPerProgress == 0 &&
            !progress(static_cast<double>(scanner.GetSourcePos()) / static_cast<double>(size + 1)))
            return false;
        if (token == tk::Comment) {
            endRun(scanner.GetTokenPos(), true);
            // What a condition leaves out, an include or a macro would make the two reads part; a resource or the
            // program's extension changes nothing of what is read.
            const std::string_view comment = scanner.TokenText();
            if ((comment.starts_with("{$") && !StartsText(comment, "{$R ") && !StartsText(comment, "{$E ")) ||
                scanner.MacrosOn())
                return true;
            continue;
        }
        if (token == tk::Ident && scanner.TokenIdentIs(ApplicationWord)) {
            endRun(scanner.GetTokenPos(), false);
            return true;
        }
        if (from < 0)
            from = scanner.GetTokenPos();
        before = token;
    }
    endRun(size, false);
    return true;
}

/// Reads a package's contains clause, or a program's uses clause, as the parse on the main thread would, if each of its
/// items names a unit plainly, found with its entry, and nothing stands between its tokens but blanks: the requires
/// clause's units before a package's are read too, and the parse takes them only if it read the same. Null for
/// anything else, which the parse reads itself.
std::unique_ptr<TFilesFoundAhead::TClause> ReadClause(const TFilesFoundAhead& found,
                                                      const std::function<bool(double done)>& progress) {
    const std::string& text = found.Text();
    TPascalScanner scanner;
    scanner.ReturnComments = true;
    scanner.StartScannerText(text);
    auto clause = std::make_unique<TFilesFoundAhead::TClause>();
    const auto passComments = [&] {
        while (scanner.Token() == tk::Comment)
            scanner.NextToken();
    };
    // A dotted name, from where the scanner stands to the token after it.
    const auto readName = [&](std::string& name) {
        for (name.clear();; scanner.NextToken()) {
            if (scanner.Token() != tk::Ident)
                return false;
            name += scanner.TokenText();
            if (scanner.NextToken() != '.')
                return true;
            name += '.';
        }
    };
    // A program's uses clause, or a package's contains clause after its requires clause.
    const bool ofProgram = scanner.TokenIdentIs("program");
    if (!ofProgram && !scanner.TokenIdentIs("package"))
        return nullptr;
    while (scanner.Token() != ';' && scanner.Token() != tk::EndOfFile)
        scanner.NextToken();
    scanner.NextToken();
    passComments();
    std::string name;
    if (!ofProgram && scanner.TokenIdentIs("requires")) {
        do {
            scanner.NextToken();
            passComments();
            const int start = scanner.GetNameStartPos();
            if (!readName(name))
                return nullptr;
            clause->Symbols.Add(name, start);
            passComments();
        } while (scanner.Token() == ',');
        if (scanner.Token() != ';')
            return nullptr;
        scanner.NextToken();
        passComments();
    }
    if (!scanner.TokenIdentIs(ofProgram ? "uses" : "contains") || scanner.MacrosOn())
        return nullptr;
    clause->Start = scanner.GetTokenPos();
    // Each token follows the one before it across blanks alone: no comment, nothing that a condition leaves out.
    const auto next = [&] {
        return scanner.NextToken() != tk::Comment &&
               SkipBlanksFrom(text, scanner.GetSymbolPos()) == scanner.GetTokenPos();
    };
    clause->Items.reserve(found.Count());
    clause->ByFileName.reserve(found.Count());
    clause->Symbols.Reserve(clause->Symbols.Count() + found.Count());
    size_t place = 0, items = 0;
    do {
        if (++items % TokensPerProgress == 0 &&
            !progress(static_cast<double>(scanner.GetSourcePos()) / static_cast<double>(text.size() + 1)))
            return nullptr;
        if (!next())
            return nullptr;
        const int start = scanner.GetTokenPos();
        for (name.clear();;) {
            if (scanner.Token() != tk::Ident)
                return nullptr;
            name += scanner.TokenText();
            if (!next())
                return nullptr;
            if (scanner.Token() != '.')
                break;
            name += '.';
            if (!next())
                return nullptr;
        }
        if (!scanner.TokenIdentIs("in") || !next() || scanner.Token() != tk::StringLiteral)
            return nullptr;
        // Each literal once, in the order that they were found: the entry is this item's alone.
        const size_t after = place;
        const TFilesFoundAhead::TFound* each = found.Find(LiteralToString(scanner.TokenText()), place);
        if (!each || found.PlaceOf(*each) < after || !each->Entry || each->Entry->ModuleName() != name)
            return nullptr;
        const int end = scanner.GetSourcePos();
        if (!next())
            return nullptr;
        clause->Items.push_back({each->Entry, each->ClauseItem, {start, end}, scanner.GetTokenPos()});
        clause->Symbols.Add(name, start);
        clause->Names.Add(each->Entry->FileName());
        clause->ByFileName.try_emplace(each->Entry->FileName(), each->Entry.Get());
        clause->LastEnd = end;
    } while (scanner.Token() == ',');
    if (scanner.Token() != ';')
        return nullptr;
    if (ofProgram && !ReadPlainRuns(scanner, static_cast<int>(text.size()), *clause, progress))
        return nullptr;
    return clause;
}

std::shared_ptr<TFilesFoundAhead> FindFiles(std::string_view sourceFileName, TTimeStamp modified, std::string read,
                                            const std::function<bool(double done)>& progress) {
    auto found = std::make_shared<TFilesFoundAhead>(std::string(sourceFileName), modified, std::move(read));
    const std::string& text = found->Text();
    // Half the progress for finding the files, half for the clause.
    const auto half = [&](double from) { return [&progress, from](double done) { return progress(from + done / 2); }; };
    // The names are the source's own, resolved as its parse resolves them: no project is needed for that.
    const TEntryText names(found->Source, nullptr);
    TFolderListings folders;
    TPascalScanner scanner;
    scanner.StartScannerText(text);
    int tokens = 0;
    // The name before `in`, dotted or not, as the parse reads it.
    std::string unit;
    bool dotted = false;
    for (TToken token = scanner.TokenToSymbol(); token != tk::EndOfFile; token = scanner.NextToken()) {
        if (++tokens % TokensPerProgress == 0 &&
            !half(0)(static_cast<double>(scanner.GetSourcePos()) / static_cast<double>(text.size() + 1)))
            return nullptr;
        if (token == '.' && !unit.empty()) {
            dotted = true;
            continue;
        }
        // After a dot even `in` is a part of the name.
        if (token == tk::Ident && (dotted || !scanner.TokenIdentIs("in"))) {
            unit = dotted ? Concat({unit, ".", scanner.TokenText()}) : std::string(scanner.TokenText());
            dotted = false;
            continue;
        }
        const std::string named = std::exchange(unit, {});
        dotted = false;
        if (token != tk::Ident || scanner.NextToken() != tk::StringLiteral)
            continue;
        std::string literal = LiteralToString(scanner.TokenText());
        if (literal.find('$') != std::string::npos)
            continue;
        std::string file = names.ProjectExpandFileName(literal, &folders);
        std::string quoted = names.Quoted(file);
        TFilesFoundAhead::TFound each{std::move(literal), std::move(file), std::move(quoted)};
        if (!named.empty() && HasExtension(each.File, ".pas")) {
            each.Entry = New<TUsesEntry>(
                TUsesInfo{.FileName = each.File, .UnitName = named, .UsesFormType = TUsesFormType::Form}, TMadeAside{});
            each.ClauseItem = names.ClauseItem(*each.Entry, each.Quoted);
        }
        found->Add(std::move(each));
    }
    found->SetClause(ReadClause(*found, half(0.5)));
    if (!progress(1))
        return nullptr;
    // The source changed while it was read: its parse looks for itself.
    return FileAge(sourceFileName) == modified ? found : nullptr;
}

/// Holds what was found, for FilesFoundAhead to answer.
std::shared_ptr<const void> Hold(std::shared_ptr<TFilesFoundAhead> found) {
    if (!found)
        return nullptr;
    auto held = std::make_shared<const THeld>(THeld{std::move(found)});
    const std::scoped_lock locked(HeldLock);
    std::erase_if(Held, [](const auto& each) { return each.expired(); });
    Held.push_back(held);
    return held;
}

}  // namespace

std::shared_ptr<const void> FindFilesAhead(std::string_view sourceFileName,
                                           const std::function<bool(double done)>& progress) {
    try {
        if (const TTimeStamp modified = FileAge(sourceFileName); modified != NoTime)
            return Hold(FindFiles(sourceFileName, modified, ReadFile(sourceFileName), progress));
    } catch (const Exception&) {
        // Its parse says what is wrong with it.
    }
    return nullptr;
}

std::shared_ptr<const void> FindFilesAheadInText(std::string_view sourceFileName, TTimeStamp modified, std::string text,
                                                 const std::function<bool(double done)>& progress) {
    return Hold(FindFiles(sourceFileName, modified, std::move(text), progress));
}

std::shared_ptr<const TFilesFoundAhead> FilesFoundAhead(std::string_view sourceFileName) {
    std::shared_ptr<const TFilesFoundAhead> answer;
    {
        const std::scoped_lock locked(HeldLock);
        for (const auto& each : Held)
            if (const auto held = each.lock(); held && held->Found->Source == sourceFileName)
                answer = held->Found;
    }
    return answer && FileAge(sourceFileName) == answer->Modified ? answer : nullptr;
}

void InitFilesFoundAhead() {
    tavrin::SetSourcesReadiedAhead(FindFilesAhead);
}

void DoneFilesFoundAhead() {
    tavrin::SetSourcesReadiedAhead(nullptr);
}

}  // namespace pellam
