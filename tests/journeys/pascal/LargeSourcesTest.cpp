#include "base/Format.h"
#include "pellam/source-model/PasMgr.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Sanitized.h"
#include "ui/Application.h"
#include "ui/QtText.h"

namespace {

/// A source of about 20 MB: the lines come between the head and the rest.
std::string LargeSource(std::string_view head, std::string_view rest, int lines) {
    std::string source(head);
    source.reserve(size_t(lines) * 60);
    for (int line = 0; line < lines; ++line)
        source += Format("{ A comment that takes up room and says nothing more: %06d }\n", line);
    return source + std::string(rest);
}

TEST_F(PascalProjects, AProjectWithALargeMainSourceOpensBehindProgressWhileTheUserComesAndGoes) {
    // Read behind progress only from 16 MB on, such a source takes the checked build past the journeys' limit.
    if (Sanitized)
        GTEST_SKIP() << "A source above the size read behind progress is too slow for the sanitized build";
    const struct {
        const char* name;
        std::string source;
        const char* mark;
    } cases[] = {
        {"Huge/Huge.spk", LargeSource("package Huge;\n\n", "requires\n  rtl;\n\nend.\n", 350'000), "package Huge;"},
        {"Big/Big.spr", LargeSource("program Big;\n\n", "begin\n  Writeln('big');\nend.\n", 340'000), "program Big;"},
    };
    for (const auto& [name, source, mark] : cases) {
        ASSERT_GT(source.size(), size_t{20} << 20);
        Write(name, source);
        Run({"-NS"}, [&] {
            // Coming back to the IDE while it reads makes it look at the dates of the open files.
            ExpectCancelledProgress(Path(name), "", [] {
                Application().Deactivated.Send();
                Application().Activated.Send();
            });
            Menu("File|Open Project...");
            EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);

            // Each parse of such a source holds the window for a tenth of a second: the options, the upgrade of the
            // project file and the check that ends the opening all take the one parse of the source.
            int parses = 0;
            const auto events = Service<pellam::IPascalSourceEvents>();
            ASSERT_TRUE(events);
            const auto counting = events->EvProjectParsed.Add([&](auto&) { ++parses; });
            TFinally stopCounting([&] { events->EvProjectParsed.Remove(counting); });
            ExpectFileDialog({Path(name)});
            Tolerate("LoadingDialog");
            Menu("File|Open Project...");
            Application().Activated.Send();
            WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
            EXPECT_EQ(parses, 1) << name;
            // The source whole, read at once, is the test's check and not the user's.
            Aside([&] {
                const std::string shown = MainSource();
                EXPECT_TRUE(shown.starts_with(mark)) << name;
                EXPECT_EQ(shown.size(), source.size()) << name;
            });
        });
    }
}

// A project file with an attribute of 30 MB is read and parsed behind progress, Cancel leaves it unopened and
// unchanged, and opened through it holds what the same file without the attribute holds, with the attribute whole.
TEST_F(PascalProjects, AProjectFileWithALargeAttributeOpensBehindProgressAndKeepsIt) {
    if (Sanitized)
        GTEST_SKIP() << "A project file above the size read behind progress is too slow for the sanitized build";
    WriteUnit("Notes/First.pas", "Greeting", "hello");
    WriteProgram("Notes/Notes.spr", "Writeln(Greeting);", "First in 'First.pas'");
    // Opening the program makes its project file.
    Run({"-NS", Path("Notes/Notes.spr")});
    const std::string small = Read("Notes/Notes.sproj");
    const std::string_view item = "<OrmicReference Include=";
    const size_t at = small.find(item);
    ASSERT_NE(at, std::string::npos) << small;
    std::string note;
    for (int index = 0; note.size() < (size_t{30} << 20); ++index)
        note += Format("note %d; ", index);
    const std::string attribute = Format(" Note=\"%s\"", note);
    std::string large = small;
    large.insert(at + std::string_view("<OrmicReference").size(), attribute);

    // What the IDE holds of the project file once it has opened it through its Open Project dialog.
    const auto openedXml = [&] {
        Run({"-NS"}, [&] {
            ExpectFileDialog({Path("Notes/Notes.sproj")});
            Tolerate("LoadingDialog");
            Menu("FileOpenProjectItem");
            WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
            Aside([&] { Write("opened.xml", Project().GetMSProjectFile()->GetXml()); });
        });
        return Read("opened.xml");
    };
    const std::string smallXml = openedXml();

    Write("Notes/Notes.sproj", large);
    Run({"-NS"}, [&] {
        ExpectCancelledProgress(Path("Notes/Notes.sproj"), "Opening Notes.sproj");
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);
    });
    EXPECT_TRUE(Read("Notes/Notes.sproj") == large) << "Cancel changed the project file";

    std::string largeXml = openedXml();
    const size_t noted = largeXml.find(attribute);
    ASSERT_NE(noted, std::string::npos) << "The attribute is not whole";
    largeXml.erase(noted, attribute.size());
    EXPECT_TRUE(largeXml == smallXml) << "Without its attribute the project file differs from the small one";
}

// A package of thousands of units whose project file is of megabytes opens behind progress, picked by its source or
// its project file: Cancel leaves the IDE as it was and the project file as it is, and the next open, whose reading
// thread looks up the files that the source names, lists every unit under the name that the disk gives it.
TEST_F(PascalProjects, ALargePackageOpensBehindProgressAndCancelLeavesItUnopened) {
    if (Sanitized)
        GTEST_SKIP() << "A project file above the size read behind progress is too slow for the sanitized build";
    constexpr int Units = 1500;
    std::string contains;
    for (int unit = 0; unit < Units; ++unit) {
        const std::string name = Format("Part%d", unit);
        Write(Format("Big/src/d%d/%s.pas", unit % 10, name),
              Format("unit %s;\ninterface\nimplementation\nend.\n", name));
        contains += Format("  %s in 'src\\d%d\\%s.pas',\n", name, unit % 10, name);
    }
    // One named in another case than its file's, which the disk's look-up corrects.
    Write("Big/src/Odd.pas", "unit Odd;\ninterface\nimplementation\nend.\n");
    Write("Big/Big.spk",
          "package Big;\n\nrequires\n  rtl;\n\ncontains\n" + contains + "  Odd in 'SRC\\odd.PAS';\n\nend.\n");
    // Opening the package makes its project file, which a note on its first item makes large.
    Run({"-NS", Path("Big/Big.spk")});
    std::string large = Read("Big/Big.sproj");
    const size_t item = large.find("<OrmicReference Include=");
    ASSERT_NE(item, std::string::npos) << large.substr(0, 2000);
    std::string note;
    for (int index = 0; note.size() < (size_t{5} << 19); ++index)
        note += Format("note %d; ", index);
    large.insert(item + std::string_view("<OrmicReference").size(), Format(" Note=\"%s\"", note));
    Write("Big/Big.sproj", large);

    Run({"-NS"}, [&] {
        ExpectCancelledProgress(Path("Big/Big.spk"), "Opening Big.sproj");
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);
        EXPECT_TRUE(Read("Big/Big.sproj") == large) << "Cancel changed the project file";

        ExpectFileDialog({Path("Big/Big.sproj")});
        Tolerate("LoadingDialog");
        Menu("FileOpenProjectItem");
        WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
        const TStrings files = Project().GetProjectFileList();
        EXPECT_EQ(std::ranges::count_if(files, [](const auto& file) { return HasExtension(file, ".pas"); }), Units + 1);
        EXPECT_THAT(files, testing::Contains(Path("Big/src/Odd.pas")));
        EXPECT_THAT(files, testing::Contains(Path("Big/src/d7/Part1497.pas")));
    });
}

// A package of thousands of units opens behind progress too, though its project file is far from the size that is read
// behind progress alone: Cancel leaves it unopened, and opened through it lists every unit.
TEST_F(PascalProjects, APackageOfThousandsOfUnitsWithASmallProjectFileOpensBehindProgress) {
    if (Sanitized)
        GTEST_SKIP() << "A package of thousands of units is too slow to open for the sanitized build";
    constexpr int Units = 3'000;
    std::string contains;
    for (int unit = 0; unit < Units; ++unit) {
        const std::string name = Format("Part%d", unit);
        Write(Format("Many/src/units%d/%s.pas", unit % 20, name),
              Format("unit %s;\ninterface\nimplementation\nend.\n", name));
        contains += Format("  %s in 'src\\units%d\\%s.pas',\n", name, unit % 20, name);
    }
    contains.resize(contains.size() - 2);
    Write("Many/Many.spk", "package Many;\n\nrequires\n  rtl;\n\ncontains\n" + contains + ";\n\nend.\n");
    Run({"-NS", Path("Many/Many.spk")});
    const std::string made = Read("Many/Many.sproj");
    ASSERT_LT(made.size(), size_t{1} << 20) << "The project file alone is of the size that is read behind progress";

    Run({"-NS"}, [&] {
        ExpectCancelledProgress(Path("Many/Many.spk"), "Opening Many.sproj");
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);

        ExpectFileDialog({Path("Many/Many.sproj")});
        Tolerate("LoadingDialog");
        Menu("FileOpenProjectItem");
        WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
        const TStrings files = Project().GetProjectFileList();
        EXPECT_EQ(std::ranges::count_if(files, [](const auto& file) { return HasExtension(file, ".pas"); }), Units);
        EXPECT_THAT(files, testing::Contains(Path("Many/src/units19/Part2999.pas")));
    });
    EXPECT_TRUE(Read("Many/Many.sproj") == made) << "Opening the package changed its project file";
}

// A program whose source names thousands of units and has a long body opens behind progress, its clause and body read
// there: Cancel leaves it unopened, and opened through it lists every unit.
TEST_F(PascalProjects, AProgramWithALongUsesClauseAndBodyOpensBehindProgress) {
    if (Sanitized)
        GTEST_SKIP() << "A program of thousands of units is too slow to open for the sanitized build";
    constexpr int Units = 2'000, Lines = 50'000;
    std::string uses, body;
    for (int unit = 0; unit < Units; ++unit) {
        const std::string name = Format("Part%d", unit);
        Write(Format("Long/src/units%d/%s.pas", unit % 20, name),
              Format("unit %s;\ninterface\nimplementation\nend.\n", name));
        uses += Format("%s  %s in 'src/units%d/%s.pas'", unit ? ",\n" : "", name, unit % 20, name);
    }
    for (int line = 0; line < Lines; ++line)
        body += Format("  WriteLn('Step %d of the start');\n", line);
    Write("Long/Long.spr", "program Long;\n\nuses\n" + uses + ";\n\nbegin\n" + body +
                               "  Application.Title := 'Long at last';\n  Application.Run;\nend.\n");
    Tolerate("LoadingDialog");
    Run({"-NS", Path("Long/Long.spr")});

    Run({"-NS"}, [&] {
        ExpectCancelledProgress(Path("Long/Long.spr"), "Opening Long.sproj");
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);

        ExpectFileDialog({Path("Long/Long.sproj")});
        Tolerate("LoadingDialog");
        Menu("FileOpenProjectItem");
        WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
        const TStrings files = Project().GetProjectFileList();
        EXPECT_EQ(std::ranges::count_if(files, [](const auto& file) { return HasExtension(file, ".pas"); }), Units);
        EXPECT_THAT(files, testing::Contains(Path("Long/src/units19/Part1999.pas")));
    });
}

