#include "tavrin/services/startup/ThirdParty.h"

#include <QPixmap>

#include "base/Errors.h"
#include "plugin-api/ProductInfo.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/resources/ResUtils.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

constexpr uint16_t BitmapResType = 2, StringTableResType = 6;
constexpr int StringsPerTable = 16;

class TProduct {
public:
    explicit TProduct(std::string key) : FKey(std::move(key)) {
        FResources.LoadFromFile(ExpandRootMacro(Value({}).Data));
    }

    /// The value is the bitmap's name or number.
    QPixmap Image(std::string_view valueName) const {
        const TSettingValue value = Value(valueName);
        const TResId name = value.Kind == TSettingValue::TKind::Integer
                                ? TResId(static_cast<uint16_t>(StrToIntDef(value.Data, 0)))
                                : TResId(value.Data);
        const TResEntry* entry = FResources.Find(BitmapResType, name);
        return entry ? QPixmap::fromImage(ReadImage(entry->Data(), "DIB")) : QPixmap();
    }

    /// The value is the string's number.
    std::string Text(std::string_view valueName) const {
        const TSettingValue value = Value(valueName);
        const int id = value.Kind == TSettingValue::TKind::Integer ? StrToIntDef(value.Data, -1) : -1;
        const TResEntry* table =
            id < 0 ? nullptr : FResources.Find(StringTableResType, static_cast<uint16_t>(id / StringsPerTable + 1));
        if (!table)
            return {};
        // Each string is its length and then its UTF-16 units.
        TMemoryStream strings(table->Data());
        std::u16string text;
        for (int index = 0; index <= id % StringsPerTable; ++index) {
            text.resize(strings.ReadValue<uint16_t>());
            strings.ReadBuffer(text.data(), text.size() * sizeof(char16_t));
        }
        return QString::fromStdU16String(text).toStdString();
    }

private:
    TSettingValue Value(std::string_view name) const {
        return UserSettings().Find(FKey, name).value_or(TSettingValue{});
    }

    std::string FKey;
    TResFile FResources;
};

void EnumThirdPartyEntries(void (*step)(const TProduct&)) {
    const std::string key = JoinKey(rkBaseRegKey, "ThirdParty");
    for (const auto& name : UserSettings().SubKeyNames(key)) {
        try {
            step(TProduct(JoinKey(key, name)));
        } catch (const Exception&) {
            // It may have been uninstalled, which is no reason to bother the user at every start.
        }
    }
}

}  // namespace

void AddThirdPartySplashEntries() {
    EnumThirdPartyEntries([](const TProduct& product) {
        SplashScreenServices->AddPluginBitmap(product.Text("SplashTitle"), product.Image("SplashImage"));
    });
}

void AddThirdPartyAboutEntries() {
    EnumThirdPartyEntries([](const TProduct& product) {
        Service<IOTAAboutBoxServices>()->AddPluginInfo(
            product.Text("AboutBoxTitle"), product.Text("AboutBoxDescription"), product.Image("AboutBoxImage"));
    });
}

}  // namespace tavrin
