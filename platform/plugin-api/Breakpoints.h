#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

inline namespace dravel {

struct IOTABreakpoint : virtual IInterface {
    virtual bool GetEnabled() = 0;
    /// It may lack a directory.
    virtual std::string GetFileName() = 0;
    virtual void SetFileName(std::string_view fileName) = 0;
    virtual int GetLineNumber() = 0;
    virtual void SetLineNumber(int line) = 0;
};

struct IOTASourceBreakpoint : virtual IOTABreakpoint {};

}  // namespace dravel
