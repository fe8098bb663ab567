#pragma once

#include <functional>

#include "edit-engine/text/TextStore.h"

#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Streams.h"

namespace tavrin {

class TVirtualFileSystem;

struct EEditorStreamError : Exception {
    using Exception::Exception;
};

/// How every document is saved: the file is replaced as a whole or not at all.
///
/// `age` is when the content was last changed, and becomes the file's time unless it is NoTime. If it differs from
/// `diskAge` and the options ask for backups, the old file is kept as one. After a success both are the file's time.
void WriteEditorStream(std::string_view fileName, TVirtualFileSystem& fileSystem, TTimeStamp& age, TTimeStamp& diskAge,
                       const std::function<void(TStream&)>& write);

/// WriteEditorStream for a text held in pieces that stay as they are, where the save need not convert it here: the
/// file is on the disk, its filter stores the text in another encoding or behind a byte order mark, and it is saved
/// with a group of this thread (TSaveTogether). The file is opened, its backup kept and its date settled here; the
/// text is converted and written, and replaces the old file, where the group is finished, which may be aside
/// (TSaveTogether::WriteWhenDone). `ended` is told there once it has, or has failed to, and a failure undoes the
/// group. Answers false, having written nothing, where the save cannot go so: then WriteEditorStream serves, as for a
/// text that would lose characters that the user has not been asked about.
bool WriteEditorTextAside(std::string_view fileName, TVirtualFileSystem& fileSystem, TTimeStamp& age,
                          TTimeStamp& diskAge, qvreditu::TTextSnapshot text, std::function<void()> ended);

}  // namespace tavrin
