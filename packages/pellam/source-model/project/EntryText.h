#pragma once

#include "pellam/source-model/project/UsesList.h"

inline namespace tessel {
class TFolderListings;
}

/// How a project's files are written in its source, and read back.
namespace pellam {

/// The names in one project's source are relative to it.
class TEntryText {
public:
    /// The project may be null.
    TEntryText(std::string sourceFileName, ICustomProject* project)
        : FSourceFileName(std::move(sourceFileName)), FProject(project) {}

    /// Absolute, with its macros expanded; its case looked up in the listings where given.
    std::string ProjectExpandFileName(std::string_view fileName, TFolderListings* folders = nullptr) const;
    /// The same as it is written, before its case is looked up.
    std::string ExpandedFileName(std::string_view fileName) const;

    /// `Main in 'Main.pas' {MainForm}`; `quoted`, where given, is Quoted of the entry's file, made before.
    std::string ClauseItem(const TUsesEntry& entry, std::string_view quoted = {}) const;
    /// The literal that names the file in the source, relative to it.
    std::string Quoted(std::string_view fileName) const;
    /// The directives that name the files which no clause does. Throws for a file that cannot be named.
    TStrings ResourceDirectives(const TFileEntries& entries) const;

    /// The entry for a "{$R ...}" or "{%...}" comment; nothing for one that the IDE would not have written.
    Ref<TCustomFileEntry> ReadDirective(std::string_view comment) const;
    /// Whether a project file, rather than the source, lists the files that the compiler does not read.
    bool KeepsFilesElsewhere() const { return FProject && FProject->GetSupportMSBuild(); }

    /// An entry made by the container that claims the file, or else a plain one.
    Ref<TCustomFileEntry> NewFileEntry(std::string_view fileName, std::string_view containerId) const;
    /// Whether it stands for a package that a package requires.
    bool IsRequiresItem(const TCustomFileEntry& entry) const;

private:
    std::string DirectiveOf(const TCustomFileEntry& entry) const;
    std::string ContainerDirective(const TCustomFileEntry& entry) const;
    Ref<TCustomFileEntry> ReadResourceDirective(std::string_view text) const;
    Ref<TCustomFileEntry> ReadContainerComment(std::string_view text) const;
    /// The container that builds such a file into a resource, and the name of what it makes.
    std::optional<std::string> ResourceContainerId(std::string_view fileName) const;
    std::optional<std::string> BuiltResourceName(std::string_view fileName) const;

    std::string FSourceFileName;
    ICustomProject* FProject;
};

inline constexpr std::string_view ResourceItemsDirective = "{$R *.sres}";

}  // namespace pellam
