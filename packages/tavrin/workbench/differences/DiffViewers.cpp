/*
 * Offers the IDE's difference and merge viewers, both those registered at run time and the
 * programs configured in the settings. A request enters through TDifferenceServices and goes to
 * the manager for differences or for merges, where ViewerFor picks the registered or the
 * configured side. For a configured program a new viewer object is built around a copy of its
 * item; it fills a table of macros, has ViewerCommand turn that into arguments, and starts the
 * process. Content that exists only as a stream is first saved to a file, and TempFiles remembers
 * the name until DeleteTempFiles. InitDiffViewers comes before any request and DoneDiffViewers
 * after the last.
 */
#include "tavrin/workbench/differences/DiffViewers.h"

#include <filesystem>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

// Viewers built for configured programs share this one name and differ in GetDisplayName, which
// gives the item's title. GetName therefore cannot tell two programs apart.
constexpr std::string_view ExternalViewerName = "Olvanta.ExternalDefault";

// These names have to match the keys that TDefaultExternalDiffViewer::ShowDifference fills in.
// GetMacros reports this list, but the replacement works from the table built there.
const std::vector<TViewerMacro> DiffMacros = {
    {"LeftDisplay", "The display name of the left file."},
    {"RightDisplay", "The display name of the right file."},
    {"LeftFileName", "The temporary file name of the left file."},
    {"RightFileName", "The temporary file name of the right file."},
    {"FileName", "The name of the file being differenced."},
};
// Tied in the same way to the keys in TDefaultExternalMergeViewer::ShowMerge, where OutputFileName
// takes the value of the fileName argument.
const std::vector<TViewerMacro> MergeMacros = {
    {"BaseFileName", "The base file name for the merge."},
    {"TheirFileName", "The file name that has the changes you wish to merge."},
    {"MyFileName", "The file name of the file that contains your changes."},
    {"OutputFileName", "The name of the file where changes will be stored"},
    {"BaseDisplay", "The display name for the base file."},
    {"TheirDisplay", "The display name for their file."},
    {"MyDisplay", "The display name for my file."},
};

/// The files that this process saved for external viewers.
TStrings& TempFiles() {
    // A function-local static is made on first use, so the list exists whenever the first file is
    // saved.
    static TStrings files;
    return files;
}

// Answers the name of the file written from the stream and records it for deletion. An absent
// stream gives an empty name, and so an empty value for its macro.
std::string SaveSide(const Ref<TStream>& stream) {
    if (!stream)
        return {};
    std::string fileName = Service<IOTAServices>()->SaveStream(*stream);
    // Recorded only once SaveStream has returned, so a save that throws leaves no entry behind.
    TempFiles().push_back(fileName);
    return fileName;
}

/// Runs one configured program for a request; never owned by the manager, it refers to the manager's item.
class TBaseDefaultExternalViewer : public virtual IOTABaseCustomDifferenceViewer {
public:
    explicit TBaseDefaultExternalViewer(TExternalItem item) : FExternalItem(std::move(item)) {}
    std::string GetName() override { return std::string(ExternalViewerName); }
    std::string GetDisplayName() override { return FExternalItem.Title; }

protected:
    // Expands the item into a command, checks the folder, then starts the program. A missing
    // folder or a failed start is shown to the user in a dialog; the caller learns nothing of it.
    void RunViewer(const TNameValueHash& macros, bool wait) const {
        const TViewerCommand command = ViewerCommand(FExternalItem, macros);
        // An empty directory skips the check. Testing the folder ahead of the start lets the
        // message name it, which the message for a failed start does not do.
        if (!command.Directory.empty() && !DirectoryExists(command.Directory)) {
            MessageDlg(Format("Working directory (%s) does not exist.", command.Directory), TMsgDlgType::Error);
            return;
        }
        TProcessOptions options{.Arguments = command.Arguments, .Directory = command.Directory};
        // The arguments are copied into the closure because the background callback may run after
        // this method has returned and its local command is gone. The first argument is the
        // program, so the message shows the whole command.
        auto failed = [arguments = command.Arguments](int errorCode) {
            MessageDlg(Format("Unable to execute '%s' (Error %d)", Join(arguments, " "), errorCode),
                       TMsgDlgType::Error);
        };
        // A merge that is waited for ends with the IDE; the IDE goes on serving the user while it runs.
        if (wait)
            return RunProcessInBackground(nullptr, std::move(options),
                                          [failed](const TProcessResult* result, int error) {
                                              // Only an absent result counts as a failure. A
                                              // program that ran and ended with a non-zero exit
                                              // code brings up no message.
                                              if (!result)
                                                  failed(error);
                                          });
        // Without waiting, a failed start arrives as an exception and not through a callback. It
        // is turned into the same message here, so the code that asked for the viewer does not
        // have to handle it.
        try {
            StartDetached(options);
        } catch (const EOSError& error) {
            failed(error.ErrorCode());
        }
    }

private:
    // A copy taken when the viewer is built. Editing or removing the item in the manager later
    // does not change a viewer that was already handed out.
    TExternalItem FExternalItem;
};

