/*
 * Gives tests real text buffers with just the services these need. A fixture starts the services,
 * opens buffers on files that it writes to a temporary folder, and at the end frees the buffers
 * before it stops the services. The language helper adds to the personality services, so it can be
 * called only once the fixture's constructor has started them.
 */
#pragma once

#include <gmock/gmock.h>

#include "base/Files.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/FormFilters.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/services/OTAEditView.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileFilters.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"

namespace tavrin {

/// Makes ".pas" the extension of a language that has expressions.
inline void AddTestLanguage() {
    struct TCharacters : ICharacterSetsTrait {
        TCharSet IdentChars() override { return TCharSet("a-zA-Z"); }
        TCharSet SearchChars() override { return {}; }
        TCharSet FileChars() override { return {}; }
        TCharSet EvalSyms() override { return TCharSet(".^"); }
        TCharSet EvalFirst() override { return IdentChars(); }
        TCharSet EvalIdent() override { return IdentChars(); }
        TCharSet EvalChars() override { return {}; }
        // Node.Next^ consists of these characters alone; x1 does not, since no set here holds
        // digits.
        TCharSet EvalLegal() override { return IdentChars() | EvalSyms(); }
        std::string EvalString() override { return "->"; }
        bool SupportsUnicodeIdentifiers() override { return false; }
    };
    PersonalityServices()->AddPersonalityTrait<ICharacterSetsTrait>("Test", New<TCharacters>());
    PersonalityServices()->AddFileType("Test", "Unit");
    PersonalityServices()->AddFileExtensions("Test", "Unit", ".pas");
}

/// Buffers without modules or windows, on files in a folder of their own.
struct TBufferTest : testing::Test {
    TBufferTest() {
        NeedApplication();
        InitAppIniFile();
        InitPersonalityServices();
        InitFileFilters();
        RegisterSFMFilters();
        InitHighlightMgr();
        InitEditorBuffers();
        InitEditViews();
        // What the editor offers at start-up: the plug-ins' face of a page.
        InitOTAEditViews();
    }

    ~TBufferTest() override {
        // Members outlive the destructor's body, so without this the buffers would be freed after
        // the services had gone. Those then stop in the reverse of their starting order.
        Buffers.clear();
        DoneOTAEditViews();
        DoneEditViews();
        DoneEditorBuffers();
        DoneHighlightMgr();
        UnregisterSFMFilters();
        DoneFileFilters();
        DonePersonalityServices();
    }

    TEditBuffer& Open(std::string_view bytes, std::string_view name = "Unit1.pas", TEditBuffer* owner = nullptr) {
        WriteFile(Folder / name, bytes);
        // The vector holds pointers, so the reference returned stays good while more buffers are
        // opened, until Close or the end of the test.
        return *Buffers.emplace_back(NewOwned<TEditBuffer>(nullptr, Folder / name, "", true, owner));
    }

    void Close(const TEditBuffer& buffer) {
        std::erase_if(Buffers, [&](const auto& each) { return each.get() == &buffer; });
    }

    /// One step of undo.
    static void Replace(TEditBuffer& buffer, int from, int to, std::string_view text) {
        const auto writer = buffer.CreateUndoableWriter();
        // Both positions refer to the old text: replacing 2 to 5 of "abcdefg" with "x" gives
        // "abxfg".
        writer->CopyTo(from);
        writer->DeleteTo(to);
        writer->Insert(text);
    }

    // Declared first, so the settings are in place before the constructor's body runs and are put
    // back last.
    TScopedUserSettings Settings;
    TTempDirectory Folder;
    std::vector<Owned<TEditBuffer>> Buffers;
};

}  // namespace tavrin
