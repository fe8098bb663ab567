#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Threads.h"

namespace sarvik {

/// The names by the compiler's upper case: "SYSUTILS.INTTOSTR" and "INTTOSTR" give "IntToStr", "SYSUTILS" and
/// "SYSUTILS.SYSUTILS" give "SysUtils".
using TDeclaredSpellings = std::unordered_map<std::string, std::string>;

/// Where a tree keeps its Pascal files: the compiler's sources in "rtl" and "packages", a class library's in its own
/// folder and below.
enum class TSourceLayout { CompilerSources, ClassLibrary };

/// How the interfaces of the run-time library and the packages in a source tree spell the units, routines and types
/// that they declare: each name qualified by its unit and alone, the first declaration winning, the files for this
/// system before those for others. What a unit's interface includes is the unit's; every other include file counts
/// too, its names alone. Types, constants, routines and methods, fields, variables, properties and the values of
/// enumerations are declared names; parameters are not. A class library's units also tell the routines of their
/// implementations, which calls pass through. Stops early, with what it has, when stop answers true.
TDeclaredSpellings ReadDeclaredSpellings(const std::string& sourceTree, const std::function<bool()>& stop = nullptr,
                                         TSourceLayout layout = TSourceLayout::CompilerSources);

/// The spellings of one source tree, read on a thread of their own and kept in the cache folder for as long as the
/// tree's folder and time stay the same.
class TDeclaredNames {
public:
    /// findTree names the tree, or nothing; it is asked on the reading thread, which calls whenRead at its end.
    TDeclaredNames(std::function<std::string()> findTree, std::string cacheFolder,
                   std::function<void()> whenRead = nullptr, TSourceLayout layout = TSourceLayout::CompilerSources);
    ~TDeclaredNames();
    /// Empty for a name that the tree does not declare, and until the tree has been read; never waits. Asked before
    /// the tree has been read, it hastens the reading: whoever asked shows the compiler's upper case until then.
    std::string Spelling(std::string_view upper) const;
    /// Somebody waits for the names: the reader, which otherwise takes only what the processors leave, goes on at
    /// the usual priority until it is done.
    void Hasten() const;
    /// Once true, the calls that waited for the tree have been posted.
    bool Ready() const;
    /// Until the tree has been read: the call is posted to the main thread once it has been, with the receiver, and
    /// the answer is true. Once it has been, nothing is kept and the answer is false.
    bool PostWhenReady(const TObject* receiver, std::function<void()> call);

private:
    void Read(const TWorkerThread& thread);
    /// Marks the spellings ready and posts the calls that waited for them.
    void BecomeReady();

    std::function<std::string()> FFindTree;
    std::function<void()> FWhenRead;
    std::string FCacheFolder;
    TSourceLayout FLayout;
    TDeclaredSpellings FSpellings;
    std::atomic<bool> FReady = false;
    /// Guards FReady's change and the posting of the calls that wait for it.
    mutable std::mutex FWaitingLock;
    std::vector<std::function<void()>> FWaiting;
    /// The reading thread's id while it reads, 0 before and after.
    std::atomic<pid_t> FReaderId = 0;
    /// Set once somebody waits for the names.
    mutable std::atomic<bool> FWanted = false;
    std::unique_ptr<TWorkerThread> FReader;
};

/// The compiler's installed source tree; empty when there is none.
std::string InstalledSourceTree();
/// The class library's sources, installed beside its compiled units.
std::string ClassLibrarySourceTree();
/// Where the spellings of the installed trees are kept, in the user's cache folder.
std::string DeclaredNamesCacheFolder();

/// The spellings of the compiler's installed source tree, shared by every program that is debugged; null when there
/// is none. Its reading starts on the first call.
std::shared_ptr<TDeclaredNames> InstalledDeclaredNames();
/// The spellings of the class library's units, from the sources installed beside their compiled units; null when
/// there are none. Its reading starts on the first call.
std::shared_ptr<TDeclaredNames> ClassLibraryDeclaredNames();

}  // namespace sarvik
