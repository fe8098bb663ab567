#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "plugin-api/Modules.h"

/// A project's compiled resource file, as plug-ins edit it.
inline namespace dravel {

/// The type or name of a resource: a number, or a text that ignores case.
using TOTAResourceId = std::variant<uint16_t, std::string>;
/// Stands for one resource of a file while the resource exists; null stands for none.
using TOTAResourceHandle = const void*;

/// The header fields of a resource, by number.
enum TOTAResHeaderValue : int {
    rhvFlags,
    rhvLanguage,
    rhvDataVersion,
    rhvVersion,
    rhvCharacteristics,
};

/// One resource. Two of them for one resource are two objects with the same handle.
struct IOTAResourceEntry : virtual IInterface {
    virtual TOTAResourceId GetResourceType() = 0;
    virtual TOTAResourceId GetResourceName() = 0;
    /// Throws when the file already has a resource of that type and name.
    virtual bool Change(const TOTAResourceId& newType, const TOTAResourceId& newName) = 0;
    /// False for a number that names no header field. Flags and language keep their lowest 16 bits.
    virtual bool GetHeaderValue(int headerValue, int& value) = 0;
    virtual bool SetHeaderValue(int headerValue, int value) = 0;
    /// The bytes, to read or overwrite in place; valid until the size changes.
    virtual std::span<char> GetData() = 0;
    virtual size_t GetDataSize() = 0;
    virtual void SetDataSize(size_t newSize) = 0;
    virtual TOTAResourceHandle GetEntryHandle() = 0;
};

/// The second file of a project module, beside its main source. Without a resource file it has no entries and changes
/// nothing.
struct IOTAProjectResource : virtual IOTAEditor {
    virtual int GetEntryCount() = 0;
    /// Throws for an index out of range.
    virtual Ref<IOTAResourceEntry> GetEntry(int index) = 0;
    /// Null for a handle of no resource of this file.
    virtual Ref<IOTAResourceEntry> GetEntryFromHandle(TOTAResourceHandle handle) = 0;
    virtual Ref<IOTAResourceEntry> FindEntry(const TOTAResourceId& type, const TOTAResourceId& name) = 0;
    /// Whether there was such a resource.
    virtual bool DeleteEntry(TOTAResourceHandle handle) = 0;
    /// A new resource without data. Throws when one of that type and name exists.
    virtual Ref<IOTAResourceEntry> CreateEntry(const TOTAResourceId& type, const TOTAResourceId& name, uint16_t flags,
                                               uint16_t languageId, uint32_t dataVersion, uint32_t version,
                                               uint32_t characteristics) = 0;
};

}  // namespace dravel
