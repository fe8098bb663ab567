#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "bench/journeys/Figures.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/source-model/project/FilesFoundAhead.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/workbench/options/EnvironmentFile.h"
#include "tests/journeys/Journey.h"

namespace {

using namespace tavrin;

/// A Pascal program, or a package, whose units lie in fifty directories; a program's body of that many lines.
class TLargeProgram : Journey {
public:
    explicit TLargeProgram(int64_t units, bool package = false, int64_t bodyLines = 0)
        : FName(package ? "Large.spk" : "Large.spr") {
        TStrings uses;
        for (int64_t index = 0; index < units; ++index) {
            const std::string name = Format("Unit%d", index * 7919 % 100003);
            const std::string file = Format("src/d%d/%s.pas", index % 50, name);
            ForceDirectories(ExtractFileDir(Path(file)));
            std::ofstream(Path(file)) << "unit " << name << ";\ninterface\nimplementation\nend.\n";
            uses.push_back(Format("  %s in '%s'", name, file));
        }
        std::string body;
        for (int64_t line = 0; line < bodyLines; ++line)
            body += Format("  WriteLn('Line %d of the program''s body');\n", line);
        const std::string source =
            package ? Write(FName, "package Large;\nrequires\n  rtl;\ncontains\n" + Join(uses, ",\n") + ";\nend.\n")
                    : Write(FName, "program Large;\nuses\n" + Join(uses, ",\n") + ";\nbegin\n" + body + "end.\n");
        // A source of many megabytes opens behind progress.
        Tolerate("LoadingDialog");
        Run({"-NS", source});
    }

    /// A note of that many bytes on the project file's first item.
    void AddAttribute(int64_t bytes) {
        std::string note;
        note.reserve(bytes);
        for (int index = 0; static_cast<int64_t>(note.size()) < bytes; ++index)
            note += Format("note %d; ", index);
        const std::string name = ChangeFileExt(FName, ".sproj");
        std::string text = Read(name);
        const size_t item = text.find("<OrmicReference Include=");
        if (item == std::string::npos)
            throw Exception("The project file lists no unit");
        text.insert(item + std::string_view("<OrmicReference").size(), Format(" Note=\"%s\"", note));
        Write(name, text);
    }

