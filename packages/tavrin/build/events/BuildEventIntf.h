#pragma once

#include "base/FlagSet.h"
#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace tessel {
struct IXMLNode;
}

/// The user's commands that run before and after a build. Main thread only, but for ExecuteEvent.
namespace tavrin {

struct IMSProjectFile;

enum class TBuildEventType { PreCompile, PostCompile, PreLink };
using TBuildEventTypes = TFlagSet<TBuildEventType>;
/// Make runs it only when the target was out of date.
enum class TBuildEventMode { Always, Make };

/// Indexed by those two.
inline constexpr const char* sBuildEventTypes[] = {"Pre-Build", "Post-Build", "Pre-Link"};
inline constexpr const char* sBuildEventModes[] = {"Always", "Target is out-of-date"};

struct TCustomBuildEvent {
    TStrings Commands;
    TBuildEventMode BuildMode = TBuildEventMode::Always;
    /// A failing command fails the build.
    bool Cancel = true;
    // Only projects that are not MSBuild files keep these two. The console has the last word.
    bool Capture = true;
    bool ShowConsole = false;

    /// The commands as one text, trimmed.
    std::string GetCommandText() const;
    void SetCommandText(std::string_view text);
    bool operator==(const TCustomBuildEvent&) const = default;
};

/// Offered by every project. The project's own events go by the name of its file.
struct IBuildEventProvider : virtual IInterface {
    /// Without commands when there is none.
    virtual TCustomBuildEvent GetBuildEvent(std::string_view fileName, TBuildEventType type) = 0;
    /// One without commands is dropped. A change marks the project modified.
    virtual void SetBuildEvent(std::string_view fileName, TBuildEventType type, TCustomBuildEvent event) = 0;
    virtual bool HasBuildEvents(std::string_view fileName) = 0;
    virtual void ClearEvents(std::string_view fileName) = 0;
    /// For a builder that does not go through the common targets, which run the events themselves. Answers whether
    /// the build may go on.
    virtual bool ExecuteEvent(std::string_view fileName, TBuildEventType type, bool targetOutOfDate) = 0;
};

/// Reading replaces all events, and writing all that was stored.
struct IBuildEventPersistance : virtual IInterface {
    virtual void Read(const IXMLNode& node) = 0;
    virtual void Write(IXMLNode& node) = 0;
    virtual void ReadMSB(const IMSProjectFile& projectFile) = 0;
    virtual void WriteMSB(IMSProjectFile& projectFile) = 0;
};

/// Offered by a project whose events the user may edit.
struct IHaveBuildEvents : virtual IInterface {
    virtual TBuildEventTypes GetAllowedBuildEvents() = 0;
};

}  // namespace tavrin
