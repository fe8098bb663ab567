/*
 * Defines a key macro as a list of tagged entries with a play position and three state flags. The
 * flags are set from outside, by the keyboard host; the macro's own methods only report them and
 * do not refuse a call because of them.
 */
#pragma once

#include "plugin-api/Keyboard.h"
#include "tavrin/editor-core/keymap/KeyCodes.h"

namespace tavrin {

/// The values are stored in macro streams.
enum TKeyTag : uint8_t { ktNothing, ktKeyCode, ktKeyCommand };

// The tag tells which field counts: KC for ktKeyCode, Cmd for ktKeyCommand.
struct TKeyRec {
    TKeyTag Tag = ktNothing;
    TKeyCode KC = 0;
    std::string Cmd;

    bool operator==(const TKeyRec&) const = default;
};

/// A key macro: key codes and the names of menu commands.
class TRecord : public IOTARecord {
public:
    explicit TRecord(std::string_view name = {}) : FName(name) {}

    void Append(TKeyCode code) { FEntries.push_back({ktKeyCode, code}); }
    int GetCount() const { return static_cast<int>(FEntries.size()); }
    /// Throws EListError.
    const TKeyRec& Entry(int index) const;

    /// Playing steps through the entries with these.
    void Reset() { FPosition = -1; }
    bool Next();
    // Needs a Next that answered true since the last Reset; at position -1 it throws.
    const TKeyRec& Current() const { return Entry(FPosition); }

    // IOTARecord
    void Append(const std::vector<TShortCut>& keys) override;
    void Append(std::string_view text, bool isCommand) override;
    void Append(const Ref<IOTARecord>& record) override;
    // Leaves the play position alone, so playing from the start needs Reset as well.
    void Clear() override { FEntries.clear(); }
    bool GetIsPaused() override { return IsPaused; }
    bool GetIsPlaying() override { return IsPlaying; }
    bool GetIsRecording() override { return IsRecording; }
    std::string GetName() override { return FName; }
    void SetName(std::string_view name) override { FName = name; }
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream& stream) override;

    bool IsRecording = false;
    bool IsPaused = false;
    bool IsPlaying = false;

private:
    std::string FName;
    std::vector<TKeyRec> FEntries;
    int FPosition = -1;
};

}  // namespace tavrin
