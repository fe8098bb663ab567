#pragma once

#include <mutex>
#include <optional>
#include <span>

#include "pellam/source-model/scanner/PascalScanner.h"
#include "pellam/source-model/symbols/UnitSymbol.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/projects/code/CodeManager.h"

inline namespace dravel {
struct IOTAModule;
}
namespace tavrin {
enum class TModuleTarget;
}

namespace pellam {

/// Pascal sources that a program or library is made of, as the compiler looks for them, and those that are only
/// ever a program's main source.
inline constexpr std::string_view PascalUnitExtensions[] = {".pas", ".pp", ".p"};
inline constexpr std::string_view PascalProgramExtensions[] = {".spr", ".lpr", ".dpr"};
bool IsPascalUnitFile(std::string_view fileName);
/// Whether the file is the main source of a program or library: by its extension, else by its first word, which a
/// program may also leave out.
bool IsProgramSourceFile(std::string_view fileName);

/// `unit Name;` and its like.
struct TModuleHeader {
    /// Empty when the header does not get as far.
    std::string Name;
    int NamePos = 0, NameLen = 0;
    /// After the ";", or after whatever stands in its place.
    int EndPos = 0;
    bool Valid = false;
};

/// The first bytes of a text, as many as decided what its header is. A text that starts with them has that header.
struct TDecisiveStart {
    std::string Bytes;
    /// The bytes were the whole text, so that a text with more after them may have another header.
    bool WholeText = false;

    bool StartsText(IReader& reader) const;
};

/// Knows the header and the uses clauses of a Pascal source. Made with New. What a parse found is replaced by the
/// next one, so call Validate or CheckParsed before reading it.
class TPascalCodeManager : public TCodeManager {
public:
    TPascalCodeManager(const Ref<IModule>& module, TModuleTarget moduleTarget);

    /// Empty once the module is gone.
    const Ref<ISource>& Source() const { return FSource; }
    TModuleTarget ModuleTarget() const { return FModuleTarget; }
    /// A program or library, whose one uses clause stands after its heading: it has no interface or implementation.
    bool HasOneUsesClause() const;
    const TModuleHeader& Header() const { return FHeader; }
    /// Reads Header and ModuleTarget anew. During a parse it does so with the manager's scanner, which must stand on
    /// the first token and is left on the ";".
    bool ParseHeader();

    /// The name in the header where that agrees with the file's name, and otherwise the file's.
    std::string FindModuleName() const;
    /// Which of the extensions, given without their dot, the source links in by {$R *.ext}; empty for none.
    std::string HasForm(std::span<const std::string> extensions) const;
    /// The extensions that {*.ext} comments list after the directive that links in the form.
    TStrings GetAdditionalFileExt() const;

    /// The failure of a parse, named after the module, at the current token unless told where.
    [[nodiscard]] TParseFailure ParseError(std::string_view message, int helpContext,
                                           std::optional<int> position = {}) const;
    /// A parse on the parser thread that was asked to stop throws EParseCancelled here too.
    bool SourceIsValid() override;
    /// Lets go of the module. Called when that goes away, or sooner by whoever knows the manager is finished with.
    virtual void Destroyed();

    /// The first uses clause, and that of the implementation.
    TUsesClause Uses, Imports;
    /// Set while a form is being renamed.
    std::string NewFormClassName, OldFormClassName;

protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

    /// Runs with the scanner on the first token.
    virtual TParseResult ParseSource();
    /// Whether ParseSource reads no further than the start of the implementation section, its uses clause included.
    virtual bool ParsesTheStartOnly() const { return true; }
    /// The steps after the header, in this order. Each answers whether its part was well formed.
    virtual bool ParseUsesClause();
    virtual bool ParseClasses();
    virtual bool ParseImportUsesClause();

    TPascalScanner FScanner;
    TModuleTarget FModuleTarget;
    TModuleHeader FHeader;

private:
    bool ParseSectionUses(TUsesClause& clause);
    void StopListening();
    /// The header of the text as it is now, read anew only when the bytes that decided the last one have changed: it
    /// is asked for each tab's name after each key.
    TModuleHeader ReadHeaderOnce() const;

    Ref<ISource> FSource;
    TNotifierSlot<IOTAModule> FModuleNotifier;
    mutable std::mutex FLastHeaderLock;
    mutable std::optional<TDecisiveStart> FLastHeaderStart;
    mutable TModuleHeader FLastHeader;
};

}  // namespace pellam
