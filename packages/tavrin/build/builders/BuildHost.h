#pragma once

#include <chrono>
#include <functional>

#include "base/Event.h"
#include "tavrin/build/CompIntf.h"

/// Runs every build of the IDE, one at a time: prepares the windows, picks the thread, and reports the outcome.
namespace tavrin {

/// One build. Only DoBuild may run off the main thread; whatever one of the three throws fails the build.
struct IBuilder : virtual IInterface {
    /// False refuses the build, and the other two are not called.
    virtual bool PreBuild(const TBuildControl& control) = 0;
    /// Answers whether it succeeded.
    virtual bool DoBuild(const TBuildControl& control) = 0;
    /// Is told what DoBuild came to, and has the last word.
    virtual bool PostBuild(const TBuildControl& /*control*/, bool succeeded) { return succeeded; }
    /// Asked before PreBuild: true where PreBuild would parse a long source on the main thread that is being read
    /// aside, whose read goes on at once; `then` is told on the main thread once it is done (true), or once a project
    /// has gone (false), and the build goes on from there with its progress shown. False where nothing is to wait for.
    virtual bool AwaitsSources(std::function<void(bool read)> /*then*/) { return false; }
};

/// Fails at once, and in silence, while another build runs or a close waits for the disk, when the user backs out, or
/// before the builder events are offered. Otherwise the build runs on the compile thread and this answers Background:
/// the builder events' EvBuilderFinishedEvent tells its end. Main thread only.
TCompileResult Build(const Ref<IBuilder>& builder, TBuildControl control);
/// For a plug-in's synchronous interface only, whose caller needs the outcome on return: starts a build and waits for
/// its end while the event loop goes on. The IDE's own callers go on from BuildThen instead.
TCompileResult WaitForBuild(const std::function<TCompileResult()>& start);
/// Starts a build and goes on from its end: then hears the outcome on the main thread once the build's windows have
/// taken it (the progress dialog shows its end, the host takes new builds), or at once when none started.
void BuildThen(const std::function<TCompileResult()>& start, std::function<void(TCompileResult)> then);

/// A project's builds as the IDE's own windows start them: they go on from the end instead of waiting for it.
struct IProjectBuildStarter : virtual IInterface {
    /// Builds as the plug-ins' synchronous BuildProject does, never in the background, and calls then with whether the
    /// build succeeded, as BuildThen does.
    virtual void StartBuild(const TBuildControl& control, std::function<void(bool succeeded)> then) = 0;
};

bool BuildInProgress();
/// Whether this thread is inside a builder's DoBuild.
bool IsBuildingThread();

/// The group of the message view that builds write their output to; a build empties it as it starts.
inline constexpr char sOutputTab[] = "Output";

/// "00:03:07.2"
std::string FormatElapsedTime(std::chrono::milliseconds time);

void DoneBuildHost();

}  // namespace tavrin