class TDefaultExternalDiffViewer : public TBaseDefaultExternalViewer, public IOTACustomDifferenceViewer {
public:
    using TBaseDefaultExternalViewer::TBaseDefaultExternalViewer;
    // Defined again here so that a call through either base class gets the same answer.
    std::string GetName() override { return TBaseDefaultExternalViewer::GetName(); }
    std::string GetDisplayName() override { return TBaseDefaultExternalViewer::GetDisplayName(); }

    // Starts the program without waiting for it, so files saved for the two sides must stay on
    // disk after this returns. They are removed by DeleteTempFiles and not here.
    void ShowDifference(const Ref<TStream>& left, const Ref<TStream>& right, const std::string& leftDisplayName,
                        const std::string& rightDisplayName, const std::string& leftFileName,
                        const std::string& rightFileName, TOTADiffFlag leftFlag, TOTADiffFlag rightFlag) override {
        TNameValueHash macros{{"LeftDisplay", leftDisplayName}, {"RightDisplay", rightDisplayName}};
        std::string fileName;
        // A flag of Stream, or of a value ordered after it, means that the side's content is taken
        // from its stream; a lower value means that the named file is used as it is. The
        // comparison depends on the order of the enumerators.
        const bool leftIsStream = leftFlag >= TOTADiffFlag::Stream, rightIsStream = rightFlag >= TOTADiffFlag::Stream;
        macros["LeftFileName"] = leftIsStream ? SaveSide(left) : leftFileName;
        macros["RightFileName"] = rightIsStream ? SaveSide(right) : rightFileName;
        // Prefers the name of the right side's file, then the left's, and is empty when both sides
        // are streams. With a left stream and the right file /src/a.cpp it gives /src/a.cpp, not
        // the name of the file saved for the left.
        macros["FileName"] = !rightIsStream ? rightFileName : !leftIsStream ? leftFileName : "";
        RunViewer(macros, false);
    }
};

class TDefaultExternalMergeViewer : public TBaseDefaultExternalViewer, public IOTACustomMergeViewer {
public:
    using TBaseDefaultExternalViewer::TBaseDefaultExternalViewer;
    std::string GetName() override { return TBaseDefaultExternalViewer::GetName(); }
    std::string GetDisplayName() override { return TBaseDefaultExternalViewer::GetDisplayName(); }

    // The three streams are ignored: the program is given file names only, so the caller has to
    // pass names of files that the program can open.
    void ShowMerge(const Ref<TStream>&, const Ref<TStream>&, const Ref<TStream>&, const std::string& baseDisplayName,
                   const std::string& theirDisplayName, const std::string& myDisplayName, const std::string& fileName,
                   const std::string& baseFileName, const std::string& theirFileName, const std::string& myFileName,
                   bool wait) override {
        RunViewer({{"BaseFileName", baseFileName},
                   {"TheirFileName", theirFileName},
                   {"MyFileName", myFileName},
                   {"OutputFileName", fileName},
                   {"BaseDisplay", baseDisplayName},
                   {"TheirDisplay", theirDisplayName},
                   {"MyDisplay", myDisplayName}},
                  wait);
    }
};

