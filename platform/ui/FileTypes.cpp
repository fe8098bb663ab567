#include "ui/FileTypes.h"

#include <QMimeDatabase>

#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "ui/Images.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

/// The kinds of programs and of other files whose names say nothing are kept under these, which no suffix or name
/// of a file can be, and looked up under them too.
constexpr char ProgramKind[] = "/program", OtherKind[] = "/other";

bool IsFile(const QFileInfo& info) {
    return info.isFile() && !info.isRoot();
}

}  // namespace

TFileKind TFileTypes::ReadFileKind(const std::string& name) {
    const QMimeDatabase files;
    const QMimeType type = name == ProgramKind ? files.mimeTypeForName("application/x-executable")
                           : name == OtherKind ? files.mimeTypeForName("application/octet-stream")
                                               : files.mimeTypeForFile(ToQt(name), QMimeDatabase::MatchExtension);
    if (!type.isValid() || (type.isDefault() && name != OtherKind))
        return {};
    return {FromQt(type.comment().isEmpty() ? type.name() : type.comment()),
            {FromQt(type.iconName()), FromQt(type.genericIconName())}};
}

QIcon TFileTypes::icon(const QFileInfo& info) const {
    // A link keeps the look of one.
    if (!IsFile(info) || info.isSymLink())
        return QFileIconProvider::icon(info);
    const TKnown known = Known(info);
    return known.Icon.isNull() ? QFileIconProvider::icon(info) : known.Icon;
}

QString TFileTypes::type(const QFileInfo& info) const {
    if (!IsFile(info))
        return QFileIconProvider::type(info);
    return Known(info).Type;
}

TFileTypes::TKnown TFileTypes::Known(const QFileInfo& info) const {
    const std::string name = FromQt(info.fileName());
    const std::string suffix = FromQt(info.completeSuffix());
    TLock lock(FLock);
    // A suffix is looked up on a name of its own, so that what is kept for it does not depend on the first file's; its
    // key starts with the dot, which keeps it apart from a whole name.
    const TKnown& byName = suffix.empty() ? KnownAs(lock, name, name) : KnownAs(lock, "." + suffix, "file." + suffix);
    if (!byName.Type.isEmpty())
        return byName;
    // The program's own types go by the last suffix alone: "Demo.Main.pp" is one of its "pp" files.
    if (!suffix.empty())
        if (auto own = FOwnTypes.find(LowerCase(FromQt(info.suffix()))); own != FOwnTypes.end())
            return {own->second, KnownAs(lock, OtherKind, OtherKind).Icon};
    return info.isExecutable() ? KnownAs(lock, ProgramKind, ProgramKind) : KnownAs(lock, OtherKind, OtherKind);
}

const TFileTypes::TKnown& TFileTypes::KnownAs(TLock& lock, const std::string& key, const std::string& name) const {
    for (;;) {
        if (auto known = FKnown.find(key); known != FKnown.end())
            return known->second;
        // The folder reader looks up a name at once for the main thread, which lists the same folder: the main thread
        // reads the desktop's database itself rather than wait for the other.
        if (!FReading.contains(key) || IsMainThread())
            break;
        FRead.wait(lock);
    }
    const bool mine = FReading.insert(key).second;
    TKnown known;
    {
        lock.unlock();
        const TFinally relock([&] {
            lock.lock();
            if (mine)
                FReading.erase(key);
            FRead.notify_all();
        });
        const TFileKind kind = FReader(name);
        known.Type = ToQt(kind.Type);
        for (const std::string& icon : kind.IconNames)
            if (!icon.empty() && ThemeIconExists(icon)) {
                known.Icon = ThemeIcon(icon);
                break;
            }
    }
    return FKnown.try_emplace(key, std::move(known)).first->second;
}

void TFileTypes::NameOwnTypes(const std::map<std::string, std::string>& types) {
    std::map<std::string, QString, std::less<>> own;
    for (const auto& [suffix, type] : types)
        own.emplace(LowerCase(suffix), ToQt(type));
    const std::scoped_lock lock(FLock);
    FOwnTypes = std::move(own);
}

TFileTypes& FileTypes() {
    static auto* types = new TFileTypes;
    return *types;
}

}  // namespace tessel
