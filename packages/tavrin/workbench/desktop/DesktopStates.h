#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "base/DateTime.h"
#include "base/Event.h"
#include "base/IniFile.h"

namespace tavrin {

inline constexpr char DefaultLayoutName[] = "Default Layout", DebugLayoutName[] = "Debug Layout";
/// What lists show for no layout. No layout has this name.
inline constexpr char NoLayoutName[] = "<None>";

/// A named arrangement of the windows, without documents: a ".dst" file in the user's folder.
class TDesktopState : public virtual TObject {
public:
    explicit TDesktopState(std::string_view name) : FName(name) {}

    /// Also its name in the settings.
    const std::string& DisplayName() const { return FName; }
    /// Moves the file too. Throws for an invalid name, and for one that another layout's file has.
    void SetDisplayName(std::string_view name);
    std::string FileName() const;

    /// Does nothing if the file is missing. The file is read again only once it has changed: the debug layout is
    /// loaded each time a debugged program starts.
    void Load() const;
    /// The file is written aside, and read back from what is on its way meanwhile. A failure that the file or its
    /// folder tells throws; one aside is shown. Either leaves the file as it was.
    void Save() const;
    /// What the file holds, or none if it is missing; kept while the file keeps its time and size. While a save of
    /// this layout is on its way, what that save writes, without asking the disk.
    std::shared_ptr<const TMemIniFile> Layout() const;

private:
    /// The file as it was last read, with its time and size then.
    struct TRead {
        std::shared_ptr<const TMemIniFile> Layout;
        TTimeStamp Modified = NoTime;
        int64_t Size = -1;
    };

    /// Keeps FRead as what was written until the thread that writes aside has done the writes handed to it so far.
    void KeepUntilWritten() const;

    std::string FName;
    mutable TRead FRead;
    /// The writes of this layout's file on their way; shared with the thread that writes aside, which counts them down.
    std::shared_ptr<std::atomic<int>> FWritesOnTheirWay = std::make_shared<std::atomic<int>>(0);
};

/// Throws for a name that is reserved, or that would not be a file's of the layouts' folder.
void CheckDesktopName(std::string_view name);

/// The user's layouts, the selected one, and the switch to the debug layout and back.
class TDesktopStates : public virtual TObject {
public:
    /// The user gets a copy of each shipped layout that they lack.
    TDesktopStates();
    ~TDesktopStates() override;

    /// Sorted by name.
    std::vector<TDesktopState*> Items() const;
    TStrings Names() const;
    /// Ignores case. Null when there is none.
    TDesktopState* Find(std::string_view name) const;

    /// Saves the present arrangement under a new name or over an old layout, and selects that.
    void SaveAs(std::string_view name);
    void Delete(TDesktopState& state);

    TDesktopState* Selected() const { return FSelected.Get(); }
    void SetSelected(TDesktopState* state);
    /// The one that the settings name. It differs from Selected before start-up has loaded it, and while debugging.
    TDesktopState* SessionDesktop() const;
    /// Applies and selects it. Null only selects none.
    void LoadDesktop(TDesktopState* state);
    bool Loading() const { return FLoading; }

    /// The debug layout, or null.
    TDesktopState* RuntimeDesktop() const;
    void SetRuntimeDesktop(const TDesktopState* state);
    /// Switches to it, and remembers how the windows were.
    void LoadRuntimeDesktop();
    void RestoreDesktop();
    /// Only selects again what was selected before the switch.
    void RestoreDesktopWithoutReloading();

    /// For the debugger's events; the count includes the process. What goes wrong is shown, and not passed on.
    void ProcessCreated(int processCount, bool stepping);
    void ProcessTerminated(int processCount);

    TEvent<> EvSelectionChanged;

private:
    struct TBeforeDebugging;

    std::vector<std::unique_ptr<TDesktopState>> FItems;
    TWeak<TDesktopState> FSelected;
    std::unique_ptr<TBeforeDebugging> FBeforeDebugging;
    bool FLoading = false;
    bool FLoadingRuntimeDesktop = false;
};

/// Made on first use.
TDesktopStates& DesktopStates();
void DoneDesktopStates();

/// Names the two shipped layouts in the settings where none is named; or else takes those two out of them.
void SetDefaultDesktopState(bool enable);

}  // namespace tavrin