// Differences and merges keep their programs in separate sections. For a Diff item named mydiff,
// BaseKey becomes DifferenceViewer\ExternalViewers\mydiff.
std::string ExternalSection(TViewType type) {
    return type == TViewType::Diff ? "DifferenceViewer\\ExternalViewers" : "MergeViewer\\ExternalViewers";
}

}  // namespace

// BaseKey is built from the member Name and not from the parameter, which has been moved from by
// then. This works because Name is declared before BaseKey, and members are initialised in the
// order of their declaration.
TExternalItem::TExternalItem(std::string name, TViewType type)
    : Name(std::move(name)), BaseKey(ExternalSection(type) + "\\" + Name) {}

// Makes a complete item in memory only; it reaches the settings when SaveItems writes the list
// that it was added to.
TExternalItem::TExternalItem(std::string name, std::string title, std::string programName, std::string workingDir,
                             std::string commandLine, TViewType type)
    : CommandLine(std::move(commandLine)),
      ProgramName(std::move(programName)),
      Title(std::move(title)),
      WorkingDir(std::move(workingDir)),
      Name(std::move(name)),
      BaseKey(ExternalSection(type) + "\\" + Name) {}

// Relies on BaseKey, so the item has to come from a constructor that takes a name and a type. Name
// itself is not read, since it is already part of the key.
void TExternalItem::Read(const TCustomIniFile& settings) {
    CommandLine = settings.ReadString(BaseKey, "CommandLine");
    ProgramName = settings.ReadString(BaseKey, "Program");
    Title = settings.ReadString(BaseKey, "Title");
    WorkingDir = settings.ReadString(BaseKey, "WorkingDir");
}

// Uses the same keys as Read, with ProgramName stored as Program. A key renamed in one of the two
// methods alone would lose the saved value.
void TExternalItem::Write(TCustomIniFile& settings) const {
    settings.WriteString(BaseKey, "CommandLine", CommandLine);
    settings.WriteString(BaseKey, "Program", ProgramName);
    settings.WriteString(BaseKey, "Title", Title);
    settings.WriteString(BaseKey, "WorkingDir", WorkingDir);
}

// The pointer leads into the vector and holds only until the list changes: adding may move the
// items, and removing shifts those that follow.
TExternalItem* TExternalList::Find(std::string_view name) {
    for (TExternalItem& item : FItems)
        if (SameText(item.Name, name))
            return &item;
    return nullptr;
}

// A replacement keeps its place in the order and a new item goes to the end. With a and b in the
// list, adding A replaces the first item and the count stays at two.
void TExternalList::Add(TExternalItem item) {
    if (TExternalItem* existing = Find(item.Name))
        *existing = std::move(item);
    else
        FItems.push_back(std::move(item));
}

// A name that is not in the list changes nothing.
void TExternalList::Remove(std::string_view name) {
    std::erase_if(FItems, [name](const TExternalItem& item) { return SameText(item.Name, name); });
}

// The folder, the program and each argument are expanded separately with the same table.
// Arguments[0] is the program, and the rest follow in the order of the command line.
TViewerCommand ViewerCommand(const TExternalItem& item, const TNameValueHash& macros) {
    TViewerCommand command;
    command.Directory = ExpandRootMacro(item.WorkingDir, &macros);
    // Drops trailing slashes, so /work// becomes /work. The test on the size keeps the root / from
    // shrinking to an empty string, which RunViewer would take as no folder at all.
    while (command.Directory.size() > 1 && command.Directory.back() == '/')
        command.Directory.pop_back();
    const std::string programName = ExpandRootMacro(item.ProgramName, &macros);
    const std::string found = FindProgram(programName);
    // When the search finds nothing the configured name is kept, so that the failed start can be
    // reported with the name that the user typed.
    command.Arguments.push_back(found.empty() ? programName : found);
    for (const std::string& argument : SplitCommandLine(item.CommandLine))
        command.Arguments.push_back(ExpandRootMacro(argument, &macros));
    return command;
}

