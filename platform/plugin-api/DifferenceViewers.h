#pragma once

#include <string>

#include "base/Interfaces.h"
#include "base/Streams.h"

inline namespace dravel {

/// What a side of a difference is. From Stream on, the side's text is in its stream, not in a file.
enum class TOTADiffFlag { File, Backup, Stream, Buffer };
/// Which viewer a request asks for.
enum class TOTADifferenceType { Internal, External, Preferred };

struct IOTABaseCustomDifferenceViewer : virtual IInterface {
    virtual std::string GetName() = 0;
    virtual std::string GetDisplayName() = 0;
};

struct IOTACustomDifferenceViewer : virtual IOTABaseCustomDifferenceViewer {
    virtual void ShowDifference(const Ref<TStream>& left, const Ref<TStream>& right, const std::string& leftDisplayName,
                                const std::string& rightDisplayName, const std::string& leftFileName,
                                const std::string& rightFileName, TOTADiffFlag leftFlag, TOTADiffFlag rightFlag) = 0;
};

/// Mine and theirs are merged over the base into the file named FileName; with `wait` the call returns when the
/// viewer is done.
struct IOTACustomMergeViewer : virtual IOTABaseCustomDifferenceViewer {
    virtual void ShowMerge(const Ref<TStream>& base, const Ref<TStream>& theirs, const Ref<TStream>& mine,
                           const std::string& baseDisplayName, const std::string& theirDisplayName,
                           const std::string& myDisplayName, const std::string& fileName,
                           const std::string& baseFileName, const std::string& theirFileName,
                           const std::string& myFileName, bool wait) = 0;
};

/// The viewers of differences that packages registered, and the programs that the user configured.
struct IOTACustomDifferenceManager : virtual IInterface {
    virtual Ref<IOTACustomDifferenceViewer> GetDefaultDifferenceViewer() = 0;
    virtual Ref<IOTACustomDifferenceViewer> GetDefaultExternalDifferenceViewer() = 0;
    virtual Ref<IOTACustomDifferenceViewer> GetDefaultInternalDifferenceViewer() = 0;
    virtual int GetExternalCount() = 0;
    virtual Ref<IOTACustomDifferenceViewer> GetExternalDifferenceViewer(int index) = 0;
    /// Counts the places of unregistered viewers too; they read as empty.
    virtual int GetInternalCount() = 0;
    virtual Ref<IOTACustomDifferenceViewer> GetInternalDifferenceViewer(int index) = 0;
    /// -1 for none.
    virtual int RegisterCustomDifferenceViewer(Ref<IOTACustomDifferenceViewer> viewer) = 0;
    virtual void ShowDifference(const Ref<TStream>& left, const Ref<TStream>& right, const std::string& leftDisplayName,
                                const std::string& rightDisplayName, const std::string& leftFileName,
                                const std::string& rightFileName, TOTADiffFlag leftFlag, TOTADiffFlag rightFlag,
                                TOTADifferenceType type) = 0;
    virtual void UnRegisterCustomDifferenceViewer(int index) = 0;
};

struct IOTACustomMergeManager : virtual IInterface {
    virtual Ref<IOTACustomMergeViewer> GetDefaultMergeViewer() = 0;
    virtual Ref<IOTACustomMergeViewer> GetDefaultExternalMergeViewer() = 0;
    virtual Ref<IOTACustomMergeViewer> GetDefaultInternalMergeViewer() = 0;
    virtual int GetExternalCount() = 0;
    virtual Ref<IOTACustomMergeViewer> GetExternalMergeViewer(int index) = 0;
    virtual int GetInternalCount() = 0;
    virtual Ref<IOTACustomMergeViewer> GetInternalMergeViewer(int index) = 0;
    virtual int RegisterCustomMergeViewer(Ref<IOTACustomMergeViewer> viewer) = 0;
    virtual void ShowMerge(const Ref<TStream>& base, const Ref<TStream>& theirs, const Ref<TStream>& mine,
                           const std::string& baseDisplayName, const std::string& theirDisplayName,
                           const std::string& myDisplayName, const std::string& fileName,
                           const std::string& baseFileName, const std::string& theirFileName,
                           const std::string& myFileName, TOTADifferenceType type, bool wait) = 0;
    virtual void UnRegisterCustomMergeViewer(int index) = 0;
};

}  // namespace dravel
