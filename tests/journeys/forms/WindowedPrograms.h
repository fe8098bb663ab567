#pragma once

#include "base/Files.h"
#include "base/EnvironmentVariables.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "controls/VirtualTree.h"
#include "drossel/engine/Process.h"
#include "sarvik/DeclaredNames.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/forms/Desktop.h"
#include "tests/journeys/designer/DesignerUser.h"

/// A Pascal procedure with which a program notes a line of what it did, in the file events.txt beside itself, where
/// Events reads it; the program's units need SysUtils.
inline constexpr char PascalNote[] = R"(procedure Note(const Line: string);
var
  Events: TextFile;
  Name: string;
begin
  Name := ExtractFilePath(ParamStr(0)) + 'events.txt';
  AssignFile(Events, Name);
  if FileExists(Name) then
    Append(Events)
  else
    Rewrite(Events);
  WriteLn(Events, Line);
  CloseFile(Events);
end;
)";

/// A user who designs, builds, runs and debugs programs with windows in the IDE; the programs show on a desktop of
/// their own.
class WindowedPrograms : public DesignerUser {
protected:
    /// What the program noted with PascalNote, in the file beside itself.
    static std::string Events() {
        const std::string name = JoinPath(ExtractFileDir(Project().GetTargetName()), "events.txt");
        return FileExists(name) ? ReadFile(name) : "";
    }
    /// Whether the program noted the line.
    static bool Noted(std::string_view line) { return ContainsStr(Events(), std::string(line) + "\n"); }

    static int CurrentLine() { return CurrentDebugger().GetCurrentSourceLocation().Line; }
    static bool Stopped() { return CurrentDebugger().GetProcessState() == TOTAProcessState::Stopped; }
    static bool Running() { return CurrentDebugger().GetProcessState() == TOTAProcessState::Running; }
    static bool Ended() { return CurrentDebugger().ProcessList().Items().empty(); }

    /// The line of a file that holds the part, from 1.
    static int LineOf(const std::string& fileName, std::string_view part) {
        const TStrings lines = SplitLines(ReadFile(fileName));
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos)
                return static_cast<int>(i) + 1;
        throw Exception(Format("%s has no \"%s\"", fileName, part));
    }

    /// In the IDE's run: what it starts from now on shows on the desktop, while the IDE itself stays offscreen.
    static void OnTheDesktop() { SetEnvironmentVariable("QT_QPA_PLATFORM", "xcb"); }

    /// Waits for the program's window to show on the desktop. When it never does, the failure says what the debugger
    /// made of the program meanwhile and what the desktop showed instead, which the wait alone does not tell.
    std::string AwaitWindow(std::string_view title, TWhere where = TWhere::current()) const {
        std::optional<std::string> window;
        try {
            WaitFor([&] { return (window = Desktop.FindWindow(title)).has_value(); }, where);
        } catch (const Exception& error) {
            throw Exception(Format("%s for the window \"%s\"; %s", error.Message(), title, WhatTheProgramDid()));
        }
        return *window;
    }
    void AwaitNoWindow(std::string_view title) const {
        WaitFor([&] { return !Desktop.FindWindow(title); });
    }

    /// Opens a file by File > Open and puts the caret before the part.
    void OpenAt(const std::string& fileName, std::string_view part) {
        ExpectFileDialog({fileName});
        Menu("FileOpenItem");
        TypeBefore(part, "");
    }

    /// Puts a breakpoint before the part of the file, runs the program and waits for its window, which it gives.
    std::string RunWithBreakpointAt(const std::string& fileName, std::string_view part, std::string_view title,
                                    TWhere where = TWhere::current()) {
        OpenAt(fileName, part);
        Press("F5");
        Press("F9");
        return AwaitWindow(title, where);
    }

    /// Clicks the program's window where a handler with a breakpoint answers, and waits until the program stops.
    void ClickToStop(const std::string& window, int x, int y) {
        Desktop.Click(window, x, y);
        WaitFor(Stopped);
    }
    /// Program Reset from the Run menu, until the program has ended and its window is gone.
    void ResetProgram(std::string_view title) {
        Menu("RunResetItem");
        WaitFor(Ended);
        AwaitNoWindow(title);
    }

    /// In a stopped program: the first rows of the Call Stack, once the class library's calls can be named as its
    /// sources declare them and the rows in sight have been read since. The window may have read them before, at the
    /// stop: it reads them again once the names are known.
    TStrings TopCalls(int count = 6) {
        WaitFor([] { return sarvik::ClassLibraryDeclaredNames()->Ready(); });
        Settle();
        Menu("DebugCallStackCommand");
        auto& window = Get<tavrin::TCallStackWindow>("CallStackWindow");
        auto& calls = window.Tree();
        const auto read = [&](int row) {
            const tavrin::TCallListItem* item = window.List().Item(row);
            return item && !item->Dirty && !calls.OnGetText(*calls.Child(nullptr, row), 0).empty();
        };
        WaitFor([&] {
            if (calls.RootNodeCount() < count)
                return false;
            for (int row = 0; row < count; ++row)
                if (!read(row))
                    return false;
            return true;
        });
        TStrings headers;
        for (int row = 0; row < count; ++row)
            headers.push_back(calls.OnGetText(*calls.Child(nullptr, row), 0));
        return headers;
    }

    TDesktop Desktop;

private:
    /// The program's file, its process under the debugger and the windows that the desktop shows.
    std::string WhatTheProgramDid() const {
        static constexpr const char* States[] = {"nothing",     "running", "stopping", "stopped",   "faulted",
                                                 "res-faulted", "ended",   "excepted", "no process"};
        const std::string program = Project().GetTargetName();
        std::string told = Format("the program %s %s", program, FileExists(program) ? "is built" : "is not there");
        const size_t processes = CurrentDebugger().ProcessList().Items().size();
        if (processes == 0)
            told += ", the debugger has no process";
        else
            told += Format(", the debugger has %d process(es), %s", static_cast<int>(processes),
                           States[static_cast<int>(CurrentDebugger().GetProcessState())]);
        const TStrings titles = Desktop.VisibleTitles();
        told += titles.empty() ? ", the desktop shows no window" : ", the desktop shows: " + Join(titles, ", ");
        if (const std::string events = Events(); !events.empty())
            told += "; the program noted: " + events;
        return told;
    }
};