// The settings are held by reference and have to outlive the manager. The type is set before
// ReadRegValues runs, because it decides which sections and keys are read.
TBaseDifferenceManager::TBaseDifferenceManager(TViewType type, TRegistryIniFile& settings)
    : FType(type), FSettings(settings) {
    ReadRegValues();
}

// Tells the viewers that are still registered, and that also offer IOTANotifier, that the manager
// is going away.
TBaseDifferenceManager::~TBaseDifferenceManager() {
    for (auto viewer : FDiffViewers)
        if (auto notifier = Supports<IOTANotifier>(viewer))
            Guarded([&] { notifier->Destroyed(); });
}

const std::vector<TViewerMacro>& TBaseDifferenceManager::GetMacros() const {
    return FType == TViewType::Diff ? DiffMacros : MergeMacros;
}

// This section holds the defaults and the preference; the programs lie one level lower, under
// ExternalSection.
std::string_view TBaseDifferenceManager::Section() const {
    return FType == TViewType::Diff ? "DifferenceViewer" : "MergeViewer";
}

// Replaces the list in memory with what the settings hold, so unsaved changes to the programs are
// lost. Registered viewers and the backup copy are left alone.
void TBaseDifferenceManager::ReadRegValues() {
    FExternalList.Clear();
    const TStrings names = FSettings.ReadSubSections(ExternalSection(FType));
    for (const std::string& name : names) {
        TExternalItem item(name, FType);
        item.Read(FSettings);
        // Because Add replaces by name, subsections whose names differ only in case end up as one
        // item, with the values of the one read last.
        FExternalList.Add(std::move(item));
    }
    const bool diff = FType == TViewType::Diff;
    // Without a saved value, differences fall back to DefaultViewerName. A merge manager starts
    // with no default, which RegisterCustomMerge then fills in.
    DefaultInternal = FSettings.ReadString(Section(), diff ? "DefaultDiffViewer" : "DefaultMergeViewer",
                                           diff ? DefaultViewerName : "");
    // With no saved choice, the first program listed in the settings becomes the default.
    DefaultExternal = FSettings.ReadString(Section(), diff ? "DefaultExternalDiffViewer" : "DefaultExternalMergeViewer",
                                           names.empty() ? "" : names.front());
    // Stored as a boolean in which true stands for Internal; an absent value gives Internal too.
    Preferred = FSettings.ReadBool(Section(), "PreferredViewer", true) ? TPreferredViewer::Internal
                                                                       : TPreferredViewer::External;
}

// The erase has to come before the loop, which writes below the same section. The loop only writes
// the programs still in the list and does nothing about those deleted from it.
void TBaseDifferenceManager::SaveItems() {
    FSettings.EraseSection(ExternalSection(FType));
    for (const TExternalItem& item : FExternalList.Items())
        item.Write(FSettings);
    const bool diff = FType == TViewType::Diff;
    FSettings.WriteString(Section(), diff ? "DefaultDiffViewer" : "DefaultMergeViewer", DefaultInternal);
    FSettings.WriteString(Section(), diff ? "DefaultExternalDiffViewer" : "DefaultExternalMergeViewer",
                          DefaultExternal);
    // Has to stay the inverse of the test in ReadRegValues, with true for Internal.
    FSettings.WriteBool(Section(), "PreferredViewer", Preferred == TPreferredViewer::Internal);
    FSettings.UpdateFileAside();
}

// Answers the index to pass to Unregister later, or -1 for an absent viewer, which is not added.
int TBaseDifferenceManager::Register(Ref<IOTABaseCustomDifferenceViewer> viewer) {
    return viewer ? FDiffViewers.Add(std::move(viewer)) : -1;
}

