/*
 * Serves one string as module, source and reader at once, so an editor feature can run without a
 * file or a window. Reads copy pieces out of the string and writers change it in place, while
 * counters and the last shown position record what was asked.
 */
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "base/Files.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/ModuleIntf.h"

namespace tavrin {

/// A module that is only a text in memory, and its own source. Made with New.
class TTextModule : public IModule, public ISource, public IReader {
public:
    explicit TTextModule(std::string text, std::string fileName = "/project/Unit1.pas")
        : Text(std::move(text)), FileName(std::move(fileName)) {}

    Ref<ISource> GetSource() override { return this; }
    std::string GetText(int position, int count) override {
        // A start past the end would make substr throw, so it is held to the size: position 12 in
        // 10 bytes gives an empty piece.
        std::string piece = Text.substr(std::min<size_t>(position, Text.size()), count);
        BytesRead += piece.size();
        return piece;
    }

    Ref<IReader> GetReader() override { return this; }
    // The writer refers to Text itself, so it must not outlive the module, and each edit shows at
    // once.
    Ref<IWriter> GetWriter() override { return New<TWriter>(Text); }
    Ref<IWriter> GetUndoableWriter() override {
        // Counts the writers asked for, whether or not they change anything.
        ++UndoSteps;
        return GetWriter();
    }
    std::string GetFileName() override { return FileName; }
    bool GetReadOnly() override { return ReadOnly; }
    int GetRightMargin() override { return 80; }
    std::string Indent(int count) override { return std::string(2 * count, ' '); }
    void SaveTo(std::string_view fileName) override { WriteFile(fileName, Text); }
    void ShowSource(int position) override { ShownPos = position; }
    void ShowText(int, int position) override { ShownPos = position; }
    void ShowTextIndented(int top, int position, int columns) override {
        ShowText(top, position);
        ShownColumns = columns;
    }

    std::string Text, FileName;
    bool ReadOnly = false;
    int UndoSteps = 0;
    std::optional<int> ShownPos;
    int ShownColumns = 0;
    /// By GetText, the reader's only way to the text.
    size_t BytesRead = 0;

private:
    // Positions are those of the text before the edits. On "abcdef", CopyTo(2), DeleteTo(4) and
    // Insert("XY") give "abXYef"; the rest stays without a final CopyTo.
    class TWriter : public IWriter {
    public:
        explicit TWriter(std::string& text) : FText(text) {}

        void CopyTo(int position) override { FWritten += Advance(position); }
        void DeleteTo(int position) override { FText.erase(FWritten, Advance(position)); }
        void Insert(std::string_view text) override {
            FText.insert(FWritten, text);
            FWritten += text.size();
        }

    private:
        size_t Advance(int position) {
            // A position already passed counts as 0, and one past the end stops at the end.
            const size_t count = std::min<size_t>(std::max(position - FRead, 0), FText.size() - FWritten);
            FRead += static_cast<int>(count);
            return count;
        }

        std::string& FText;
        int FRead = 0;
        size_t FWritten = 0;
    };
};

}  // namespace tavrin
