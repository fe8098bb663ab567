#pragma once

#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "base/Text.h"
#include "plugin-api/Notifier.h"

inline namespace dravel {

enum class TOTAHistoryStyle { Buffer, File, LocalFile };

/// The versions of one file that a provider knows.
struct IOTAFileHistory : virtual IInterface {
    virtual int GetCount() = 0;
    virtual std::string GetIdent(int index) = 0;
    virtual TOTAHistoryStyle GetEntryKind(int index) = 0;
    virtual std::string GetAuthor(int index) = 0;
    virtual std::string GetComment(int index) = 0;
    virtual TTimeStamp GetDate(int index) = 0;
    virtual TStrings GetLabels(int index) = 0;
    virtual std::string GetContent(int index) = 0;
};

struct IOTAFileHistoryProvider : virtual IInterface {
    virtual std::string GetIdent() = 0;
    virtual std::string GetName() = 0;
    /// Empty for a file that it does not know.
    virtual Ref<IOTAFileHistory> GetFileHistory(std::string_view fileName) = 0;
};

/// A provider that can mark the present versions of files, and go back to them.
struct ILocalFileLabelProvider : virtual IInterface {
    virtual void AddTemporaryLabel(std::string_view labelName, const TStrings& files) = 0;
    virtual void RevertTemporaryLabel(std::string_view labelName) = 0;
};

struct IOTAFileHistoryNotifier : virtual IOTANotifier {
    virtual void ProvidersUpdated() {}
};

/// The providers behind the history view.
struct IOTAFileHistoryManager : virtual IInterface {
    virtual int RegisterHistoryProvider(Ref<IOTAFileHistoryProvider> provider) = 0;
    virtual void UnregisterHistoryProvider(int index) = 0;
    /// Counts the places of unregistered providers too; they read as empty.
    virtual int GetCount() = 0;
    virtual Ref<IOTAFileHistoryProvider> GetFileHistoryProvider(int index) = 0;

    /// Both go to the first provider that keeps labels.
    virtual void AddTemporaryLabel(std::string_view labelName, const TStrings& files) = 0;
    virtual void RevertTemporaryLabel(std::string_view labelName) = 0;

    virtual int AddNotifier(Ref<IOTAFileHistoryNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    /// Tells the notifiers that there may be new versions. Saving a document does so too.
    virtual void UpdateProviders() = 0;
};

}  // namespace dravel
