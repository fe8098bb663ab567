#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/compiler/CompiledUnits.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

TEST(CompiledUnits, TheCompilersOwnUnitsReachCodeInsightWhileThePersonalityIsLoaded) {
    ASSERT_FALSE(ormic::insight::DefaultCompiledUnitSource());
    InitCompiledUnits();
    const auto source = ormic::insight::DefaultCompiledUnitSource();
    ASSERT_TRUE(source);
    std::shared_ptr<const ormic::insight::TCodeUnit> classes;
    std::thread([&] { classes = source->Find("Classes", {}); }).join();
    ASSERT_TRUE(classes);
    EXPECT_TRUE(classes->Interface.Find("TStringList"));
    DoneCompiledUnits();
    EXPECT_FALSE(ormic::insight::DefaultCompiledUnitSource());
}

/// What `fileName`'s conditions learn that `unitName` declares, once its names have come.
std::shared_ptr<const TTextSet> NamesOnceRead(std::string_view unitName, const std::string& fileName) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto names = UnitNamesOf(unitName, fileName);
    while (!names && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ProcessPostedCalls();
        names = UnitNamesOf(unitName, fileName);
    }
    return names;
}

TEST(CompiledUnits, ConditionsKnowWhatTheUnitsBesideTheSourceDeclareAndOnlyThoseOfItsFolder) {
    const TTempDirectory folder;
    ForceDirectories(folder / "other");
    InitPersonalityServices();
    TFinally ended([] { DonePersonalityServices(); });
    InitCompiledUnits();
    int arrived = 0;
    const auto finder = Service<IUnitNamesFinder>();
    ASSERT_TRUE(finder);
    const auto told = finder->Arrived.Add([&arrived] { ++arrived; });
    WriteFile(folder / "Unit2.pas",
              "unit Unit2;\ninterface\ntype\n  TThing = class end;\n  TShade = (shLight, shDark);\n"
              "procedure Paint;\nimplementation\nprocedure Hidden; begin end;\nprocedure Paint; begin end;\nend.\n");
    WriteFile(folder / "other/unit2.pp", "unit Unit2;\ninterface\nvar Other: Integer;\nimplementation\nend.\n");
    const std::string unit1 = folder / "Unit1.pas", elsewhere = folder / "other/Unit3.pas";
    const struct {
        std::string_view Unit;
        std::string File;
        std::vector<std::string> Declared, Not;
    } cases[] = {
        {"Unit2", unit1, {"TThing", "shDark", "Paint"}, {"Hidden", "Other"}},
        // Another folder's unit of the same name, which its file spells in lower case.
        {"UNIT2", elsewhere, {"Other"}, {"TThing"}},
        // Without a source beside the file, the compiler's own unit.
        {"SysUtils", unit1, {"FreeAndNil", "Exception"}, {"TThing"}},
    };
    for (const auto& [unit, file, declared, absent] : cases) {
        const auto names = NamesOnceRead(unit, file);
        ASSERT_TRUE(names) << unit;
        for (const auto& name : declared)
            EXPECT_TRUE(names->contains(name)) << unit << " " << name;
        for (const auto& name : absent)
            EXPECT_FALSE(names->contains(name)) << unit << " " << name;
    }
    // The sources were read aside, and the scans that asked meanwhile were told.
    EXPECT_GE(arrived, 2);

    // A changed source is read again.
    const TTimeStamp before = FileAge(folder / "Unit2.pas");
    WriteFile(folder / "Unit2.pas", "unit Unit2;\ninterface\nvar Later: Integer;\nimplementation\nend.\n");
    FileSetAge(folder / "Unit2.pas", before + NanosecondsPerSecond);
    EXPECT_FALSE(UnitNamesOf("Unit2", unit1));
    const auto changed = NamesOnceRead("Unit2", unit1);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->contains("Later"));
    EXPECT_FALSE(changed->contains("TThing"));
    finder->Arrived.Remove(told);
    DoneCompiledUnits();
}

/// A reader so quick that on the main thread it has read the unit, and sent its notice, before it is asked whether it
/// is reading it: `Find` answers nothing the first time, and the unit after that.
class TQuickReader : public ormic::insight::ICompiledUnitSource {
public:
    std::shared_ptr<const ormic::insight::TCodeUnit> Find(std::string_view unitName,
                                                          const std::vector<std::string>&) override {
        if (!SameText(unitName, "System"))
            return nullptr;
        if (IsMainThread() && !std::exchange(FRead, true)) {
            NotifyUnitRead(std::string(unitName));
            return nullptr;
        }
        auto unit = std::make_shared<ormic::insight::TCodeUnit>();
        unit->Name = "System";
        unit->Interface.Symbols.emplace_back().Name = "TObject";
        return unit;
    }
    bool Reading(std::string_view) override { return false; }

private:
    bool FRead = false;
};

TEST(CompiledUnits, ConditionsKnowWhatAUnitDeclaresThatWasReadBetweenTwoQuestions) {
    UseCompiledUnits(std::make_shared<TQuickReader>());
    const TTempDirectory folder;
    const std::string file = folder / "Program1.spr";
    // Nothing is awaited, so nothing would ask again: the first answer is the one that every scan keeps.
    const auto names = UnitNamesOf("System", file);
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->contains("TObject"));
    ProcessPostedCalls();
    EXPECT_EQ(UnitNamesOf("System", file), names);
    DoneCompiledUnits();
}

TEST(CompiledUnits, ConditionsReadOnlyTheInterfaceOfALargeUnitOpenInTheEditor) {
    const TTempDirectory folder;
    WriteFile(folder / "Unit2.pas", "unit Unit2;\ninterface\nvar OnDisk: Integer;\nimplementation\nend.\n");
    const std::string unit1 = folder / "Unit1.pas";
    std::string body;
    for (int line = 0; line < 1'000'000; ++line)
        body += "  Counter := Counter + 1;\n";
    const std::string implementation =
        "implementation\nvar Hidden: Integer;\nprocedure Count;\nbegin\n" + body + "end;\nend.\n";
    std::string longInterface;
    for (int line = 0; line < 100'000; ++line)
        longInterface += "  { a remark on the type below }\n";
    const struct {
        std::string Text;
        std::string_view Declared;
        size_t MostRead;
    } cases[] = {
        {"unit Unit2;\ninterface\nvar InBuffer: Integer;\n" + implementation, "InBuffer", 1 << 20},
        // An interface past the first lines read is read on, some four times as many lines each time.
        {"unit Unit2;\ninterface\n" + longInterface + "var Late: Integer;\n" + implementation, "Late", 16 << 20},
        // A small unit is read whole.
        {"unit Unit2;\ninterface\nvar Small: Integer;\nimplementation\nend.\n", "Small", SIZE_MAX},
    };
    for (const auto& [text, declared, mostRead] : cases) {
        const auto module = New<tavrin::TTextModule>(text, folder / "Unit2.pas");
        UseCompiledUnits(std::make_shared<TQuickReader>(), [&](const std::string& fileName) {
            return SameFileName(fileName, module->FileName) ? Ref<tavrin::ISource>(module.Get()) : nullptr;
        });
        const auto names = NamesOnceRead("Unit2", unit1);
        ASSERT_TRUE(names) << declared;
        EXPECT_TRUE(names->contains(std::string(declared))) << declared;
        EXPECT_FALSE(names->contains("OnDisk")) << declared;
        EXPECT_FALSE(names->contains("Hidden")) << declared;
        EXPECT_LE(module->BytesRead, std::min(mostRead, text.size())) << declared;
        DoneCompiledUnits();
    }
}

}  // namespace
}  // namespace pellam
