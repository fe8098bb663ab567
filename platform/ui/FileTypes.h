#pragma once

#include <QFileIconProvider>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

inline namespace tessel {

/// What the desktop calls a kind of file, and the names of its icons in the theme, most particular first.
struct TFileKind {
    std::string Type;
    std::string IconNames[2];
};

/// The types and icons of the files that file dialogs and folder views list, by name, as the desktop's file types
/// give them. A name is looked up once for each suffix, or for each whole name that has none ("Makefile"); a file
/// whose name says nothing and that may be run is a program. Qt's own looks every file up in the desktop's database
/// as its folder is listed, on the main thread, and reads the first bytes of each whose name it cannot place. Folders,
/// the home folder and drives keep Qt's icons and types. A suffix that the desktop does not know takes the type that
/// the program named for it (`NameOwnTypes`). Safe on any thread: Qt asks from its folder reader's too. A name is
/// looked up with no lock held, and the main thread never waits for another thread's look-up: it makes the same one
/// itself.
class TFileTypes : public QFileIconProvider {
public:
    /// Looks up what the desktop calls files named so: `ReadFileKind` where none is given.
    using TReader = std::function<TFileKind(const std::string& name)>;

    /// The desktop's own kind for files of that name, an empty type where it has none. "/program" and "/other" are
    /// those of programs and of all other files that their names do not place.
    static TFileKind ReadFileKind(const std::string& name);

    explicit TFileTypes(TReader reader = ReadFileKind) : FReader(std::move(reader)) {}

    /// The program's own types of files, by suffix without its dot, in any case: they name what the desktop's file
    /// types do not know, in place of "unknown". Replaces those named before.
    void NameOwnTypes(const std::map<std::string, std::string>& types);

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    struct TKnown {
        QString Type;
        /// Null where the theme has none of the kind's icons.
        QIcon Icon;
    };

    using TLock = std::unique_lock<std::mutex>;

    /// For a file, not a folder.
    TKnown Known(const QFileInfo& info) const;
    /// Under FLock, which it lets go of while it looks the name up.
    const TKnown& KnownAs(TLock& lock, const std::string& key, const std::string& name) const;

    TReader FReader;
    mutable std::mutex FLock;
    /// Never erased from: what it holds is read with the lock let go.
    mutable std::map<std::string, TKnown, std::less<>> FKnown;
    /// The keys that a thread looks up now, which other threads than the main one wait for.
    mutable std::set<std::string, std::less<>> FReading;
    mutable std::condition_variable FRead;
    /// By lower-cased suffix.
    std::map<std::string, QString, std::less<>> FOwnTypes;
};

/// The one that the application's file dialogs share. It lives as long as the process, as the models that ask it may.
TFileTypes& FileTypes();

}  // namespace tessel
