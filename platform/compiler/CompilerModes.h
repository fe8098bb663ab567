#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ormic {

/// Which words a mode leaves free to name a field or a variable, of those that the compiler's Object Pascal modes
/// reserve.
enum class TFreeWords { None, OfTheDefaultMode, OfThePlainModes };

/// What a syntax mode of the compiler changes where a unit names it (`{$mode ...}`).
struct TCompilerMode {
    /// As `{$mode}` and the `-M` switch take it, spelt as the compiler spells it.
    std::string Name;
    /// The conditional symbols that it defines.
    std::vector<std::string> Symbols;
    /// The state that it gives the long-strings switch ({$H}); none where it leaves the switch as it was.
    std::optional<bool> LongStrings;
    /// Integer has 32 bits, else 16; Char has 16 bits, else 8.
    bool WideInteger = false;
    bool WideChar = false;
    TFreeWords FreeWords = TFreeWords::None;

    /// One of the Object Pascal modes, which reserve all of their words and use objpas before a unit's own uses.
    bool ObjectPascal() const { return FreeWords == TFreeWords::None; }
};

/// The compiler's syntax modes, as its own help lists them (`-M<name>`), with the switches that select some of them
/// (`-Sd`, the IDE's own, "same as -M..."). Nothing here names a mode: what each one changes goes by the switch
/// that selects it, by its being the default, or by its being the Unicode form of another mode.
class TCompilerModes {
public:
    TCompilerModes() = default;
    /// From the help's lines as the compiler's message file holds them ("**2M<name>_<text>").
    static TCompilerModes FromHelp(std::string_view help);

    const std::vector<TCompilerMode>& Modes() const { return FModes; }
    const TCompilerMode* Find(std::string_view name) const;
    /// The mode that the switch `-S<letter>` selects; null when the compiler has no such switch.
    const TCompilerMode* SelectedBy(char letter) const;

private:
    std::vector<TCompilerMode> FModes;
    std::vector<std::pair<char, std::string>> FSwitches;
};

/// The modes of the installed compiler, read once from its English message file beside it; none without one.
const TCompilerModes& CompilerModes();

}  // namespace ormic
