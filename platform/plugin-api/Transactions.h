#pragma once

#include <string>

#include "base/DateTime.h"
#include "base/Interfaces.h"

inline namespace dravel {

enum class TOTATransactionType { Add, Delete, Rename };

/// A change in the set of a project's files, for version control to repeat.
struct IOTATransactionItem : virtual IInterface {
    virtual std::string GetFileName() = 0;
    virtual std::string GetOldFileName() = 0;
    /// NoTime when it is not known.
    virtual TTimeStamp GetTime() = 0;
    virtual TOTATransactionType GetTransactionType() = 0;
};

}  // namespace dravel
