/*
 * Stores compiled units as text, loads them again and checks that nothing changed. TDescription
 * writes a unit out as lines, so that two units can be compared as strings, with shared types
 * showing as repeated numbers. The first test takes real units of the installed compiler through
 * StoreUnit and LoadUnit. The second builds a small unit by hand and feeds LoadUnit shortened,
 * extended and damaged texts.
 */
#include <gmock/gmock.h>

#include <map>
#include <thread>

#include "compiler/ppu/PpuUnitSource.h"
#include "compiler/ppu/PpuUnitStore.h"

using namespace ormic::insight;
using namespace ormic::ppu;

namespace {

/// Everything that a unit says, one declaration a line, each type numbered by its first appearance: two units with
/// the same text declare the same, with the same types shared between declarations.
class TDescription {
public:
    std::string Text;

    void Unit(const TCodeUnit& unit) {
        Line(Format("unit %s %s %s", unit.Name, unit.FileName, unit.Error), unit.Declared);
        for (const TCodeScope* scope : {&unit.Interface, &unit.Implementation})
            Scope(*scope);
    }

private:
    // Each text goes into the first %s still left, so the pattern needs one for every text:
    // without one, find gives npos and replace throws.
    static std::string Format(std::string_view pattern, auto... texts) {
        std::string text(pattern);
        for (const std::string_view part : {std::string_view(texts)...})
            text.replace(text.find("%s"), 2, part);
        return text;
    }

    void Line(std::string text, const TSourceSpot& spot) {
        // A constant declared at {"/src/small.pas", 3, 7} ends in " @/src/small.pas:3:7", so a
        // lost or shifted place shows as a difference.
        Text += text + " @" + spot.File + ":" + std::to_string(spot.Line) + ":" + std::to_string(spot.Column) + "\n";
    }

    void Scope(const TCodeScope& scope) {
        for (const TUsedUnit& used : scope.Uses)
            Line("uses " + used.Name + " in " + used.InFile, used.Declared);
        for (const TCodeSymbol& symbol : scope.Symbols)
            Symbol(symbol);
    }

    void Symbol(const TCodeSymbol& symbol) {
        // The slashes mark where the comment begins and ends, so an empty one stays visible.
        Line(DeclarationText(symbol) + " /" + symbol.Comment() + "/ " + std::to_string(int(symbol.Visibility)) +
                 (symbol.ClassMember ? " class" : "") + " " + symbol.Value() + " " + symbol.Property().DefaultValue,
             symbol.Declared);
        // Types are followed in a fixed order, since their numbers depend on which is met first.
        Ref(symbol.Type);
        for (const TCodeParam& index : symbol.Property().Indexes)
            Ref(index.Type);
        if (symbol.Definition)
            Type(*symbol.Definition);
        if (symbol.Routine)
            Routine(*symbol.Routine);
    }

    void Routine(const TCodeRoutine& routine) {
        Line("routine " + SignatureText(routine) + " " + routine.CallingConvention() + " " + routine.Message(),
             routine.Implementation);
        for (const TCodeParam& param : routine.OwnParams) {
            Line("param " + param.Name + " = " + param.Default, param.Declared);
            Ref(param.Type);
        }
        Ref(routine.Result);
    }

    void Ref(const TTypeRef& ref) {
        // Only a type written in place is followed. One given by name has no part of its own to
        // describe.
        if (ref.Inline)
            Type(*ref.Inline);
    }

    void Type(const TCodeType& type) {
        // The map is keyed by address, and its size is taken before the insertion, so the first
        // type gets 0. A type met again writes its number alone, which shows the sharing and ends
        // the recursion for a type that leads back to itself.
        const auto [number, first] = FTypes.try_emplace(&type, FTypes.size());
        Text += "type #" + std::to_string(number->second) + "\n";
        if (!first)
            return;
        Text += std::to_string(int(type.Kind)) + " " + type.Name + " " + type.Text + " " + TypeText(type.Ancestor) +
                " " + TypeText(type.Target) + " " + type.Low + ".." + type.High + (type.Forward ? " forward" : "") +
                "\n";
        for (const TTypeRef& ref : type.Interfaces)
            Text += "implements " + TypeText(ref) + "\n";
        for (const std::string& range : type.Ranges)
            Text += "range " + range + "\n";
        Ref(type.Target);
        if (type.Signature)
            Routine(*type.Signature);
        for (const TCodeSymbol& member : type.Members)
            Symbol(member);
    }

