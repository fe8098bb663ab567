#pragma once

#include <chrono>

#include <gmock/gmock.h>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"
#include "tests/journeys/Journey.h"
#include "ui/Actions.h"

using namespace tavrin;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// A user who makes, builds and runs Pascal projects. Builds show no progress dialog.
class PascalProjects : public Journey {
protected:
    PascalProjects() { SetCompiling("Show Compiler Progress", false); }

    /// Between runs.
    void SetCompiling(std::string_view name, bool value) const {
        WithSettings(
            [&](TRegistryIniFile& settings) { settings.WriteString("Compiling", name, value ? "True" : "False"); });
    }

    /// A program with no project file yet, which opening it makes, whose declarations (of types, variables and
    /// routines) stand before its main block. Answers its full name.
    std::string WriteProgram(std::string_view name, std::string_view body, std::string_view uses = {},
                             std::string_view declarations = {}) const {
        return Write(name, Format("program %s;\n\n%s%sbegin\n  %s\nend.\n", ExtractFileStem(name),
                                  uses.empty() ? "" : Format("uses\n  %s;\n\n", uses), declarations, body));
    }
    /// A unit with a string constant.
    std::string WriteUnit(std::string_view name, std::string_view constant, std::string_view value) const {
        return Write(name, Format("unit %s;\n\ninterface\n\nconst\n  %s = '%s';\n\nimplementation\n\nend.\n",
                                  ExtractFileStem(name), constant, value));
    }

    /// The unit app/Greeting.pas with its form, a TGreeter with a button, whose procedure Greet writes a line.
    /// Answers the unit's full name.
    std::string WriteFormUnit() const {
        std::string unit = Write("app/Greeting.pas",
                                 "unit Greeting;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
                                 "  TGreeter = class(TForm)\n    Button1: TButton;\n  end;\n\n"
                                 "procedure Greet;\n\nvar\n  Greeter: TGreeter;\n\nimplementation\n\n"
                                 "{$R *.sfm}\n\nprocedure Greet;\nbegin\n  Writeln('hello');\nend;\n\nend.\n");
        Write("app/Greeting.sfm", "object Greeter: TGreeter\n  object Button1: TButton\n    Caption = 'Hello'\n"
                                  "  end\nend\n");
        return unit;
    }

    static TBaseProject& Project() { return *TWeak(MainProjectGroup().GetActiveProjectObject()); }
    /// What the active project's program prints, run offscreen as the tests are. One that went wrong could wait in a
    /// message box: it gets a while, not forever.
    static std::string RunOffscreen() {
        TStrings lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto run = RunProcess(
            {{Project().GetTargetName()}},
            [&](std::string_view line) {
                // The offscreen platform's remark on window sizes is none of the program's.
                if (!line.starts_with("This plugin does not support"))
                    lines.emplace_back(line);
            },
            [&] { return std::chrono::steady_clock::now() > deadline; });
        return Join(lines, "\n") + (run.Cancelled ? "\nstill running" : Format("\nexit code %d", run.ExitCode));
    }
    static std::string MainSource() { return Project().GetMainSource()->GetText(); }
    /// The names of the files that the active project lists, without their directories.
    static TStrings ListedFiles() {
        TStrings names;
        for (const auto& file : Project().GetProjectFileList())
            if (!file.empty())
                names.push_back(ExtractFileName(file));
        return names;
    }

    void SaveProjectAs(std::string_view name) {
        ForceDirectories(ExtractFileDir(Path(name)));
        ExpectFileDialog({Path(name)});
        Menu("FileSaveProjectAsItem");
    }
    /// File > New > Other..., and the item that the filter finds by that name; `then` announces the dialogs that its
    /// making shows.
    void NewOtherItem(std::string name, const std::function<void()>& then = {}) {
        ExpectDialog("New Items", [=](QWidget&) {
            Fill("Filter", name);
            Get<TFilterEdit>("Filter").Flush();
            Click("OKButton");
        });
        if (then)
            then();
        Menu("FileNewOtherItem");
        // On a first start New Items opens once the design packages held back have loaded.
        WaitForDialogs();
    }

    static TEditView& Page() { return *TWeak(FindTopEditView()); }
    /// The titles of the items that a search window lists, in its order.
    static TStrings Titles(TVirtualTree& tree) {
        TStrings titles;
        for (TVirtualNode* node = tree.First(); node; node = tree.Next(node))
            titles.push_back(NodeDataOf(*node)->Item->Item->GetTitle());
        return titles;
    }
    /// In the file that the editor shows: puts the caret before a text, and types.
    static void TypeBefore(std::string_view place, std::string_view text) {
        TEditBuffer& buffer = *Page().GetEditBuffer();
        const size_t offset = buffer.GetText().find(place);
        if (offset == std::string::npos)
            throw Exception(Format("%s has no \"%s\"", buffer.FileName(), place));
        ShowText(buffer, -1, static_cast<int>(offset));
        ShowEditor(buffer, true);
        Type(text);
    }
    /// From the caret to the end of its line.
    static std::string RestOfLine() {
        return SplitLines(Page().GetEditBuffer()->GetText().substr(Page().GetCaretOffset()) + "\n").front();
    }

    /// Chooses the menu item, waits until the build has ended, and answers whether it succeeded.
    static bool Compile(std::string_view item = "ProjectCompileItem") {
        std::optional<TCompileResult> result;
        const auto id = Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Add(
            [&](TCompileResult r, const TBuildControl&) { result = r; });
        TFinally unsubscribe([&] { Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Remove(id); });
        Menu(item);
        WaitFor([&] { return result.has_value(); });
        Settle();
        return result == TCompileResult::Succeeded;
    }
    static std::string BuildMessages() {
        std::string text;
        for (const auto& line : LineBufferList().BuildGroup().GetLines())
            text += line->GetLineText() + "\n";
        return text;
    }
    static TLine& FirstError() {
        for (const auto& line : LineBufferList().BuildGroup().GetLines())
            if (IsErrorLine(*line))
                return *line;
        throw Exception("The build reported no error");
    }
    /// What the active project's program prints.
    static std::string Output() { return RunProcess({.Arguments = {Project().GetTargetName()}}).Output; }
    /// The same after compiling it; the messages if that fails.
    static std::string CompileAndRun() { return Compile() ? Output() : BuildMessages(); }
    /// Waits until the program that a run started is debugged, as the user sees it: Program Reset is enabled.
    static void WaitUntilTheProgramRuns() {
        WaitFor([] {
            auto* reset = dynamic_cast<TAction*>(FindItem("RunResetItem"));
            if (reset)
                reset->Update();
            return DebugMgr->GetProcessCount() > 0 && reset && reset->isEnabled();
        });
    }
};
