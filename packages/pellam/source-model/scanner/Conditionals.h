#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "pellam/Pellam.h"

namespace pellam {

/// The defined symbols, the macros' values and the open {$IF...} levels at one point of a source. Conditions are
/// evaluated as the compiler evaluates them; unbalanced directives do no harm.
class TConditionals {
public:
    TConditionals() = default;
    explicit TConditionals(std::shared_ptr<const TTextSet> symbols) : FDefaults(std::move(symbols)) {}

    /// Whether the compiler sees the code here.
    bool Active() const { return FInactiveLevels == 0; }
    bool IsDefined(std::string_view symbol) const {
        return FDefined.contains(symbol) || (FDefaults && FDefaults->contains(symbol) && !FUndefined.contains(symbol));
    }

    /// Acts on a directive, given its name and the text after it. One that is not about conditions is ignored.
    void Apply(std::string_view directive, std::string_view argument);

    /// Answers `declared(Name)` in a condition; nothing is declared without it.
    std::function<bool(std::string_view name)> Declared;
    /// The value of a constant declared in Pascal, for a condition that names it; nothing for none.
    std::function<std::optional<std::string>(std::string_view name)> Constant;

private:
    /// One open {$IF...}: whether its current branch is compiled, and whether one of its branches was (or none can
    /// be, inside code that is skipped).
    struct TLevel {
        bool Active = true;
        bool Taken = true;
    };

    /// Whether the condition of an {$IF} or {$ELSEIF} holds; false for one that the compiler rejects.
    bool Holds(std::string_view expression) const;
    void Push(bool condition);
    /// Enters the level's next branch, compiled when no branch was and `condition` holds.
    void NextBranch(bool condition);
    void Pop();
    void Define(std::string_view argument);
    void AddSymbol(std::string_view symbol);
    void RemoveSymbol(std::string_view symbol);
    /// {$MODE Name}: the compiler names its syntax mode with symbols, and a mode starts without the last one's
    /// switches.
    void SetMode(std::string_view mode);
    /// {$MODESWITCH Name}, with "+", "-", ON or OFF after it.
    void SetModeSwitch(std::string_view argument);
    /// {$R+}, {$R+,Q-} or {$RANGECHECKS ON}; false for a directive that sets no switch.
    bool SetSwitches(std::string_view directive, std::string_view argument);
    /// {$IFOPT R+}: whether the switch is so; false for a text that names no switch.
    bool SwitchIs(std::string_view argument) const;

    static std::bitset<26> SwitchesOn(std::string_view letters) {
        std::bitset<26> on;
        for (char letter : letters)
            on.set(letter - 'A');
        return on;
    }

    /// The symbols that the scan began with, shared with the other scans that began alike; FDefined and FUndefined
    /// are what the source changed of them. No symbol is in both.
    std::shared_ptr<const TTextSet> FDefaults;
    TTextSet FDefined, FUndefined;
    TTextMap<std::string> FMacros;
    std::vector<TLevel> FCondStack;
    /// The one-letter switches, A to Z, that are on: those of the mode that -Sd selects, at first.
    std::bitset<26> FSwitches = SwitchesOn("GHIJVX");
    int FInactiveLevels = 0;
};

/// What the project that holds a file adds to the predefined symbols.
struct TProjectDefines {
    std::string Personality;
    /// Those of its active configuration, inherited ones included.
    TStrings Defines;
};

/// Answers nothing for a file of no project. It is called on the main thread only: a scan on another thread uses the
/// last answer for its file, so it never waits for the main thread while it holds a manager's lock.
using TFindProjectDefines = std::function<std::optional<TProjectDefines>(std::string_view fileName)>;
void SetProjectDefinesFinder(TFindProjectDefines finder);

/// What the units that a source uses declare, for `declared()` in a condition: each unit found as the compiler finds
/// it from that source, as source or compiled. The personality offers its finder as `Service<IUnitNamesFinder>()`
/// while it is loaded, and hands the same one to the scans (SetUnitNamesFinder).
struct IUnitNamesFinder : virtual IInterface {
    /// The names that `unitName`, used by `fileName`, declares in its interface. Null while they are being read, after
    /// which `Arrived` is sent. Any thread; it never waits.
    virtual std::shared_ptr<const TTextSet> Find(std::string_view unitName, std::string_view fileName) = 0;

    /// Sent on the main thread when the names of units that were being read have come, or when what a unit declares
    /// has changed (its source was saved, or edited in the editor): a scan that asked for them is to be done again.
    TEvent<> Arrived;
};

/// A finder that answers through a function.
class TUnitNamesFunction : public IUnitNamesFinder {
public:
    using TFind = std::function<std::shared_ptr<const TTextSet>(std::string_view unitName, std::string_view fileName)>;
    explicit TUnitNamesFunction(TFind find) : FFind(std::move(find)) {}
    std::shared_ptr<const TTextSet> Find(std::string_view unitName, std::string_view fileName) override {
        return FFind(unitName, fileName);
    }

private:
    const TFind FFind;
};

/// The finder that the scans ask, on any thread; none, so that every unit declares nothing, with null.
void SetUnitNamesFinder(Ref<IUnitNamesFinder> finder);
/// Those of the scans' finder; none for a unit that it does not know, or without a finder.
std::shared_ptr<const TTextSet> UnitNamesOf(std::string_view unitName, std::string_view fileName = {});

/// The names of used units that the conditions of one scan of a file went by, as the finder answered them then.
class TUnitNamesAsked {
public:
    void Note(std::string_view unitName, std::string_view fileName, std::shared_ptr<const TTextSet> names);
    /// Those of another scan of the same text too, such as one that cut it into tokens.
    void Add(const TUnitNamesAsked& other);
    void Clear() { FAsked.clear(); }
    bool Empty() const { return FAsked.empty(); }
    /// Whether the finder now answers another set for one of them: the scan would go otherwise. Any thread.
    bool Outdated() const;

private:
    struct TAsked {
        std::string UnitName, FileName;
        std::shared_ptr<const TTextSet> Names;
    };
    std::vector<TAsked> FAsked;
};

/// The symbols with which a scan of the file starts. The name may be empty. On a worker thread the project's and the
/// personality's come from what the main thread found last, as the projects and personalities are the main thread's.
/// The set is built once for each compiler mode, personality and project defines, and shared by the scans that ask
/// for the same ones.
std::shared_ptr<const TTextSet> DefaultCondSyms(std::string_view fileName);
/// The first file scanned needs the compiler's modes, which come from its message file: they are read on a worker from
/// the package's start, while the main window is made, so that opening the file finds them. Done waits for the worker.
void InitConditionals();
void DoneConditionals();

}  // namespace pellam