    std::map<const TCodeType*, size_t> FTypes;
};

std::string Describe(const TCodeUnit& unit) {
    // A new description for each unit starts the numbers at 0 again; otherwise equal units would
    // differ.
    TDescription description;
    description.Unit(unit);
    return description.Text;
}

TEST(PpuUnitStore, GivesBackTheCompilersUnitsAsTheyWereRead) {
    TPpuUnitSource source;
    for (const char* name : {"System", "Classes", "Math"}) {
        std::shared_ptr<const TCodeUnit> unit;
        // Find is called off the main thread because there it would answer null at once and leave
        // the reading to a worker.
        std::thread([&] { unit = source.Find(name, {}); }).join();
        ASSERT_TRUE(unit) << name;
        TPpuTypeNames names;
        names.Unit = name;
        // These names are made up and need not occur in the unit: only their way through the store
        // is checked, with a negative number and a nested type among them.
        names.Types = {{4, "TFirst"}, {-2, "TOuter.TInner"}};
        names.Classes = {4};
        // The long number is too precise for a double, so it comes back equal only if it is kept
        // as an integer.
        const std::vector<TUnitFileStamp> depends = {{"/u/objpas.ppu", 1'700'000'000'123'456'789, 18991}};
        const std::string text = StoreUnit(*unit, names, depends);
        const auto stored = LoadUnit(text);
        ASSERT_TRUE(stored) << name;
        EXPECT_EQ(Describe(*stored->Unit), Describe(*unit)) << name;
        EXPECT_EQ(stored->Depends, depends);
        EXPECT_EQ(stored->Names->Types, names.Types);
        EXPECT_EQ(stored->Names->Classes, names.Classes);
        // The test never sets Keys; they are the type names in lower case.
        EXPECT_THAT(stored->Names->Keys, testing::UnorderedElementsAre("tfirst", "touter.tinner"));
        // Linked, as the unit that was read.
        const TCodeSymbol* first = stored->Unit->Interface.Symbols.empty() ? nullptr : &stored->Unit->Interface.Symbols[0];
        ASSERT_TRUE(first);
        // The loaded symbols must point at the loaded unit, not at the one they were stored from.
        EXPECT_EQ(first->Unit, stored->Unit.get());
        EXPECT_EQ(stored->Unit->Interface.Find(first->Name) != nullptr, true);
        // Smaller than the dumper's text by far: Classes' runs to more than 700 kB.
        if (std::string_view(name) == "Classes")
            EXPECT_LT(text.size(), 400'000u);
    }
}

TEST(PpuUnitStore, RefusesATextCutShortOrOfAnotherVersion) {
    TCodeUnit unit;
    unit.Name = "Small";
    TCodeSymbol& constant = unit.Interface.Symbols.emplace_back();
    constant.Kind = TSymbolKind::Constant;
    constant.Name = "Answer";
    constant.SetValue("42");
    constant.Declared = {"/src/small.pas", 3, 7};
    // Adding a second symbol may move the first, so the reference constant is not used from here
    // on.
    TCodeSymbol& type = unit.Interface.Symbols.emplace_back();
    type.Kind = TSymbolKind::Type;
    type.Name = "TSmall";
    type.Definition = std::make_shared<TCodeType>();
    type.Definition->Kind = TTypeKind::Record;
    type.Definition->Members.emplace_back().Name = "Field";
    // Linked last, when both symbols and the record's member are in place.
    unit.Link();
    const std::string text = StoreUnit(unit, {}, {});
    ASSERT_TRUE(LoadUnit(text));
    // Every shorter beginning is tried, from the empty text to the one that lacks only its last
    // byte.
    for (size_t size = 0; size < text.size(); ++size)
        EXPECT_FALSE(LoadUnit(text.substr(0, size))) << size;
    EXPECT_FALSE(LoadUnit(text + "x"));
    std::string older = text;
    // The version stands last on the signature's line.
    --older[older.find('\n') - 1];
    EXPECT_FALSE(LoadUnit(older));
    // Damage anywhere never makes a unit that points outside itself: it is refused or read as some unit.
    for (size_t at = 0; at < text.size(); ++at) {
        std::string damaged = text;
        // XOR with a value other than zero changes every byte: 'A', 0x41, becomes 0x1B. The damage
        // thus also reaches whatever lengths and counts the text holds.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        if (const auto stored = LoadUnit(damaged))
            EXPECT_EQ(stored->Unit->Symbol.Unit, stored->Unit.get());
    }
}

}  // namespace
