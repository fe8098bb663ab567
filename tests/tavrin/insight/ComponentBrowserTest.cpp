/*
 * Checks that a component browser passes its walk to the compiler registered for the active
 * project's language, and what comes back without a project, without a compiler or when the
 * callback throws. The fixture installs an open handler that takes a project's language from its
 * file name, so opening a file picks the language. Fake compilers report a fixed list of symbols
 * and write each request into the fixture's log, which the first test compares with the names that
 * the walk handed over. Both tests register their compilers before they open a project.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "compiler/insight/CodeSymbols.h"
#include "tavrin/insight/browser/ComBrows.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/groups/Groups.h"

namespace tavrin {
namespace {

using testing::HasSubstr;

/// A project of the language that its file is named after: "Sarvik.Personality.lproj".
class TLanguageProject : public TEmptyProject {
public:
    using TEmptyProject::TEmptyProject;
    std::string GetProjectPersonality() override { return Language; }
    std::string Language;
};

class TLanguageProjectHandler : public TFileOpenHandler {
    void GetFilters(TFilterList& list, bool) override { list.AddFilter("Language|*.lproj", 0, this, true); }
    bool CanOpen(int, const std::string& fileName) override { return HasExtension(fileName, ".lproj"); }
    TDocModule* FileOpen(int, const std::string& fileName, bool) override {
        auto [doc, file] = MSBuildLoadProjectDocument(fileName);
        auto* project = NewModule<TLanguageProject>(
            TProjectOrigin{.FileName = fileName, .Document = doc, .SupportMSBuild = true, .MSProjectFile = file});
        // Only the last extension goes, so "Sarvik.Personality.lproj" gives "Sarvik.Personality"
        // with its inner dot.
        project->Language = ChangeFileExt(ExtractFileName(fileName), "");
        return project;
    }
};

/// A browser compiler that reports the symbols it is given, and writes what it is asked into the log.
struct TFakeBrowserCompiler : ICppBrowserCompiler, IPascalBrowserCompiler, IBrowserCompiler {
    TFakeBrowserCompiler(std::string name, TStrings& log) : Name(std::move(name)), Log(log) {}

    void SetPlatform(std::string_view platform) override { Log.push_back(Concat({Name, " for ", platform})); }
    bool Browse(std::string_view componentName, std::string_view unitName, TCompilerCallback callback) override {
        Log.push_back(Concat({Name, " browses ", unitName, ".", componentName}));
        // A callback that returns false ends the report early, and the result is true all the
        // same.
        for (const ormic::insight::TCodeSymbol& symbol : Symbols)
            if (!callback(&symbol))
                break;
        return true;
    }

    std::string Name;
    // Borrowed from the fixture, so the log has to live as long as this compiler can be called.
    TStrings& Log;
    // Callbacks get pointers into this vector, so it must not change while Browse runs.
    std::vector<ormic::insight::TCodeSymbol> Symbols;
};

class ComponentBrowser : public TGroupTest {
protected:
    ComponentBrowser() { RegisterOpenHandler(&FLanguages); }
    // FLanguages is a member, so it has to be unregistered here, before the members are destroyed.
    ~ComponentBrowser() override {
        DoneComponentBrowser();
        UnregisterOpenHandler(&FLanguages);
    }

    /// Makes it the active one.
    void OpenProjectOf(std::string_view language) {
        const std::string fileName = Folder / Concat({language, ".lproj"});
        // The open handler loads the document from disk, so the file has to exist before it is
        // opened.
        ProjectCreate(fileName)->SaveToFile(fileName);
        auto* project = dynamic_cast<TBaseProject*>(CallDefaultOpenProc(fileName, false));
        ASSERT_TRUE(project);
        MainProjectGroup().ActivateProject(project);
    }

    Ref<TFakeBrowserCompiler> Compiler(std::string name, std::initializer_list<const char*> symbols = {}) {
        auto compiler = New<TFakeBrowserCompiler>(std::move(name), Log);
        for (const char* symbol : symbols)
            compiler->Symbols.push_back({.Name = symbol});
        return compiler;
    }

    /// The names that the walk hands to its caller, and whether it walked.
    std::pair<TStrings, bool> Walk(TComponentBrowser& browser) {
        TStrings names;
        const bool walked = browser.PrepareAndExecute([&names](TComponentBrowser& walking) {
            // The name is recorded before the throw below, so "Stop" itself is among the names.
            names.push_back(walking.ClassSymbol()->Name);
            if (names.back() == "Stop")
                throw Exception("The walker stops at Stop");
            return true;
        });
        return {names, walked};
    }

    TStrings Log;

private:
    TLanguageProjectHandler FLanguages;
};

TEST_F(ComponentBrowser, TheActiveProjectsLanguageChoosesTheCompiler) {
    RegisterCppBrowserCompiler(Compiler("C++", {"TShape"}));
    RegisterPascalBrowserCompiler(Compiler("Pascal", {"TShape", "Width"}));
    TComponentBrowser browser("TShape", "Shapes");
    EXPECT_EQ(Walk(browser), std::pair(TStrings{}, false)) << "without a project";

    // Each expected log leaves the platform open: "C++ for " is completed with the platform of the
    // opened project. The lower-case "sarvik.personality" shows that case does not matter to the
    // choice, and "Other.Personality" has no compiler, so nothing is logged.
    const struct {
        const char* Language;
        TStrings Walked, Log;
    } cases[] = {
        {"Mardolin.Personality", {"TShape"}, {"C++ for ", "C++ browses Shapes.TShape"}},
        {"sarvik.personality", {"TShape", "Width"}, {"Pascal for ", "Pascal browses Shapes.TShape"}},
        {"Other.Personality", {}, {}},
    };
    for (const auto& [language, walked, log] : cases) {
        OpenProjectOf(language);
        const std::string platform = MainProjectGroup().GetActiveProject()->GetCurrentPlatform();
        TStrings expectedLog = log;
        // The log of a language without a compiler is empty and has no first entry to complete.
        if (!expectedLog.empty())
            expectedLog.front() += platform;
        EXPECT_EQ(Walk(browser), std::pair(walked, !walked.empty())) << language;
        // The exchange also empties the log, so that the next case starts with none of these
        // entries.
        EXPECT_EQ(std::exchange(Log, {}), expectedLog) << language;
        // The class symbol is there only while the callback runs; afterwards it has to be null
        // again.
        EXPECT_EQ(browser.ClassSymbol(), nullptr);
    }
}

TEST_F(ComponentBrowser, AnErrorOfTheCallerEndsThatSymbolsReportAndIsShown) {
    RegisterPascalBrowserCompiler(Compiler("Pascal", {"TShape", "Stop", "Zoom"}));
    OpenProjectOf("Sarvik.Personality");
    TComponentBrowser browser("TShape", "Shapes");
    std::string shown;
    // The answer is set up ahead of the walk, because the message appears while the walk is
    // running.
    AnswerNextMessage("OKButton", &shown);
    // "Zoom" is never handed over, yet the walk counts as done: the error ends the report and does
    // not reach the caller.
    EXPECT_EQ(Walk(browser), std::pair(TStrings{"TShape", "Stop"}, true));
    EXPECT_THAT(shown, HasSubstr("The walker stops at Stop"));
    EXPECT_EQ(browser.ClassSymbol(), nullptr);

    // The project stays active, so the missing compiler is the only thing that makes the next walk
    // fail.
    UnRegisterPascalBrowserCompiler();
    EXPECT_EQ(Walk(browser), std::pair(TStrings{}, false)) << "no compiler of the language";
}

}  // namespace
}  // namespace tavrin