// Searches the registered viewers only, ignoring case, and the first match wins. Configured
// programs are looked up in FExternalList instead.
Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::GetViewerByName(std::string_view name) const {
    for (auto viewer : FDiffViewers)
        if (SameText(viewer->GetName(), name))
            return viewer;
    return nullptr;
}

// Compares the name shown to the user, whereas DefaultInternal is matched against GetName.
Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::GetViewerByDisplayName(std::string_view name) const {
    for (auto viewer : FDiffViewers)
        if (SameText(viewer->GetDisplayName(), name))
            return viewer;
    return nullptr;
}

// Tries the chosen viewer, then the one that comes with the IDE, then the one at index 0. A chosen
// viewer that is not registered is passed over without changing DefaultInternal, so the choice
// applies again once it registers.
Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::GetDefaultInternalDiffViewerIntf() const {
    if (auto viewer = GetViewerByName(DefaultInternal))
        return viewer;
    if (auto viewer = GetViewerByName(DefaultViewerName))
        return viewer;
    return FDiffViewers.At(0);
}

// The type decides the class, and with it the interface that ShowDifference or ShowMerge asks for
// later. A new object is made on each call.
Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::CreateDefaultExternalViewer(TExternalItem& item) {
    if (FType == TViewType::Diff)
        return New<TDefaultExternalDiffViewer>(item);
    return New<TDefaultExternalMergeViewer>(item);
}

// Answers null when DefaultExternal names no program in the list, for example after that program
// was deleted. It does not fall back to another program or to a registered viewer.
Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::GetDefaultExternalDiffViewerIntf() {
    TExternalItem* item = FExternalList.Find(DefaultExternal);
    return item ? CreateDefaultExternalViewer(*item) : nullptr;
}

// Gives the same answer as ViewerFor does for a request of type Preferred.
Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::GetDefaultDiffViewer() {
    return Preferred == TPreferredViewer::External ? GetDefaultExternalDiffViewerIntf()
                                                   : GetDefaultInternalDiffViewerIntf();
}

// The index is a position in the list of programs. With three programs, 0 to 2 are valid, while -1
// and 3 give null.
Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::GetExternalDiffViewers(int index) {
    if (index < 0 || index >= GetExternalCount())
        return nullptr;
    TExternalItem item = FExternalList.Items()[index];
    return CreateDefaultExternalViewer(item);
}

// On success item points at the manager's own entry, so a change made through it takes effect in
// the list at once. The pointer must not be kept across calls that add, delete, reread or revert
// programs. When there is no such name it is set to null.
bool TBaseDifferenceManager::GetExternalByName(std::string_view name, TExternalItem*& item) {
    item = FExternalList.Find(name);
    return item != nullptr;
}

Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::GetExternalViewerByDisplayName(std::string_view name) {
    TExternalItem* item = FExternalList.Find(name);
    return item ? CreateDefaultExternalViewer(*item) : nullptr;
}

// Appends to names without clearing what is already there.
void TBaseDifferenceManager::GetExternalList(TStrings& names) const {
    for (const TExternalItem& item : FExternalList.Items())
        names.push_back(item.Name);
}

// Copies the list of programs only; DefaultInternal, DefaultExternal and Preferred are not part of
// the backup. A second call replaces the earlier copy.
void TBaseDifferenceManager::BackUpItems() {
    FBackupList = std::make_unique<TExternalList>(FExternalList);
}

// Uses up the backup, so a second call, or one with no BackUpItems before it, changes nothing.
void TBaseDifferenceManager::RevertItems() {
    if (FBackupList)
        FExternalList = std::move(*std::exchange(FBackupList, nullptr));
}

// External goes to the default program, Preferred follows the user's preference, and any other
// type goes to a registered viewer.
Ref<IOTABaseCustomDifferenceViewer> TBaseDifferenceManager::ViewerFor(TOTADifferenceType type) {
    const bool external = type == TOTADifferenceType::External ||
                          (type == TOTADifferenceType::Preferred && Preferred == TPreferredViewer::External);
    return external ? GetDefaultExternalDiffViewerIntf() : GetDefaultInternalDiffViewerIntf();
}

