#include "base/Settings.h"

#include <cstdlib>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckSettingsText(std::string_view text) {
    TSettingsStore store, copy;
    store.SetText(text);
    Require(copy.SetText(store.Text()) == 0 && copy.Text() == store.Text());
}

void CheckSettingsValue(std::string_view bytes) {
    const std::string key = JoinKey("Key", ReplaceStr(bytes, "\\", ""));
    TSettingsStore store, copy;
    store.Write(key, bytes, TSettingValue::String(bytes));
    Require(copy.SetText(store.Text()) == 0 && copy.Find(key, bytes) == TSettingValue::String(bytes));
}

void CheckIniText(std::string_view text) {
    TMemIniFile file, copy;
    file.SetText(text);
    copy.SetText(file.Text());
    Require(copy.Text() == file.Text());
}

}  // namespace

/// Whatever could be read of the input is written so that it reads back the same; and so is the input as a setting.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    CheckSettingsText({data, size});
    CheckSettingsValue({data, size});
    CheckIniText({data, size});
    return 0;
}
