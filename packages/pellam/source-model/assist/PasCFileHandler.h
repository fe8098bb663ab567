#pragma once

#include "tavrin/insight/todo/IDEToDoIntf.h"

/// The to-do list's readers of Pascal sources: one reads the comments of a file, open or not; the other claims Pascal
/// files for the to-do list's own source manager.
namespace pellam {

using tavrin::TCommentParseProc;
using tavrin::TCommentType;
using tavrin::TSourceSection;

/// Reads only: it offers the comments of its file and changes nothing.
class TPasCFileHandler : public tavrin::TCFileHandler {
public:
    using TCFileHandler::TCFileHandler;

    void DeleteText(int, int, TSourceSection) override {}
    bool AddText(int, const std::string&, TSourceSection) override { return false; }
    void UpdateText(int, int, const std::string&, TSourceSection) override {}
    void MakeComment(std::string&) override {}
    TCommentType CommentType() override { return TCommentType::ctSlashStar; }
    /// Each comment with its position in the file, counted after a UTF-8 byte-order mark. A file that is missing or
    /// cannot be opened has none.
    void ParseItems(const TCommentParseProc& proc, int data) override;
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
