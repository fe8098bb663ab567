#pragma once

#include "tavrin/insight/todo/IDEToDoIntf.h"

/// The to-do list's readers of Pascal sources: one reads the comments of a file, open or not; the other claims Pascal
/// files for the to-do list's own source manager.
namespace pellam {

using tavrin::TCommentParseProc;
using tavrin::TCommentType;

/// Reads only: it offers the comments of its file and changes nothing.
class TPasCFileHandler : public tavrin::TCFileHandler {
public:
    using TCFileHandler::TCFileHandler;

    /// Nothing can be added to a file that is not open.
    bool CanAddTodo(std::string_view) override { return false; }
    void AddText(int, std::string_view) override {}
    void DeleteText(int, int) override {}
    void UpdateText(int, int, std::string_view) override {}
    std::string MakeComment(std::string_view text) override { return std::string(text); }
    TCommentType CommentType() override { return TCommentType::ctSlashStar; }
    /// Each comment with its position in the file, counted after a UTF-8 byte-order mark. A file that is missing or
    /// cannot be opened has none. Reads the source given, if one was, and else the file; safe on any thread.
    void ParseItems(const TCommentParseProc& report) override;
    /// Units and programs.
    bool CanHandleFile(std::string_view fileName) override;
};

class TPasSourceManagerCreator : public tavrin::TBaseSourceManagerCreator {
public:
    ~TPasSourceManagerCreator() override;
    /// Units, programs and packages.
    bool CanHandleFile(std::string_view fileName) override;
};

/// Called when the personality starts; the package's end undoes it.
void RegisterHandler();
void UnregisterHandler();

}  // namespace pellam
