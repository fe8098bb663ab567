#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "plugin-api/Services.h"
#include "quenmar/SiteEdit.h"

namespace quenmar {

/// The web editor's dialogs as a test answers them: the one service of the IDE that the commands ask for, offered
/// for as long as the object lives. A dialog the test gives no answer for answers Cancel.
class TAnsweredDialogs {
public:
    std::function<std::optional<std::vector<TPickItem>>(std::string_view, const std::vector<TPickItem>&)> PickFields;
    std::function<std::optional<TStrings>(const TStrings&)> PickComponents;
    std::function<TModalResult(std::string_view)> Confirm;

    TAnsweredDialogs() { QuorvelIDEServices = FServices; }
    TAnsweredDialogs(const TAnsweredDialogs&) = delete;
    TAnsweredDialogs& operator=(const TAnsweredDialogs&) = delete;
    ~TAnsweredDialogs() { QuorvelIDEServices = nullptr; }

private:
    class TServices : public IQuorvelIDEServices, public IWebEditorDialogs {
    public:
        explicit TServices(TAnsweredDialogs& answers) : FAnswers(answers) {}
        Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
        std::optional<std::vector<TPickItem>> PickFields(std::string_view caption,
                                                         const std::vector<TPickItem>& items) override {
            return FAnswers.PickFields ? FAnswers.PickFields(caption, items) : std::nullopt;
        }
        std::optional<TStrings> PickComponents(const TStrings& classes) override {
            return FAnswers.PickComponents ? FAnswers.PickComponents(classes) : std::nullopt;
        }
        TModalResult Confirm(std::string_view question) override {
            return FAnswers.Confirm ? FAnswers.Confirm(question) : TModalResult::Cancel;
        }

    private:
        TAnsweredDialogs& FAnswers;
    };
    Ref<TServices> FServices = New<TServices>(*this);
};

}  // namespace quenmar