/// The project's list as a user and a build see it: each file relative to the project, with its settings.
TStrings ListedSettings(TBaseProject& project, std::string_view home) {
    TStrings lines;
    const auto updater = Supports<pellam::TPascalProjectUpdater>(&project);
    for (const auto& entry : updater->ProjectManager().GetUsesList().Entries()) {
        const auto* uses = dynamic_cast<const TUsesEntry*>(entry.Get());
        std::string line =
            Format("%s module=%s container=%s action=%s parent=%s command=%s folder=%s enabled=%d of the project=%d",
                   ExtractRelativePath(home, entry->FileName()), entry->ModuleName(), entry->ContainerId,
                   entry->BuildAction, ExtractRelativePath(home, entry->Parent), entry->LocalCommand,
                   entry->VirtualFolderId, entry->Enabled(), entry->Project() == project.GetProjectIntf().Get());
        if (uses)
            line += Format(" form=%s:%s coclasses=%s", uses->FormName, uses->DesignClass, Join(uses->CoClasses, ","));
        for (const auto& [name, value] : entry->Metadata)
            line += Format(" %s=%s", name, value);
        lines.push_back(std::move(line));
    }
    return lines;
}

// A package whose project file is of megabytes has its items' settings read, and the files that they name looked up,
// by the thread that reads the file behind progress: the list that its opening makes of them is the one that the
// main thread's read of the same items makes, for each kind of item and setting in a table of packages.
TEST_F(PascalProjects, ALargePackagesItemsReadBehindProgressMakeTheListOfTheirPlainRead) {
    if (Sanitized)
        GTEST_SKIP() << "A project file above the size read behind progress is too slow for the sanitized build";
    const struct {
        const char* name;
        std::string contains, items;
    } packages[] = {
        // Settings of the units that the source names, and what the source says of a form over what the item says.
        {"Settings", "  First in 'src\\First.pas',\n  Second in 'src\\Second.pas' {Second: TForm}",
         "<OrmicReference Include=\"src\\First.pas\"><DependentUpon>src\\Second.pas</DependentUpon>"
         "<LocalCommand>make first</LocalCommand><VirtualFolder>{F1}</VirtualFolder><Extra>kept</Extra>"
         "</OrmicReference>"
         "<OrmicReference Include=\"src\\Second.pas\"><Form>Other</Form><DesignClass>TOther</DesignClass>"
         "<ModuleName>Renamed</ModuleName><ToolName>Tool</ToolName><Extra>b</Extra><extra>a</extra>"
         "</OrmicReference>"},
        // Files that the source does not name: in the disk's case, missing, excluded, with a container, a required
        // package; what is the user's own or only mirrors the source is left out; the items in another order than
        // the list's.
        {"Others", "  First in 'src\\First.pas',\n  Second in 'src\\Second.pas'",
         "<None Include=\"SRC\\readme.TXT\"><ContainerId>File</ContainerId></None>"
         "<OrmicReference Include=\"src\\Second.pas\"/>"
         "<None Include=\"Missing.txt\"/>"
         "<None Include=\"src\\First.pas\"><Exclude>True</Exclude></None>"
         "<OrmicReference Include=\"src\\Gone.pas\"/>"
         "<None Include=\"*.log\"/>"
         "<None Include=\"notes.txt\" Condition=\"'$(Config)'=='Debug'\"/>"
         "<OrmicReference Include=\"src\\First.pas\"/>"
         "<OrmicReference Include=\"rtl.scp\"><Extra>r</Extra></OrmicReference>"
         "<None Include=\"extra.scp\"/>"},
        // Units that the source names in other ways than plainly: dotted, in another case than the disk's, missing,
        // with a file beside them; no item adds to them.
        {"Names",
         "  First in 'src\\First.pas',\n  Dotted.Second in 'SRC\\second.PAS',\n  Third in 'src\\Missing.pas' {*.sfm}",
         ""},
    };
    // The project file that opening such a package makes, whose items each row replaces.
    for (const char* unit : {"src/First.pas", "src/Second.pas"})
        Write(Concat({"Made/", unit}), Format("unit %s;\ninterface\nimplementation\nend.\n", ExtractFileStem(unit)));
    Write("Made/P.spk", "package P;\n\nrequires\n  rtl;\n\ncontains\n  First in 'src\\First.pas';\n\nend.\n");
    Run({"-NS", Path("Made/P.spk")});
    const std::string made = Read("Made/P.sproj");
    for (const auto& [name, contains, items] : packages) {
        SCOPED_TRACE(name);
        TStrings lists[2];
        for (const bool large : {false, true}) {
            const std::string home = Format("%s%d/", name, int(large));
            Write(home + "src/First.pas", "unit First;\ninterface\nimplementation\nend.\n");
            Write(home + "src/Second.pas", "unit Second;\ninterface\nimplementation\nend.\n");
            Write(home + "src/ReadMe.txt", "read me\n");
            Write(home + "P.spk", "package P;\n\nrequires\n  rtl;\n\ncontains\n" + contains + ";\n\nend.\n");
            std::string text = made;
            const size_t first = text.find("<OrmicReference Include=");
            const size_t end = text.find("<BuildConfiguration", first);
            ASSERT_NE(end, std::string::npos) << text.substr(0, 4000);
            // The source's own items go, and the row's take their place.
            text.replace(first, end - first, items);
            if (large) {
                std::string note;
                for (int index = 0; note.size() < (size_t{5} << 19); ++index)
                    note += Format("note %d; ", index);
                text.insert(text.find("<SarvikCompile") + std::string_view("<SarvikCompile").size(),
                            Format(" Note=\"%s\"", note));
            }
            Write(home + "P.sproj", text);
            Run({"-NS"}, [&] {
                ExpectFileDialog({Path(home + "P.sproj")});
                Tolerate("LoadingDialog");
                Menu("FileOpenProjectItem");
                WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
                Write(home + "list", Join(ListedSettings(Project(), Path(home)), "\n"));
            });
            lists[large] = Split(Read(home + "list"), "\n");
        }
        EXPECT_THAT(lists[1], testing::ElementsAreArray(lists[0]));
        EXPECT_GE(lists[0].size(), size_t{3}) << Join(lists[0], "\n");
    }
}

