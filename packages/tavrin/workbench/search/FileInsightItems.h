#pragma once

#include <string>
#include <string_view>

#include "plugin-api/IDEInsight.h"

namespace tavrin {

/// A file that the user can open from a search window: found by its name, shown with its folder.
class TFAIFile : public INTAIDEInsightItem {
public:
    explicit TFAIFile(std::string_view fileName) : FFileName(fileName) {}

    const std::string& FileName() const { return FFileName; }

    void Execute() override;
    std::string GetDescription() override;
    bool GetDescriptionSearchable() override { return false; }
    bool GetGlyph(QIcon& glyph) override;
    bool GetSticky() override { return false; }
    std::string GetTitle() override;
    bool GetVisible() override { return true; }
    void Update() override {}

private:
    std::string FFileName;
};

/// A form that the user can open in its designer: found by the form's name, shown with its file.
class TFAIForm : public TFAIFile {
public:
    TFAIForm(std::string_view fileName, std::string_view formName) : TFAIFile(fileName), FFormName(formName) {}

    const std::string& FormName() const { return FFormName; }

    void Execute() override;
    std::string GetDescription() override { return FileName(); }
    std::string GetTitle() override { return FFormName; }

private:
    std::string FFormName;
};

}  // namespace tavrin
