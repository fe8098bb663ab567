#include <exception>
#include <optional>

#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "base/WritesAside.h"
#include "tavrin/projects/files/ProjectSections.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/files/VirtFile.h"

namespace tavrin {

void WriteProjectXml(TStream& stream, std::string_view xml) {
    stream.Write(Concat({R"(<?xml version="1.0" encoding="utf-8"?>)", CRLF, xml}));
}

std::string TProjectLocalFile::Name() const {
    return FProject.FProjectFileName + ".local";
}

void TProjectLocalFile::Read() {
    FDocument = LoadLocalProjectFile(Name(), FProject.GetProjectIntf().Get());
    FXmlOnDisk = FDocument->Xml();
}

std::string TProjectLocalFile::ToSave() const {
    return FDocument->Xml() == FXmlOnDisk && FProject.FFileSystem->FileExists(Name()) ? "" : Name();
}

void TProjectLocalFile::SaveLocalFile() {
    TVirtualFileSystem& fileSystem = *FProject.FFileSystem;
    std::string xml = FDocument->Xml();
    if (xml == FXmlOnDisk && fileSystem.FileExists(Name()))
        return;
    // With the project's files it reaches the disk when they do; saved alone, it gets there aside, the window going
    // on meanwhile, unless the save must be on the disk when it returns.
    std::optional<TSaveTogether> alone;
    if (!TSaveTogether::Current() && !SavesWaitForTheDisk && fileSystem.GetIDString().empty())
        alone.emplace(ExtractFilePath(Name()));
    const bool written = FProject.FProjectFile.GuardWrite([&] {
        // A plan of the one file needs no journal: the kept old file goes back if the new one fails.
        if (alone) {
            const std::string planned[] = {Name()};
            alone->Expect(planned);
        }
        TTimeStamp age = NoTime;
        WriteEditorStream(Name(), fileSystem, age, age, [&](TStream& stream) { WriteProjectXml(stream, xml); });
        FXmlOnDisk = xml;
    });
    // A group left unfinished puts the old file back.
    if (!alone || !written)
        return;
    if (!alone->WaitsForTheDisk())
        return alone->Done();
    DoneAside(*alone, [project = TWeak(&FProject), xml](std::exception_ptr error) {
        if (!error)
            return;
        // The old file is back: the next save writes this one again.
        if (project && project->LocalFile().FXmlOnDisk == xml)
            project->LocalFile().Forget();
        std::rethrow_exception(error);
    });
}

}  // namespace tavrin
