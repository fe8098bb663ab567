#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"

inline namespace dravel {

/// How a to-do list reads and edits the comments of a source. Each edit is one step of undo.
struct IToDoUpdater : virtual IInterface {
    virtual bool CanAddTodo(std::string_view fileName) = 0;
    virtual void AddText(int position, std::string_view text) = 0;
    virtual void DeleteText(int start, int end) = 0;
    virtual void UpdateText(int start, int end, std::string_view text) = 0;
    virtual std::string MakeComment(std::string_view text) = 0;
    /// Reports each comment, with its delimiters.
    virtual void ParseItems(const std::function<void(std::string_view comment, int position)>& report) = 0;
};

}  // namespace dravel
