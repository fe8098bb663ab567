#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Files that belong together, such as a unit and its form, saved as one.
///
/// While a TSaveTogether lives on a thread, each file of its folder that a TSafeFileStream of that thread is about to
/// replace is first kept under a second name (a hard link, ".<name>.orvo-old"), and a journal beside them
/// (".<first name>.orvo-save", itself written whole or not at all) names every file of the group. Done removes the
/// journal, which makes the new files stand, then the kept ones. A save that ends any other way, or a process killed
/// before Done, leaves the journal behind, and FinishInterruptedSaves puts every kept file back and removes the ones
/// that were new. So after any kill all files of the group are old or all are new. A group that another process is
/// saving meanwhile is left alone: it holds a lock on each file that it keeps.
inline namespace tessel {

class TSaveTogether {
public:
    explicit TSaveTogether(std::string_view folder);
    TSaveTogether(const TSaveTogether&) = delete;
    TSaveTogether& operator=(const TSaveTogether&) = delete;
    /// Without Done, what was saved is undone: the files are as they were before.
    ~TSaveTogether();

    /// All files are saved: the new ones stand.
    void Done();

    /// The group of this thread, if one lives.
    static TSaveTogether* Current();
    /// Called by TSafeFileStream before it writes: keeps the file that `target` will replace, if the group takes it.
    void Enroll(const std::string& target);

private:
    struct TMember {
        std::string Name;
        bool Kept = false;
        /// On the kept file, while the group lives.
        int Lock = -1;
    };

    std::string KeptName(std::string_view name) const;
    void WriteJournal();
    void ReleaseLocks();

    std::string FFolder;
    std::string FJournal;
    std::vector<TMember> FMembers;
    TSaveTogether* FOuter;
    bool FDone = false;
};

/// Settles what saves of this folder left when they were cut short: an interrupted group is undone, the kept copies
/// of finished ones and the temporary files that no running save holds are removed. Answers how many groups it undid.
int FinishInterruptedSaves(std::string_view folder);

}  // namespace tessel
