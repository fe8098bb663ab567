#include "pellam/source-model/managers/PascalCodeManager.h"

#include <limits>
#include <memory>
#include <mutex>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/source-model/parsing/Headings.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Modules.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/parser/ParserThread.h"

namespace pellam {
namespace {

constexpr int ModuleHeaderHelp = 5100;

/// Stands between module and manager, so that the module's list of notifiers does not keep the manager alive.
class TModuleListener : public IOTAModuleNotifier {
public:
    explicit TModuleListener(TPascalCodeManager* manager) : FManager(manager) {}

    void Destroyed() override {
        if (auto manager = FManager.Lock())
            manager->Destroyed();
    }

private:
    TWeak<TPascalCodeManager> FManager;
};

TModuleTarget TargetOfWord(const TPascalScanner& scanner) {
    using enum TModuleTarget;
    constexpr TModuleTarget Targets[] = {Unknown, Unit, Program, Library, Package};
    return Targets[IndexText(scanner.TokenText(), {"unit", "program", "library", "package"}) + 1];
}

TModuleHeader ReadHeader(TPascalScanner& scanner) {
    TModuleHeader header{.EndPos = scanner.GetSourcePos()};
    if (TargetOfWord(scanner) == TModuleTarget::Unknown || scanner.NextToken() != tk::Ident)
        return header;
    const int namePos = scanner.GetTokenPos();
    const auto name = ReadDottedName(scanner);
    if (!name)
        return header;

    header = {.Name = *name, .NamePos = namePos, .NameLen = scanner.GetSymbolPos() - namePos};
    while (scanner.TokenDirective() != TProcedureDirective::None) {
        scanner.NextSymbol();
        scanner.Accept(tk::StringLiteral);
    }
    header.EndPos = scanner.GetSourcePos();
    header.Valid = scanner.Token() == ';';
    return header;
}

/// Appends the text's bytes from the end of `text` until it holds `wanted`, or the text ends.
void ReadOn(IReader& reader, std::string& text, size_t wanted) {
    while (text.size() < wanted) {
        const std::string chunk = reader.GetText(static_cast<int>(text.size()), static_cast<int>(wanted - text.size()));
        if (chunk.empty())
            return;
        text += chunk;
    }
}

/// Asked for each tab and title while the user types, so it reads the start of a long text only. What is read decides
/// once the token that ends the header, or shows that there is none, ends before the end of what was read. `target`
/// gets the kind of module that the first word names; `decisive`, where given, the bytes that decided.
TModuleHeader ReadHeaderOf(IReader& reader, TModuleTarget* target = nullptr, TDecisiveStart* decisive = nullptr) {
    constexpr size_t Longest = std::numeric_limits<int>::max();
    // The scanner looks no further than a couple of bytes past the token it stops on.
    constexpr size_t LookAhead = 16;
    std::string text;
    for (size_t wanted = 16 << 10;; wanted = std::min(wanted * 16, Longest)) {
        ReadOn(reader, text, wanted);
        TPascalScanner scanner;
        scanner.StartScannerString(text);
        if (target)
            *target = TargetOfWord(scanner);
        const TModuleHeader header = ReadHeader(scanner);
        const bool decided = header.Valid || scanner.GetSourcePos() < std::ssize(text);
        if (decided || text.size() < wanted || wanted == Longest) {
            if (decisive) {
                const size_t read = text.size();
                text.resize(std::min(read, static_cast<size_t>(scanner.GetSourcePos()) + LookAhead));
                decisive->WholeText = read < wanted && text.size() == read;
                decisive->Bytes = std::move(text);
            }
            return header;
        }
    }
}

/// Whether the text has a {$R at all, in either case: a look at its bytes, in place where the reader holds or shares
/// them whole, else a piece at a time, that spares a unit without one, however long, the copying and the tokens of all
/// its text.
bool MayHoldResourceDirective(IReader& reader) {
    constexpr int PieceSize = 1 << 20;
    const auto opensDirective = [](std::string_view text) {
        for (size_t at = text.find("{$"); at != text.npos; at = text.find("{$", at + 2))
            if (at + 2 < text.size() && (text[at + 2] == 'R' || text[at + 2] == 'r'))
                return true;
        return false;
    };
    // The scan that follows a {$R takes the same block, so sharing it costs no more than the pieces would. A text in
    // pieces is not joined for this look: its pieces are looked at in place, or read one at a time.
    if (const std::string* held = reader.HeldText())
        return opensDirective(*held);
    if (const auto shared = reader.SharedBlock()) {
        // A block never changes, and a unit just opened is asked three times over (its form, its other files, its
        // tab): the block last looked at is looked at once, where a large unit read ahead was scanned whole three
        // times on the main thread as it opened.
        static std::mutex lookedAtLock;
        static std::weak_ptr<const std::string> lookedAt;
        static bool lookedAtOpens = false;
        {
            const std::scoped_lock lock(lookedAtLock);
            if (lookedAt.lock() == shared)
                return lookedAtOpens;
        }
        const bool opens = opensDirective(*shared);
        const std::scoped_lock lock(lookedAtLock);
        lookedAt = shared;
        lookedAtOpens = opens;
        return opens;
    }
    // The last two bytes of a piece may begin a directive that the next one ends.
    std::string carried;
    bool opened = false;
    const auto lookAt = [&](std::string_view piece) {
        const std::string junction = carried + std::string(piece.substr(0, 2));
        opened = opened || opensDirective(junction) || opensDirective(piece);
        carried = piece.size() >= 2 ? std::string(piece.substr(piece.size() - 2))
                                    : junction.substr(junction.size() - std::min<size_t>(junction.size(), 2));
    };
    // A buffer in pieces is looked at in place.
    if (reader.VisitText([&](std::string_view piece) {
            if (!opened)
                lookAt(piece);
        }))
        return opened;
    for (int position = 0;;) {
        const std::string piece = reader.GetText(position, PieceSize);
        if (piece.empty())
            return false;
        position += static_cast<int>(piece.size());
        lookAt(piece);
        if (opened)
            return true;
    }
}

/// Moves to the first {$R *.ext} with one of the extensions, and answers which.
std::string FindFormDirective(TPascalScanner& scanner, std::span<const std::string> extensions) {
    while (scanner.NextTokenComment() != tk::EndOfFile) {
        if (scanner.Token() != tk::Comment)
            continue;
        for (const std::string& extension : extensions)
            if (scanner.TokenIdentIs("{$R *." + extension + "}"))
                return extension;
    }
    return {};
}

/// What `scan` finds from the start of the source, read as far as it goes: the first lines of a text in pieces, and
/// some four times as many while the scan runs into their end, rather than a copy of all of a large unit.
template <class TScan>
auto ScanFromTheStart(const Ref<ISource>& source, TScan scan) {
    TPascalToDoScanner scanner;
    scanner.StartScannerAtStart(source);
    for (;;) {
        auto found = scan(scanner);
        if (!scanner.RanIntoCut())
            return found;
        scanner.StopScanner();
        scanner.StartScannerFurther(source);
    }
}

}  // namespace

bool IsPascalUnitFile(std::string_view fileName) {
    return std::ranges::any_of(PascalUnitExtensions, [&](auto extension) { return HasExtension(fileName, extension); });
}

bool IsProgramSourceFile(std::string_view fileName) {
    if (std::ranges::any_of(PascalProgramExtensions, [&](auto extension) { return HasExtension(fileName, extension); }))
        return true;
    if (!IsPascalUnitFile(fileName))
        return false;
    const auto info = GetFileInfo(fileName);
    if (!info || !info->IsRegular)
        return false;
    TPascalScanner scanner;
    scanner.StartScannerString(ReadFile(fileName));
    return IndexText(scanner.TokenText(), {"program", "library", "uses", "begin"}) >= 0;
}

TPascalCodeManager::TPascalCodeManager(const Ref<IModule>& module, TModuleTarget moduleTarget)
    : TCodeManager(module), FModuleTarget(moduleTarget), FSource(module->GetSource()) {
    RegisterScanner(FScanner);
    RegisterSource(FSource, [this] { return ParseSource(); }, [this] { return ParsesTheStartOnly(); });
    // A parse on the parser thread gives way to whoever locks that thread, and one on any other thread to the main
    // thread when it asks for the manager.
    FScanner.Cancelled = [this] {
        return GiveWayAsked() || (TParseThread::IsCurrent() && TParseThread::GetCancelState());
    };
}

bool TPascalCodeManager::SourceIsValid() {
    try {
        return !TryParse() || IsParsed();
    } catch (const EParseCancelled&) {
        throw;
    } catch (const std::exception&) {
        return IsParsed();
    }
}

void TPascalCodeManager::AfterConstruction() {
    FModuleNotifier.Add(Supports<IOTAModule>(Module()), New<TModuleListener>(this));
}

void TPascalCodeManager::BeforeDestruction() {
    StopListening();
}

void TPascalCodeManager::StopListening() {
    FModuleNotifier.Remove();
}

void TPascalCodeManager::Destroyed() {
    auto lock = Lock();
    StopListening();
    UnregisterSource(FSource);
    FSource = nullptr;
    ReleaseModule();
}

TParseFailure TPascalCodeManager::ParseError(std::string_view message, int helpContext,
                                             std::optional<int> position) const {
    return {Format("Error in module %s: %s", FindModuleName(), message), position.value_or(FScanner.GetTokenPos()),
            helpContext};
}

TParseResult TPascalCodeManager::ParseSource() {
    Uses = {};
    Imports = {};
    if (!ParseHeader())
        return ParseError("Module header is missing or incorrect", ModuleHeaderHelp);
    ParseUsesClause();
    ParseClasses();
    ParseImportUsesClause();
    return {};
}

bool TPascalCodeManager::ParseHeader() {
    auto lock = Lock();
    if (FScanner.GetIsScannerRunning()) {
        FModuleTarget = TargetOfWord(FScanner);
        FHeader = ReadHeader(FScanner);
    } else {
        FHeader = ReadHeaderOf(*FSource->GetReader(), &FModuleTarget);
    }
    return FHeader.Valid;
}

/// The scanner stands on the word that opens the section, and is left after the clause.
bool TPascalCodeManager::ParseSectionUses(TUsesClause& clause) {
    clause.InsertPos = FScanner.GetSourcePos();
    clause.InsertCol = FScanner.GetSourceCol();
    return FScanner.NextSymbol() != tk::Uses || ParseUsesList(FScanner, clause, TAllowFileNames::No);
}

bool TPascalCodeManager::ParseUsesClause() {
    FScanner.ScanFindSymbols({"interface", "uses", "implementation"});
    switch (FScanner.TokenToSymbol()) {
        case tk::Interface: return ParseSectionUses(Uses);
        case tk::Uses: return ParseUsesList(FScanner, Uses, TAllowFileNames::No);
        default:
            // A program or library without a uses clause gets one straight after its heading.
            if (HasOneUsesClause())
                Uses.InsertPos = FHeader.EndPos;
            return true;
    }
}

bool TPascalCodeManager::HasOneUsesClause() const {
    return FModuleTarget == TModuleTarget::Program || FModuleTarget == TModuleTarget::Library;
}

bool TPascalCodeManager::ParseClasses() {
    FScanner.TokenToSymbol();
    while (FScanner.Token() != tk::Implementation && FScanner.Token() != tk::EndOfFile)
        FScanner.NextSymbol();
    return true;
}

bool TPascalCodeManager::ParseImportUsesClause() {
    return FScanner.Token() != tk::Implementation || ParseSectionUses(Imports);
}

bool TDecisiveStart::StartsText(IReader& reader) const {
    std::string start;
    ReadOn(reader, start, Bytes.size() + (WholeText ? 1 : 0));
    return start == Bytes;
}

TModuleHeader TPascalCodeManager::ReadHeaderOnce() const {
    const Ref<IReader> reader = FSource->GetReader();
    std::optional<TDecisiveStart> last;
    TModuleHeader header;
    {
        const std::scoped_lock lock(FLastHeaderLock);
        last = FLastHeaderStart;
        header = FLastHeader;
    }
    // The text is read outside the lock, which a reader's own lock on the buffer could otherwise wait behind.
    if (last && last->StartsText(*reader))
        return header;
    TDecisiveStart start;
    header = ReadHeaderOf(*reader, nullptr, &start);
    const std::scoped_lock lock(FLastHeaderLock);
    FLastHeaderStart = std::move(start);
    FLastHeader = header;
    return header;
}

std::string TPascalCodeManager::FindModuleName() const {
    const TModuleHeader header = ReadHeaderOnce();
    const std::string fromFile = ExtractModuleName(FSource->GetFileName());
    return header.Valid && SameText(header.Name, fromFile) ? header.Name : fromFile;
}

std::string TPascalCodeManager::HasForm(std::span<const std::string> extensions) const {
    if (!MayHoldResourceDirective(*FSource->GetReader()))
        return {};
    return ScanFromTheStart(FSource, [&](TPascalScanner& scanner) { return FindFormDirective(scanner, extensions); });
}

TStrings TPascalCodeManager::GetAdditionalFileExt() const {
    if (!MayHoldResourceDirective(*FSource->GetReader()))
        return {};
    return ScanFromTheStart(FSource, [](TPascalScanner& scanner) {
        TStrings extensions;
        if (FindFormDirective(scanner, TStrings{"sfm", "cfm"}).empty())
            return extensions;
        while (scanner.NextTokenComment() == tk::Comment && scanner.TokenText().starts_with("{*."))
            extensions.push_back(Trim(scanner.GetCommentText().substr(1)));
        return extensions;
    });
}

}  // namespace pellam
