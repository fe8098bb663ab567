/*
 * Runs code-completion compiles against a real compiler adapter whose files live in a map, and
 * records what the compile events tell their listeners. SetUp connects the file reader and both
 * listeners; each test then calls DoKibitzCompile and compares the result's kind and symbols with
 * the order of the events. The listeners read the fixture's fields when they are called, so a test
 * can still change them after SetUp.
 */
#include <gmock/gmock.h>

#include "base/Scope.h"
#include "pellam/personality/compiler/KibitzCompile.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "plugin-api/Services.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"

namespace pellam {
namespace {

using testing::Contains;

/// A compiler whose symbols come from sources in memory, and the compile's listeners as they were told.
class KibitzCompile : public testing::Test {
protected:
    void SetUp() override {
        // A name that is not in the map gives nullopt, which is how a test stands for an
        // unreadable file.
        Compiler.Browser().SetSourceReader([this](const std::string& file) -> std::optional<std::string> {
            auto it = Files.find(file);
            return it == Files.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
        // The tenth line is "  P." with the dot in column 4, so completion is asked at column 5,
        // just behind it.
        Files["/p/main.pas"] =
            "unit Main;\ninterface\ntype\n  TPoint = record\n    X, Y: Integer;\n  end;\nimplementation\n"
            "procedure Run(P: TPoint);\nbegin\n  P.\nend;\nend.\n";
        InitPersonalityServices();
        InitCompileEvents();
        Before = Service<ICompileEvents>()->EvBeforeCompile.Add([this](const Ref<ICustomProject>&, TCompileType type, bool& cancel) {
            Told.push_back(type == TCompileType::Kibitz ? "before kibitz" : "before");
            // Hands the test's choice back through the reference; true stops the compile before it
            // starts.
            cancel = Cancel;
        });
        After = Service<ICompileEvents>()->EvAfterCompile.Add([this](const Ref<ICustomProject>&, bool succeeded) {
            Told.push_back(succeeded ? "after" : "after with errors");
        });
    }
    void TearDown() override {
        DoneCompileEvents();
        DonePersonalityServices();
    }

    std::vector<std::string> Names(const TKibitzResult& result) {
        std::vector<std::string> names;
        for (PSymbol s : Compiler.Browser().GetValidSymbols(result))
            names.push_back(s->Name);
        return names;
    }

    TCompilerAdapter Compiler{"Sarvik.Personality", "Linux64"};
    std::map<std::string, std::string> Files;
    std::vector<std::string> Told;
    bool Cancel = false;
    TEventBase::THandlerId Before = 0, After = 0;
};

TEST_F(KibitzCompile, AsksTheCompilerAtTheLineAndColumnAndTellsTheListeners) {
    // The column comes first, then the line: 5, 10 is the spot after "P.", where the fields of
    // TPoint are on offer.
    const auto result = DoKibitzCompile("/p/main.pas", 5, 10, nullptr, Compiler);
    EXPECT_EQ(result.Kind, TKibitzKind::Field);
    EXPECT_THAT(Names(result), Contains("X"));
    EXPECT_EQ(Told, (std::vector<std::string>{"before kibitz", "after"}));

    // A file that cannot be read is a compile with errors.
    Told.clear();
    EXPECT_EQ(DoKibitzCompile("/p/gone.pas", 1, 1, nullptr, Compiler).Kind, TKibitzKind::Error);
    EXPECT_EQ(Told, (std::vector<std::string>{"before kibitz", "after with errors"}));
}

TEST_F(KibitzCompile, ACancelledCompileAnswersNothing) {
    Cancel = true;
    const auto result = DoKibitzCompile("/p/main.pas", 5, 10, nullptr, Compiler);
    EXPECT_EQ(result.Kind, TKibitzKind::None);
    // Only the first listener was told: a cancelled compile has no matching "after", so listeners
    // cannot count on pairs.
    EXPECT_EQ(Told, std::vector<std::string>{"before kibitz"});
}

}  // namespace
}  // namespace pellam