/// Whether a large text has the part; a failure would show all of it otherwise.
bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != text.npos;
}

/// A program as a large one is written: 300 units, each named with its file, and a body of 20,000 lines.
TEST_F(PascalProjects, ALargeProgramKeepsItsUnitsThroughEditsAddsAndRemovesAndBuilds) {
    constexpr int Units = 300, BodyLines = 20'000;
    std::string uses = "SysUtils";
    for (int unit = 1000; unit < 1000 + Units; ++unit) {
        WriteUnit(Format("big/parts/Part%d.pas", unit), Format("ValuePart%d", unit), Format("Part%d", unit));
        uses += Format(",\n  Part%d in 'parts\\Part%d.pas'", unit, unit);
    }
    std::string body = "Total := 0;\n";
    int total = 0;
    for (int line = 0; line < BodyLines; ++line) {
        body += Format("  Total := Total + %d; { step %d }\n", line % 7, line);
        total += line % 7;
    }
    body += "  Writeln(ValuePart1000, ' ', ValuePart1299, ' ', Total);";
    const std::string program = WriteProgram("big/Big.spr", "", uses);
    Write("big/Big.spr", ReplaceStr(ReadFile(program), "begin\n", "var\n  Total: Integer;\n\nbegin\n  " + body));
    const std::string extra = WriteUnit("big/Extra.pas", "ValueExtra", "extra");

    Run({"-NS", program}, [&] {
        ASSERT_EQ(ListedFiles().size(), size_t{Units});
        EXPECT_EQ(ListedFiles().back(), "Part1299.pas");

        // An edit of the source, then a unit added and one removed: the uses clause is written anew each time.
        Menu("ProjectViewSourceItem");
        TypeBefore("Total := 0;", "Total := 1; ");
        ExpectFileDialog({extra});
        Menu("ProjectAddItem");
        EXPECT_TRUE(Has(MainSource(), "Part1299 in 'parts\\Part1299.pas',\n  Extra in 'Extra.pas';"));
        Project().RemoveModule(Path("big/parts/Part1150.pas"));
        EXPECT_FALSE(Has(MainSource(), "Part1150"));
        EXPECT_TRUE(Has(MainSource(), "Part1149 in 'parts\\Part1149.pas',\n  Part1151 in"));
        ASSERT_EQ(ListedFiles().size(), size_t{Units});
        EXPECT_EQ(ListedFiles().back(), "Extra.pas");
        EXPECT_TRUE(Has(MainSource(), "Total := 1; Total := 0;"));

        EXPECT_EQ(CompileAndRun(), Format("Part1000 Part1299 %d\n", total));
        Menu("FileSaveAllItem");
    });
    EXPECT_TRUE(Has(Read("big/Big.spr"), "Extra in 'Extra.pas';"));
}

}  // namespace