// Nothing is shown when ViewerFor finds no viewer or the viewer lacks the difference interface,
// and the caller is not told.
void TDifferenceManager::ShowDifference(const Ref<TStream>& left, const Ref<TStream>& right,
                                        const std::string& leftDisplayName, const std::string& rightDisplayName,
                                        const std::string& leftFileName, const std::string& rightFileName,
                                        TOTADiffFlag leftFlag, TOTADiffFlag rightFlag, TOTADifferenceType type) {
    if (auto viewer = Supports<IOTACustomDifferenceViewer>(ViewerFor(type)))
        viewer->ShowDifference(left, right, leftDisplayName, rightDisplayName, leftFileName, rightFileName, leftFlag,
                               rightFlag);
}

// Register gets its own reference, so viewer can still be asked for its name afterwards. The test
// on the index also covers an absent viewer, for which Register answers -1.
int TMergeManager::RegisterCustomMerge(Ref<IOTACustomMergeViewer> viewer) {
    const int index = Register(viewer);
    if (index >= 0 && DefaultInternal.empty())
        DefaultInternal = viewer->GetName();
    return index;
}

// Takes the same route as a difference, and passes wait on to the viewer. For a configured program
// it decides between a background run with a callback and a detached start.
void TMergeManager::ShowMerge(const Ref<TStream>& base, const Ref<TStream>& theirs, const Ref<TStream>& mine,
                              const std::string& baseDisplayName, const std::string& theirDisplayName,
                              const std::string& myDisplayName, const std::string& fileName,
                              const std::string& baseFileName, const std::string& theirFileName,
                              const std::string& myFileName, TOTADifferenceType type, bool wait) {
    if (auto viewer = Supports<IOTACustomMergeViewer>(ViewerFor(type)))
        viewer->ShowMerge(base, theirs, mine, baseDisplayName, theirDisplayName, myDisplayName, fileName, baseFileName,
                          theirFileName, myFileName, wait);
}

void DeleteTempFiles() {
    // The list is emptied before the loop, so a second call finds nothing to do. Passing an error
    // code to remove keeps one file that cannot be deleted from stopping the rest.
    for (const std::string& fileName : std::exchange(TempFiles(), {})) {
        std::error_code ignored;
        std::filesystem::remove(fileName, ignored);
    }
}

