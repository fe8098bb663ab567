#include "compiler/CompilerModes.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Text.h"

namespace ormic {
namespace {

/// The help's two kinds of line: a mode ("**2M<name>_<text>") and a switch that stands for one
/// ("**2S<letter>_Same as -M<name>").
constexpr std::string_view ModeLine = "**2M";
constexpr std::string_view SwitchLine = "**2S";
constexpr std::string_view SameAs = "Same as -M";
constexpr std::string_view UnicodeSuffix = "unicode";
constexpr std::string_view UnicodeStringsSymbol = "FPC_UNICODESTRINGS";

/// What the modes that a switch selects change; every other mode but the default and the standards' leaves the
/// long strings as they were and has a 16-bit Integer.
struct TSwitchMode {
    char Switch;
    bool LongStrings, WideInteger;
    TFreeWords FreeWords;
};
constexpr TSwitchMode SwitchModes[] = {
    {'d', true, true, TFreeWords::None},
    {'2', false, true, TFreeWords::None},
    {'o', false, false, TFreeWords::OfThePlainModes},
};

/// The modes of the two standards, which the help describes by their numbers.
constexpr std::string_view StandardsPrefix = "ISO ";

std::string SymbolOf(std::string_view name) {
    return "FPC_" + UpperCase(name);
}

/// The lines that a help mark opens, trimmed. The message file holds some 270 kB, read as the first source opens, and
/// only a few dozen of its lines are help: a look for the mark spares splitting and copying all the others.
std::vector<std::string_view> MarkedLines(std::string_view help) {
    constexpr std::string_view Mark = "**2", LineBreaks = "\r\n";
    std::vector<std::string_view> lines;
    for (size_t at = help.find(Mark); at != std::string_view::npos; at = help.find(Mark, at)) {
        const size_t before = help.find_last_of(LineBreaks, at);
        const size_t begin = before == std::string_view::npos ? 0 : before + 1;
        const size_t end = std::min(help.find_first_of(LineBreaks, at), help.size());
        if (const std::string_view line = TrimView(help.substr(begin, end - begin)); line.data() == help.data() + at)
            lines.push_back(line);
        at = end;
    }
    return lines;
}

}  // namespace

TCompilerModes TCompilerModes::FromHelp(std::string_view help) {
    TCompilerModes modes;
    struct TListed {
        std::string Name, Text;
    };
    std::vector<TListed> listed;
    for (const std::string_view line : MarkedLines(help)) {
        const size_t under = line.find('_');
        if (under == std::string_view::npos)
            continue;
        const std::string_view text = line.substr(under + 1);
        if (line.starts_with(ModeLine) && under > ModeLine.size())
            listed.push_back({std::string(line.substr(ModeLine.size(), under - ModeLine.size())), std::string(text)});
        else if (line.starts_with(SwitchLine) && under == SwitchLine.size() + 1 && text.starts_with(SameAs))
            modes.FSwitches.emplace_back(line[SwitchLine.size()], std::string(Trim(text.substr(SameAs.size()))));
    }
    const auto switchOf = [&](std::string_view name) -> const TSwitchMode* {
        const auto selected =
            std::ranges::find_if(modes.FSwitches, [&](const auto& each) { return SameText(each.second, name); });
        if (selected == modes.FSwitches.end())
            return nullptr;
        const auto known =
            std::ranges::find_if(SwitchModes, [&](const TSwitchMode& each) { return each.Switch == selected->first; });
        return known == std::end(SwitchModes) ? nullptr : &*known;
    };
    const auto describe = [&](const TListed& mode, TCompilerMode& into) {
        if (const auto* selected = switchOf(mode.Name)) {
            into.LongStrings = selected->LongStrings;
            into.WideInteger = selected->WideInteger;
            into.FreeWords = selected->FreeWords;
        } else if (mode.Text.find("(default)") != std::string::npos) {
            into.LongStrings = false;
            into.FreeWords = TFreeWords::OfTheDefaultMode;
            return;  // the default mode defines no symbol of its own
        } else if (mode.Text.starts_with(StandardsPrefix)) {
            into.LongStrings = false;
            into.WideInteger = true;
            into.FreeWords = TFreeWords::OfThePlainModes;
        } else {
            into.FreeWords = TFreeWords::OfThePlainModes;
        }
        into.Symbols.push_back(SymbolOf(mode.Name));
    };
    for (const TListed& mode : listed) {
        TCompilerMode described{.Name = mode.Name};
        // The Unicode form of another mode is that mode with strings and characters of 16 bits.
        const std::string_view name = mode.Name;
        const auto base = std::ranges::find_if(listed, [&](const TListed& other) {
            return name.size() > other.Name.size() && EndsText(name, UnicodeSuffix) &&
                   SameText(name.substr(0, name.size() - UnicodeSuffix.size()), other.Name);
        });
        if (base != listed.end()) {
            describe(*base, described);
            described.WideChar = true;
            described.Symbols.emplace_back(UnicodeStringsSymbol);
        } else {
            describe(mode, described);
        }
        modes.FModes.push_back(std::move(described));
    }
    return modes;
}

const TCompilerMode* TCompilerModes::Find(std::string_view name) const {
    const auto found =
        std::ranges::find_if(FModes, [&](const TCompilerMode& mode) { return SameText(mode.Name, name); });
    return found == FModes.end() ? nullptr : &*found;
}

const TCompilerMode* TCompilerModes::SelectedBy(char letter) const {
    const auto found = std::ranges::find_if(FSwitches, [&](const auto& each) { return each.first == letter; });
    return found == FSwitches.end() ? nullptr : Find(found->second);
}

const TCompilerModes& CompilerModes() {
    // The compiler proper lies beside its message files; fpc itself is only its driver. Never destroyed: workers
    // that read sources may still ask while the program ends.
    static const TCompilerModes& modes = *new TCompilerModes([] {
        const std::string compiler = FindProgram("ppcx64");
        if (compiler.empty())
            return TCompilerModes();
        const std::string messages = JoinPath(ExtractFileDir(RealPath(compiler)), "msg/errore.msg");
        try {
            return TCompilerModes::FromHelp(ReadFile(messages));
        } catch (const std::exception&) {
            return TCompilerModes();
        }
    }());
    return modes;
}

}  // namespace ormic
