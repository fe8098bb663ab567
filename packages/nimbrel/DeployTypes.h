#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "base/xml/XmlDocument.h"

/// A project's deploy settings, as its project file keeps them in the section "DeployToTheCloud".
namespace nimbrel {

inline constexpr char StorageSectionName[] = "DeployToTheCloud";
inline constexpr char AmazonEC2[] = "Amazon EC2";

/// One file to deploy: its full source name and the folder it goes to. On the review page and during the copy the
/// destination is the full remote file name.
struct TFileDeployItem {
    std::string Filename;
    std::string Destination;

    std::string ToString() const;
    bool operator==(const TFileDeployItem&) const = default;
};

/// The account and the files of one project. The password is read from a project file that has one, but never
/// written to one.
class TStorageOptions {
public:
    TStorageOptions() = default;
    /// From a section; none gives empty settings.
    explicit TStorageOptions(const Ref<IXMLNode>& section);

    const std::string& Username() const { return FUsername; }
    void SetUsername(std::string_view value) { FUsername = value; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(std::string_view value) { FPassword = value; }
    const std::string& Infrastructure() const { return FInfrastructure; }
    void SetInfrastructure(std::string_view value) { FInfrastructure = value; }
    const TStrings& Machines() const { return FMachines; }
    void SetMachines(TStrings machines) { FMachines = std::move(machines); }

    int FileCount() const { return static_cast<int>(FFiles.size()); }
    const TFileDeployItem& GetFile(int index) const { return FFiles.at(index); }
    std::span<const TFileDeployItem> Files() const { return FFiles; }
    void AddFile(TFileDeployItem file) { FFiles.push_back(std::move(file)); }
    /// These act on the first file of that name, ignoring case, and do nothing when there is none.
    void RemoveFile(std::string_view filename);
    void ReplaceFile(std::string_view oldFilename, std::string_view filename, std::string_view destination);

    /// Adds what the section holds: "Authentication" sets the account, "Files" adds one file for each child that has
    /// children of its own. Element names ignore case.
    void LoadFrom(const IXMLNode& section);
    /// Rewrites the section whole: "Files", then "Authentication" without the password.
    void SaveTo(IXMLNode& section) const;

    /// For a log: the password shows as a mask of fixed length.
    std::string ToString() const;

private:
    std::string FUsername, FPassword, FInfrastructure;
    TStrings FMachines;
    std::vector<TFileDeployItem> FFiles;
};

}  // namespace nimbrel