namespace {

// The managers hand out viewers by their common base class; this asks for the more specific
// interface that the plug-in services return.
template <typename V>
Ref<V> As(Ref<IOTABaseCustomDifferenceViewer> viewer) {
    return Supports<V>(viewer);
}

/// The managers, which it owns, as plug-ins and the IDE's own pages see them.
class TDifferenceServices : public IOTACustomDifferenceManager,
                            public IOTACustomMergeManager,
                            public IDifferenceViewers {
public:
    TDifferenceManager& Differences() override { return FDifferences; }
    TMergeManager& Merges() override { return FMerges; }

    Ref<IOTACustomDifferenceViewer> GetDefaultDifferenceViewer() override {
        return As<IOTACustomDifferenceViewer>(FDifferences.GetDefaultDiffViewer());
    }
    Ref<IOTACustomDifferenceViewer> GetDefaultExternalDifferenceViewer() override {
        return As<IOTACustomDifferenceViewer>(FDifferences.GetDefaultExternalDiffViewerIntf());
    }
    Ref<IOTACustomDifferenceViewer> GetDefaultInternalDifferenceViewer() override {
        return As<IOTACustomDifferenceViewer>(FDifferences.GetDefaultInternalDiffViewerIntf());
    }
    int GetExternalCount() override { return FDifferences.GetExternalCount(); }
    Ref<IOTACustomDifferenceViewer> GetExternalDifferenceViewer(int index) override {
        return As<IOTACustomDifferenceViewer>(FDifferences.GetExternalDiffViewers(index));
    }
    int GetInternalCount() override { return FDifferences.GetCount(); }
    Ref<IOTACustomDifferenceViewer> GetInternalDifferenceViewer(int index) override {
        return As<IOTACustomDifferenceViewer>(FDifferences.GetDiffViewers(index));
    }
    int RegisterCustomDifferenceViewer(Ref<IOTACustomDifferenceViewer> viewer) override {
        return FDifferences.RegisterCustomDifferenceViewer(std::move(viewer));
    }
    void ShowDifference(const Ref<TStream>& left, const Ref<TStream>& right, const std::string& leftDisplayName,
                        const std::string& rightDisplayName, const std::string& leftFileName,
                        const std::string& rightFileName, TOTADiffFlag leftFlag, TOTADiffFlag rightFlag,
                        TOTADifferenceType type) override {
        FDifferences.ShowDifference(left, right, leftDisplayName, rightDisplayName, leftFileName, rightFileName,
                                    leftFlag, rightFlag, type);
    }
    void UnRegisterCustomDifferenceViewer(int index) override { FDifferences.UnRegisterCustomDifferenceViewer(index); }

    // The manager's method names speak of differences, but the base class serves both kinds, and
    // on FMerges the same calls answer merge viewers.
    Ref<IOTACustomMergeViewer> GetDefaultMergeViewer() override {
        return As<IOTACustomMergeViewer>(FMerges.GetDefaultDiffViewer());
    }
    Ref<IOTACustomMergeViewer> GetDefaultExternalMergeViewer() override {
        return As<IOTACustomMergeViewer>(FMerges.GetDefaultExternalDiffViewerIntf());
    }
    Ref<IOTACustomMergeViewer> GetDefaultInternalMergeViewer() override {
        return As<IOTACustomMergeViewer>(FMerges.GetDefaultInternalDiffViewerIntf());
    }
    Ref<IOTACustomMergeViewer> GetExternalMergeViewer(int index) override {
        return As<IOTACustomMergeViewer>(FMerges.GetExternalDiffViewers(index));
    }
    Ref<IOTACustomMergeViewer> GetInternalMergeViewer(int index) override {
        return As<IOTACustomMergeViewer>(FMerges.GetDiffViewers(index));
    }
    int RegisterCustomMergeViewer(Ref<IOTACustomMergeViewer> viewer) override {
        return FMerges.RegisterCustomMerge(std::move(viewer));
    }
    void ShowMerge(const Ref<TStream>& base, const Ref<TStream>& theirs, const Ref<TStream>& mine,
                   const std::string& baseDisplayName, const std::string& theirDisplayName,
                   const std::string& myDisplayName, const std::string& fileName, const std::string& baseFileName,
                   const std::string& theirFileName, const std::string& myFileName, TOTADifferenceType type,
                   bool wait) override {
        FMerges.ShowMerge(base, theirs, mine, baseDisplayName, theirDisplayName, myDisplayName, fileName, baseFileName,
                          theirFileName, myFileName, type, wait);
    }
    void UnRegisterCustomMergeViewer(int index) override { FMerges.UnRegisterCustomMerge(index); }

private:
    // Each manager reads its settings while it is constructed, so AppIniFile() has to be usable by
    // the time this object is made.
    TDifferenceManager FDifferences{AppIniFile()};
    TMergeManager FMerges{AppIniFile()};
};

TOTAExtensionSlot ExtensionSlot;

}  // namespace

// Creating the object also loads the configured programs and the defaults, through the
// constructors of the two managers.
void InitDiffViewers() {
    ExtensionSlot.Add(New<TDifferenceServices>());
}

// The services are withdrawn before the files are deleted, so that no request arriving through
// them saves another file after the clean-up.
void DoneDiffViewers() {
    ExtensionSlot.Remove();
    DeleteTempFiles();
}

}  // namespace tavrin