    /// In a running IDE, until the tree is painted with every row open.
    double SecondsToOpen() {
        Run({"-NS"}, [&] {
            const auto start = std::chrono::steady_clock::now();
            CallDefaultOpenProc(Path(ChangeFileExt(FName, ".sproj")), true);
            auto& tree = Get<TProjectTree>("ProjectTree2");
            // As Expand All does, which makes every row at once.
            for (TVirtualNode* row = tree.First(); row; row = row->NextSibling())
                tree.SetSelected(row, true);
            tree.ExpandSelected();
            tree.viewport()->repaint();
            Write("seconds",
                  FloatToStr(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
        });
        return bench::FiguresIn(Path("seconds"), 1).front();
    }

    /// In a running IDE with the project open and its node closed, as a project of thousands of files shows: the main
    /// thread's processor seconds of the user's opening of the node, until its rows are painted, and of the longest
    /// later turn that makes rows.
    std::pair<double, double> SecondsToOpenTheNode() {
        Run({"-NS", Path(ChangeFileExt(FName, ".sproj"))}, [&] {
            auto& tree = Get<TProjectTree>("ProjectTree2");
            TVirtualNode* node =
                tree.Find([&](TVirtualNode& row) { return tree.OnGetText(row, 0).starts_with(ExtractFileStem(FName)); },
                          TWalk::Visible);
            if (!node || node->Expanded())
                throw Exception("The project's node is not there, closed");
            double start = ThreadSeconds();
            tree.SetExpanded(node, true);
            tree.viewport()->repaint();
            const double opening = ThreadSeconds() - start;
            double later = 0;
            for (int turn = 0; turn < 200; ++turn) {
                start = ThreadSeconds();
                ProcessPostedCalls();
                tree.viewport()->repaint();
                later = std::max(later, ThreadSeconds() - start);
            }
            Write("seconds", Concat({FloatToStr(opening), ";", FloatToStr(later)}));
        });
        const auto seconds = bench::FiguresIn(Path("seconds"), 2, ";");
        return {seconds[0], seconds[1]};
    }

    struct TMakeTimes {
        /// Wall and main-thread processor seconds, of the first Make and of one with nothing changed, and of one with
        /// nothing changed but the project marked modified, where it is timed.
        double First, Later, FirstCpu, LaterCpu, Marked = 0, MarkedCpu = 0;
    };

    /// In a running IDE: what a Make does to the project file on the main thread before it builds, first and then
    /// with nothing changed: the project file brought up to date and what the build's thread is handed of it. The
    /// processor time is the main thread's own, which a busy machine does not stretch.
    TMakeTimes SecondsToPrepareMakes() {
        Run({"-NS", Path(ChangeFileExt(FName, ".sproj"))}, [&] {
            auto& project = ActiveProject();
            std::string wall, cpu;
            for (int make = 0; make < 3; ++make) {
                // The last with nothing changed comes after the project was marked modified, as a save of its
                // options marks it.
                if (make == 2)
                    project.Modified();
                PrepareAMake(project, std::chrono::steady_clock::now(), ThreadSeconds(), wall, cpu);
            }
            Write("seconds", wall + cpu);
            ExpectMessage("Save changes to project", "NoButton");
        });
        const auto seconds = bench::FiguresIn(Path("seconds"), 6, ";");
        return {seconds[0], seconds[1], seconds[3], seconds[4], seconds[2], seconds[5]};
    }

    /// In a running IDE: what a Make after an edit of the program's source does on the main thread before it builds,
    /// as SecondsToPrepareMakes times it. The edit is typed in the source's page; the Make comes at once after the
    /// key, or after the pause of a user who looks up from the keyboard, by which time the source has been read aside.
    TMakeTimes SecondsToPrepareMakeAfterAnEdit(bool atOnce) {
        Run({"-NS", Path(ChangeFileExt(FName, ".sproj"))}, [&] {
            auto& project = ActiveProject();
            // A Make with nothing changed first, so that the one timed finds the project file as it is after a Make.
            project.UpdateProjectFile();
            Menu("ProjectViewSourceItem");
            TEditBuffer& buffer = *FindTopEditView()->GetEditBuffer();
            const size_t body = buffer.GetText().find("begin\n");
            if (body == std::string::npos)
                throw Exception("The program has no body");
            std::string wall, cpu;
            for (int make = 0; make < 2; ++make) {
                ShowText(buffer, -1, static_cast<int>(body + 6));
                ShowEditor(buffer, true);
                Type(" ");
                if (!atOnce)
                    WaitFor([&] { return pellam::FilesFoundAhead(Path(FName)) != nullptr; });
                const auto start = std::chrono::steady_clock::now();
                double startCpu = ThreadSeconds();
                // As the build host asks before the Make's preparation: the read goes on at once, and the Make from
                // its end. The main thread serves its event loop meanwhile, which is not counted.
                bool read = false;
                double held = 0;
                if (project.WhenSourceRead([&](bool) { read = true; })) {
                    held = ThreadSeconds() - startCpu;
                    WaitFor([&] { return read; });
                    startCpu = ThreadSeconds();
                }
                PrepareAMake(project, start, startCpu - held, wall, cpu);
            }
            Write("seconds", wall + cpu);
            // The edits are let go as the IDE closes, so that each run starts from the same source.
            ExpectMessage("Save changes to project", "NoButton");
        });
        const auto seconds = bench::FiguresIn(Path("seconds"), 4, ";");
        return {seconds[0], seconds[1], seconds[2], seconds[3]};
    }

    struct TSaveTimes {
        /// The main thread's processor seconds of a Save All with the project modified, and of a save of the
        /// environment options with the program open.
        double SaveAll, EnvironmentOptions;
    };

    /// In a running IDE: what a Save All and a save of the environment options cost the main thread, the least of
    /// three of each. The disk's part is aside, and a busy machine does not stretch the processor time.
    TSaveTimes SecondsToSave() {
        Run({"-NS", Path(ChangeFileExt(FName, ".sproj"))}, [&] {
            auto& project = ActiveProject();
            double saveAll = 1e9, environment = 1e9;
            for (int round = 0; round < 3; ++round) {
                project.SetIsModified(true);
                double start = ThreadSeconds();
                if (!SaveModifiedModules())
                    throw Exception("Save All failed");
                saveAll = std::min(saveAll, ThreadSeconds() - start);
                start = ThreadSeconds();
                SaveEnvOptions();
                environment = std::min(environment, ThreadSeconds() - start);
            }
            Write("seconds", Concat({FloatToStr(saveAll), ";", FloatToStr(environment)}));
        });
        const auto seconds = bench::FiguresIn(Path("seconds"), 2, ";");
        return {seconds[0], seconds[1]};
    }

    /// The folder that holds it, its project file and its units.
    std::string Home() const { return Path(""); }
    const std::string& Name() const { return FName; }

private:
    static double ThreadSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    static pellam::TBaseSarvikProject& ActiveProject() {
        return dynamic_cast<pellam::TBaseSarvikProject&>(
            *Supports<TCustomCodeIProject>(MainProjectGroup().GetActiveProject())->Project());
    }

    /// Prepares a Make of the project as it goes before its build is handed to the compile thread, and adds the time
    /// since `start` and the main thread's processor time since `startCpu` to the figures, each with a ";".
    static void PrepareAMake(pellam::TBaseSarvikProject& project, std::chrono::steady_clock::time_point start,
                             double startCpu, std::string& wall, std::string& cpu) {
        project.UpdateProjectFile();
        project.GetMSProjectFile()->PrepareBackgroundBuild();
        cpu += FloatToStr(ThreadSeconds() - startCpu) + ";";
        wall += FloatToStr(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()) + ";";
        project.GetMSProjectFile()->ReleaseBackgroundBuild();
    }

    void TestBody() override {}

    std::string FName;
};

/// A user who opens a project made elsewhere through File > Open Project, in a home of their own, whose stall meter
/// has seen nothing of the project's making.
class TProjectOpening : Journey {
public:
    explicit TProjectOpening(const TLargeProgram& made) : FName(ChangeFileExt(made.Name(), ".sproj")) {
        const std::string from = made.Home();
        TStrings copy{"cp", "-a", JoinPath(from, "src")};
        for (const char* extension : {".spk", ".spr", ".sproj"})
            if (const std::string file = JoinPath(from, ChangeFileExt(made.Name(), extension)); FileExists(file))
                copy.push_back(file);
        copy.push_back(Path(""));
        if (RunProcess({copy}).ExitCode != 0)
            throw Exception("The project could not be copied");
    }

    struct TStall {
        /// Wall and main-thread processor milliseconds of the longest stall.
        double Wall, Cpu;
    };

    /// In a running IDE, until the project's tree is painted.
    TStall OpenThroughTheMenu() {
        Run({"-NS"}, [&] {
            ExpectFileDialog({Path(FName)});
            Tolerate("LoadingDialog");
            Menu("FileOpenProjectItem");
            WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
            // And what the open posted, its tree's build among it.
            Settle();
            Get<TProjectTree>("ProjectTree2").viewport()->repaint();
        });
        return {LongestStall(), LongestStallCpu()};
    }

private:
    void TestBody() override {}

    std::string FName;
};

/// Times each opening of the program through File > Open Project by the longest stall of the main thread, with the
/// main thread's processor time in that stall beside it.
void TimeTheStallOfOpening(benchmark::State& state, const TLargeProgram& program) {
    TProjectOpening user(program);
    TProjectOpening::TStall stall{};
    for (auto _ : state) {
        stall = user.OpenThroughTheMenu();
        state.SetIterationTime(stall.Wall / 1000);
    }
    state.counters["stall cpu ms"] = stall.Cpu;
}

void OpenAProjectAndShowItsTree(benchmark::State& state) {
    TLargeProgram program(state.range(0));
    for (auto _ : state)
        state.SetIterationTime(program.SecondsToOpen());
}

JOURNEY_BENCHMARK(OpenAProjectAndShowItsTree)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// What a Make of a program of that many units holds the window for before its build goes to the compile thread.
// Measured (release, 10,000 units; a load of 45 to 49; the builds before and after interleaved, three runs each):
// a Make with nothing changed took 36 to 40 ms of the main thread's processor time (49 to 156 ms of wall time) where
// it copied both sides' items to compare them; 33 to 34 ms once it compared the items as the list writes them, with
// those of the project file and without copies, for each entry still found the service of the default containers;
// 5.5 to 5.8 ms (13.5 to 14.0 ms of wall time) once the list's write found it once. The first Make: 41 to 45 ms,
// then 39 to 41, then 9.7 to 10.1.
// Timed with what the build's thread is handed of the project file (release, a load of 15 to 16 before, 19 to 22
// after, one run each): 15.0 ms of the main thread's processor time for the first Make and 9.5 ms for one with nothing
// changed, where the main thread parsed the project file's text for the build engine and each Make wrote the
// configurations' items and groups again; 7.4 and 2.8 ms once the build's thread parses the text and a Make that
// changes nothing leaves the tree as it is; again (a load of 22): 8.8 and 3.2 ms. A Save All at 10,000 units took
// 4.4 ms before (a load of 13), 2.8 and 3.4 ms after.
// A Make with nothing changed after the project was marked modified, as a save of its options marks it (release, a
// load of 26, one run each, the builds before and after interleaved): 41 ms of the main thread's processor time (49 ms
// of wall time) where the mark counted as a change of the source and the Make parsed its 10,000 units again; 2.9 and
// 2.6 ms once the parse stands while the text is the one it read, as a Make with nothing marked takes (3.0 ms).
void PrepareAMakeOfALargeProgram(benchmark::State& state) {
    TLargeProgram program(state.range(0));
    TLargeProgram::TMakeTimes times{};
    for (auto _ : state) {
        times = program.SecondsToPrepareMakes();
        state.SetIterationTime(times.First);
    }
    state.counters["later make s"] = times.Later;
    state.counters["first cpu s"] = times.FirstCpu;
    state.counters["later cpu s"] = times.LaterCpu;
    state.counters["marked s"] = times.Marked;
    state.counters["marked cpu s"] = times.MarkedCpu;
}

JOURNEY_BENCHMARK(PrepareAMakeOfALargeProgram)
    ->Arg(10000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// What a Make after an edit of the program's source holds the window for before its build goes to the compile
/// thread: the Make at once after the key, and after a pause, twice each, the main thread's processor time beside.
// Measured (release, 10,000 units, a load of 24 to 25, two runs): at once 125 ms (64 and 53 ms of the main thread's
// processor time), where the Make parses the source on the main thread, as every Make after an edit did; after a
// pause 55 and 26 ms (22 and 19 ms of processor time), the Make taking the uses clause that was read aside. Before,
// the commands' update after the key parsed the source on the main thread too: that key held the window 66 ms
// (56 ms of processor time, a load of 17), and now waits for the read aside.
// Once the Make at once after the key starts the read aside and goes on from its end, as the build host has it do
// (release, 10,000 units, a load of 26 to 27): the main thread's processor time 17.3 and 17.4 ms where it was 49 ms
// in the same run (the Make ready 60 ms after the key, the main thread serving its events during the read, where it
// was held 73 ms); a second run, 15.6 ms.
void PrepareAMakeAfterAnEditOfTheSource(benchmark::State& state) {
    TLargeProgram program(state.range(0));
    TLargeProgram::TMakeTimes atOnce{}, afterAPause{};
    for (auto _ : state) {
        atOnce = program.SecondsToPrepareMakeAfterAnEdit(true);
        afterAPause = program.SecondsToPrepareMakeAfterAnEdit(false);
        state.SetIterationTime(afterAPause.First);
    }
    state.counters["at once s"] = atOnce.First;
    state.counters["at once again s"] = atOnce.Later;
    state.counters["at once cpu s"] = atOnce.FirstCpu;
    state.counters["after a pause again s"] = afterAPause.Later;
    state.counters["after a pause cpu s"] = afterAPause.FirstCpu;
    state.counters["after a pause again cpu s"] = afterAPause.LaterCpu;
}

JOURNEY_BENCHMARK(PrepareAMakeAfterAnEditOfTheSource)
    ->Arg(10000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// What a Save All of a program of that many units, and a save of the environment options beside it, hold the
/// window for: the main thread's processor time.
// Measured (release, a load of 12 to 13, two runs each, the builds before and after interleaved): a Save All takes
// 1.1 to 1.9 ms at 100 units and 8.7 to 10.5 ms at 10,000: over half of that in the list of items, an eighth in
// making the project file's text and as much again in the recovery's copy of it, the options' own sections about a
// twentieth. The environment options' save took
// 4.3 to 4.7 ms beside 10,000 units where it copied every open project's tree, 0.37 to 0.42 ms since.
// In debug (a load of 30 to 55, two runs each): 7.8 to 8.5 ms at 100 units and 139 ms at 10,000 where each recovery
// snapshot taken while the project's save was on its way wrote the options into its file and made its text once
// more; 4.7 to 5.2 ms and 103 to 104 ms since the snapshots take the bytes that the save wrote.
void SaveAllBesideALargeProgram(benchmark::State& state) {
    TLargeProgram program(state.range(0));
    TLargeProgram::TSaveTimes times{};
    for (auto _ : state) {
        times = program.SecondsToSave();
        state.SetIterationTime(times.SaveAll);
    }
    state.counters["environment options s"] = times.EnvironmentOptions;
}

JOURNEY_BENCHMARK(SaveAllBesideALargeProgram)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// A program whose project file holds an attribute of that many megabytes: opening it grows with the attribute.
void OpenAProjectWithALargeAttribute(benchmark::State& state) {
    TLargeProgram program(10);
    program.AddAttribute(state.range(0) << 20);
    for (auto _ : state)
        state.SetIterationTime(program.SecondsToOpen());
}

JOURNEY_BENCHMARK(OpenAProjectWithALargeAttribute)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// A package of that many units: opening it grows with the units, no faster.
// Measured (release, a load of 45 to 55, the main thread's processor time over the stall): 0.52, 1.06 and 2.13 s at
// 12,500, 25,000 and 50,000 units, a quarter of it in casts and type-name compares that asked the project for the
// same interface once for each unit, in the tree's build of its children and in the gallery's reading of the forms;
// 0.43, 0.88 and 1.75 s once each asks once.
void OpenAPackageAndShowItsTree(benchmark::State& state) {
    TLargeProgram package(state.range(0), true);
    for (auto _ : state)
        state.SetIterationTime(package.SecondsToOpen());
}

JOURNEY_BENCHMARK(OpenAPackageAndShowItsTree)
    ->Arg(12'500)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// What opening the node of a package of that many units, shown closed as it opened, holds the window for: the main
/// thread's processor time until its rows are painted, with the longest later turn that makes rows beside it.
// Measured (release, a load of 20 to 25 on 15 processors, the builds before and after interleaved): 21.1 and 74.8 ms at
// 2,500 and 10,000 units, most of it in casts that placing each unit's node made: whether its directory stood for a
// file entry, whether its creator gave it a home, its parent as a node of ours; 11.5 to 11.9 and 44.3 to 45.2 ms once
// those are asked once for each class of node or kept from the sibling before. What is left is the making of the
// nodes themselves, the Pascal personality's units among them, and their allocation. No later turn took over 0.8 ms.
// Then (a load of 10 to 19 before, 30 to 33 after, ten minutes apart, two runs each): 12.6 and 43.1 to 46.6 ms where
// each unit's icon asked the IDE's services for the project images, the parent's cast missed as the units went from
// folder to folder and a failed query cast twice; 11.7 to 12.1 and 40.2 to 42.2 ms since, no later turn over 0.9 ms.
void OpenThePackagesNode(benchmark::State& state) {
    TLargeProgram package(state.range(0), true);
    std::pair<double, double> seconds;
    for (auto _ : state) {
        seconds = package.SecondsToOpenTheNode();
        state.SetIterationTime(seconds.first);
    }
    state.counters["longest later turn s"] = seconds.second;
}

JOURNEY_BENCHMARK(OpenThePackagesNode)
    ->Arg(2'500)
    ->Arg(10'000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// How long opening a package of that many units through File > Open Project holds the window: the longest stall of
/// the main thread, which grows with the units, no faster.
// Measured (the checked build, a load of 20 to 40 on 15 processors; the longest stall, wall and the main thread's
// processor time): 524 and 517 ms at 5,000 units, 5,679 and 5,210 ms at 50,000; the project file parsed behind the
// progress window: 5,007 and 4,818 ms at 50,000; the package's node closed as it opens, its rows made when it is
// opened: 500 and 407 ms, 3,776 and 3,707 ms; the entries made with the service of default containers found once:
// 393 and 375 ms, 3,348 and 3,338 ms; the items' folders qualified once each: 335 and 2,927 ms of processor time (a
// load of 56), 8.7 times for ten times the units. What holds the window now is the parse of the package's source
// (three fifths) and the reading of its project file's items into the entries (two fifths).
// In release (a load of 15 to 21 on 15 processors, two runs and three): 56 to 152 ms at 5,000 units, 56 to 60 ms of the
// main thread's processor time, in one turn that parses the project file too, which is under the size that is parsed
// behind progress; 413 to 459 ms at 50,000 (412 to 456 ms of processor time), 7.4 times for ten times the units, all
// of it after the project file's parse behind progress: the package source's parse and the entries of its items.
// Profiled there (a load of 2 to 7), the 396 ms at 50,000 units were two thirds the source's parse, of which half its
// look-ups of each unit's file on the disk and a twelfth its record of what each literal found, keyed by the source's
// name and the literal, and a third the project file's items, half of that looking up each item's file again; with
// the items looked up only where the source does not name them and the record keyed by the literal alone, 47 to 49 ms
// at 5,000 and 327 to 359 ms at 50,000 (a load of 7 to 31); with the files that the source names looked up, and
// written as the source writes them, by the thread that reads the project file behind progress: 47 to 49 ms and
// 181 to 199 ms (a load of 16 to 18), 3.8 times for ten times the units. What holds the window now is the making of
// each unit's entry and its text in the source (three fifths) and the reading of the project file's items into them.
// With the default container of each kind of file found once, not once for each entry (a load of 22 to 29, the
// builds interleaved, four runs each): 167 to 184 ms of the main thread's processor time where it was 178 to 189.
// With each item's entry tried first at its place in the list, in whose order the items were written, before the
// list's index (a load of 12 to 13, four runs each): 153 to 160 ms where it was 165 to 175.
// Profiled there at 50,000 units: a quarter in making the entries (most of it the main thread's first touch of the
// memory they fill), a fifth in reading the items' settings into them, a tenth in the source's symbol table and as
// much in the first look-up's index of the files by name. With the items' settings read and their files looked up,
// and the entries of the units that the source names plainly made, by the thread that reads the project file behind
// progress, the index made at its full size and each symbol's name hashed once (a load of 31 to 60, the builds before
// and after interleaved, three runs each): 98 to 103 ms of the main thread's processor time where it was 167 to 171;
// 5,000 units, whose project file is read on the main thread, 59 to 66 ms where it was 58 to 61. What holds the
// window now, in one turn: the source's parse (the clause's items, their symbols and the entries' own list) two
// thirds, applying the items' settings a fifth, the index of the files by name and the project's start the rest.
// With the list's index told of renames by a count of them, where a handler was added to each entry and removed at
// each parse (a load of 45 to 51, five runs, not interleaved with the build before): 84 to 94 ms.
// In the checked build at 50,000 units (three runs each, each build measured after the one before it): 772 to 790 ms
// (a load of 5) where the main thread read the contains clause item by item; 430 to 434 ms (a load of 14) once the
// thread that reads the project file ahead reads the clause, makes its units' symbols, hashes their names and, at
// the next step, indexes them by name, and the parse takes the clause whole where the text is still the one read;
// 274 to 276 ms (a load of 27) once an item's settings are not copied over themselves, 244 to 249 ms with the index
// made on that thread, 190 to 194 ms once an item without settings asks for none, 157 to 165 ms (a load of 22) once
// the units ask for the default container of their extension once; 146 to 154 ms (a load of 27 to 32) once the
// gallery's items for the project's forms are made from its list taken at once. Profiled there, what holds the window
// now, in one turn: reading the project file's items into the entries nine twentieths (a quarter of that checking
// that each item is as it was read, as much its settings), the parse three tenths (each unit joining the project and
// taking its container's name), the list searched unit by unit for each open file a thirteenth, the source's buffer
// a seventeenth, the gallery a twentieth.
// In release (a load of 13, one run before): 26.2 ms at 5,000 units (25.8 ms of the main thread's processor time) where
// its project file and source, half a megabyte, were read and parsed on the main thread for being under the size read
// behind progress; 19.7, 8.1 and 12.8 ms (9.2, 7.9 and 8.2 ms; a load of 16 to 22, three runs) since a project file and
// the source beside it are read behind progress from 256 kB together on. At 50,000 units 30.0 ms before, 58.4, 31.0 and
// 29.7 ms after (27.9, 33.2, 30.1 and 28.8 ms of processor time), whose reading was behind progress already.
void OpenAPackageThroughTheMenu(benchmark::State& state) {
    TimeTheStallOfOpening(state, TLargeProgram(state.range(0), true));
}

JOURNEY_BENCHMARK(OpenAPackageThroughTheMenu)
    ->Arg(5'000)
    ->Arg(50'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// How long opening a program of that many units, whose body has that many lines, through File > Open Project holds
/// the window: its source is parsed behind the progress window.
// Measured in release (a load of 20 to 33, one run each): 81.8 and 86.1 ms at 20,000 units and 200,000 lines (80.9 and
// 84.7 ms of the main thread's processor time), 26.0 ms without the body, 62.2 ms at 2,000 units, while the main thread
// read the program's uses clause item by item and its body token by token; 72.0 to 72.2 ms, 24.7 to 25.6 ms and 55.4
// to 73.0 ms (a load of 11 to 18) once the thread that reads the project ahead reads the clause whole and the body's
// runs of plain code, which the parse takes. What holds the window now, in the same turn, is the editor's parse of the
// source for its folding regions (half of it) and the project's opening around the parse.
// Again in release (a load of 20 to 22, four runs at 20,000 units each): 39.3 to 53.7 ms with 200,000 lines (37.1 to
// 40.4 ms of processor time) and 38.0 to 56.1 ms without (28.2 to 34.6 ms), each stall below the project's opening in
// one turn. Of it, the parse's taking of the clause read ahead is 2.1 to 2.8 ms: half a millisecond to check that the
// text is the one read, the rest the 20,000 entries joining the project and the list, and no map is made or copied
// there. What the stall is in when it ends varies from run to run: the project list read after the parse, the
// gallery's new items, the editor's text read for the parse, the first font.
void OpenALongProgramThroughTheMenu(benchmark::State& state) {
    TimeTheStallOfOpening(state, TLargeProgram(state.range(0), false, state.range(1)));
}

JOURNEY_BENCHMARK(OpenALongProgramThroughTheMenu)
    ->Args({20'000, 200'000})
    ->Args({20'000, 0})
    ->Args({2'000, 200'000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// How long opening a program whose project file holds an attribute of that many megabytes through File > Open
/// Project holds the window: the file is read and parsed behind the progress window, so the stall stays small.
// Measured (the checked build, a load of 20 to 40): the longest stall was 106 ms at 8 MB and 452 ms at 32 MB while
// the main thread parsed the file, as OpenAProjectWithALargeAttribute still has it; 24 and 16 ms once files from 2 MB
// on are parsed behind the progress window.
void OpenAProjectWithALargeAttributeThroughTheMenu(benchmark::State& state) {
    TLargeProgram program(10);
    program.AddAttribute(state.range(0) << 20);
    TimeTheStallOfOpening(state, program);
}

JOURNEY_BENCHMARK(OpenAProjectWithALargeAttributeThroughTheMenu)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
