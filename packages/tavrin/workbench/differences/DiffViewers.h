#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/NotifierList.h"
#include "base/Settings.h"
#include "plugin-api/DifferenceViewers.h"
#include "tavrin/services/files/RootMacros.h"

/// The viewers of differences and merges: those that packages register, and the programs that the user configures
/// on the options pages "Difference Viewer" and "Merge Viewer".
namespace tavrin {

enum class TViewType { Diff, Merge };
enum class TPreferredViewer { Internal, External };

/// The name of the viewer that comes with the IDE.
inline constexpr std::string_view DefaultViewerName = "Olvanta.Default";

/// One configured program. Its name is its key; its section, in the settings, is named after the name.
struct TExternalItem {
    std::string CommandLine, ProgramName, Title, WorkingDir, Name, BaseKey;

    TExternalItem() = default;
    TExternalItem(std::string name, TViewType type);
    TExternalItem(std::string name, std::string title, std::string programName, std::string workingDir,
                  std::string commandLine, TViewType type);

    void Read(const TCustomIniFile& settings);
    void Write(TCustomIniFile& settings) const;
};

/// The configured programs in the order they were added; names compare ignoring case.
class TExternalList {
public:
    TExternalItem* Find(std::string_view name);
    /// Replaces an item of the same name.
    void Add(TExternalItem item);
    void Remove(std::string_view name);
    const std::vector<TExternalItem>& Items() const { return FItems; }
    void Clear() { FItems.clear(); }

private:
    std::vector<TExternalItem> FItems;
};

/// A macro of the command lines and its description for the user.
struct TViewerMacro {
    std::string_view Name, Description;
};

/// The program, arguments and folder that a configured program runs with. The command line is split into arguments
/// first, and the macros are replaced inside each one, so that no file name can add an argument. The program is
/// looked up along PATH.
struct TViewerCommand {
    TStrings Arguments;
    std::string Directory;
};
TViewerCommand ViewerCommand(const TExternalItem& item, const TNameValueHash& macros);

class TBaseDifferenceManager {
public:
    TBaseDifferenceManager(TViewType type, TRegistryIniFile& settings);
    virtual ~TBaseDifferenceManager();

    TViewType GetViewType() const { return FType; }
    const std::vector<TViewerMacro>& GetMacros() const;

    int GetCount() const { return FDiffViewers.SlotCount(); }
    Ref<IOTABaseCustomDifferenceViewer> GetDiffViewers(int index) const { return FDiffViewers.At(index); }
    Ref<IOTABaseCustomDifferenceViewer> GetViewerByName(std::string_view name) const;
    Ref<IOTABaseCustomDifferenceViewer> GetViewerByDisplayName(std::string_view name) const;
    Ref<IOTABaseCustomDifferenceViewer> GetDefaultInternalDiffViewerIntf() const;
    Ref<IOTABaseCustomDifferenceViewer> GetDefaultExternalDiffViewerIntf();
    Ref<IOTABaseCustomDifferenceViewer> GetDefaultDiffViewer();

    int GetExternalCount() const { return static_cast<int>(FExternalList.Items().size()); }
    Ref<IOTABaseCustomDifferenceViewer> GetExternalDiffViewers(int index);
    bool GetExternalByName(std::string_view name, TExternalItem*& item);
    Ref<IOTABaseCustomDifferenceViewer> GetExternalViewerByDisplayName(std::string_view name);
    void GetExternalList(TStrings& names) const;
    void AddNewExternal(TExternalItem item) { FExternalList.Add(std::move(item)); }
    void DeleteExternal(std::string_view name) { FExternalList.Remove(name); }

    /// The copy that Cancel on an options page goes back to.
    void BackUpItems();
    void RevertItems();

    void ReadRegValues();
    void SaveItems();

    std::string DefaultInternal, DefaultExternal;
    TPreferredViewer Preferred = TPreferredViewer::Internal;

protected:
    int Register(Ref<IOTABaseCustomDifferenceViewer> viewer);
    void Unregister(int index) { FDiffViewers.Remove(index); }
    /// The viewer that a request of this type goes to, or none.
    Ref<IOTABaseCustomDifferenceViewer> ViewerFor(TOTADifferenceType type);

private:
    Ref<IOTABaseCustomDifferenceViewer> CreateDefaultExternalViewer(TExternalItem& item);
    std::string_view Section() const;

    TViewType FType;
    TRegistryIniFile& FSettings;
    TNotifierList<IOTABaseCustomDifferenceViewer> FDiffViewers;
    TExternalList FExternalList;
    std::unique_ptr<TExternalList> FBackupList;
};

class TDifferenceManager : public TBaseDifferenceManager {
public:
    explicit TDifferenceManager(TRegistryIniFile& settings) : TBaseDifferenceManager(TViewType::Diff, settings) {}

    int RegisterCustomDifferenceViewer(Ref<IOTACustomDifferenceViewer> viewer) { return Register(viewer); }
    void UnRegisterCustomDifferenceViewer(int index) { Unregister(index); }
    void ShowDifference(const Ref<TStream>& left, const Ref<TStream>& right, const std::string& leftDisplayName,
                        const std::string& rightDisplayName, const std::string& leftFileName,
                        const std::string& rightFileName, TOTADiffFlag leftFlag, TOTADiffFlag rightFlag,
                        TOTADifferenceType type);
};

class TMergeManager : public TBaseDifferenceManager {
public:
    explicit TMergeManager(TRegistryIniFile& settings) : TBaseDifferenceManager(TViewType::Merge, settings) {}

    /// The first merge viewer becomes the default when none is set.
    int RegisterCustomMerge(Ref<IOTACustomMergeViewer> viewer);
    void UnRegisterCustomMerge(int index) { Unregister(index); }
    void ShowMerge(const Ref<TStream>& base, const Ref<TStream>& theirs, const Ref<TStream>& mine,
                   const std::string& baseDisplayName, const std::string& theirDisplayName,
                   const std::string& myDisplayName, const std::string& fileName, const std::string& baseFileName,
                   const std::string& theirFileName, const std::string& myFileName, TOTADifferenceType type, bool wait);
};

/// The IDE's difference and merge viewers, offered as `Service<IDifferenceViewers>()` from start-up to shut-down with
/// the managers that it owns; their plug-in services are the same object.
struct IDifferenceViewers : virtual IInterface {
    virtual TDifferenceManager& Differences() = 0;
    virtual TMergeManager& Merges() = 0;
};

/// Deletes the files that this IDE saved for external viewers; those of other processes stay.
void DeleteTempFiles();

void InitDiffViewers();
void DoneDiffViewers();

}  // namespace tavrin
