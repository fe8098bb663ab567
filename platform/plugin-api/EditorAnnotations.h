#pragma once

#include <string>

#include "base/Interfaces.h"

inline namespace dravel {

/// Notes in the editor's gutter on who changed each line, and when. Lines count from 1.
struct IOTAAnnotationLineProvider : virtual IInterface {
    virtual int GetCount() = 0;
    virtual std::string GetGutterInfo(int line) = 0;
    /// From 0 for the oldest line to 1000 for the newest; -100 for no colour.
    virtual int GetIntensity(int line) = 0;
    /// In characters.
    virtual int GetMaxGutterWidth() = 0;
    virtual std::string GetHintStr(int line) = 0;
};

}  // namespace dravel
