/*
 * Offers plug-ins' options pages, and the labelled controls on them, as items of IDE Insight.
 * RegisterAddInFrame records a page and hands it to AddPage, which adds one item for the page and
 * one for each control that ScanFrame finds. UnregisterAddInFrame takes them out again through
 * RemovePage, which knows them by their frame class. Both work on AddInFrames and
 * ThirdPartyPageCount; the count decides when the item for the shared area comes and goes.
 */
#include "tavrin/workbench/options/AddInOptionsInsight.h"

#include <memory>
#include <vector>

#include "base/Text.h"
#include "tavrin/workbench/options/OptionPageScanner.h"
#include "tavrin/workbench/search/IDEInsightItems.h"

namespace tavrin {

namespace {

/// Opens Tools > Options at its page.
class TIDEInsightAddInPage : public INTAIDEInsightItem {
public:
    TIDEInsightAddInPage(std::string area, std::string caption)
        : FArea(std::move(area)), FCaption(std::move(caption)) {}

    void Execute() override { ShowEnvironmentOptionsAt(Path(), FocusControl()); }
    std::string GetDescription() override { return ReplaceStr(FArea, ".", " > "); }
    bool GetDescriptionSearchable() override { return true; }
    bool GetGlyph(QIcon&) override { return false; }
    bool GetSticky() override { return true; }
    std::string GetTitle() override { return FCaption; }
    bool GetVisible() override { return true; }
    void Update() override {}

protected:
    // The area "Editor.Formatting" and the caption "Colors" give "Editor.Formatting.Colors".
    // Without an area there must be no leading dot, so the caption stands alone.
    std::string Path() const { return FArea.empty() ? FCaption : FArea + "." + FCaption; }
    virtual std::string FocusControl() const { return {}; }

    std::string FArea, FCaption;
};

class TIDEInsightAddInEnvPage : public TIDEInsightAddInPage, public IAddInEnvPage {
public:
    TIDEInsightAddInEnvPage(std::string area, std::string caption, Ref<INTAAddInOptions> frameClass)
        : TIDEInsightAddInPage(std::move(area), std::move(caption)), FFrameClass(std::move(frameClass)) {}
    Ref<INTAAddInOptions> GetFrameClass() override { return FFrameClass; }

private:
    Ref<INTAAddInOptions> FFrameClass;
};

/// A labelled control of a page: found by its caption, it opens the page with the focus on it.
class TIDEInsightAddInEnvPageOption : public TIDEInsightAddInEnvPage {
public:
    TIDEInsightAddInEnvPageOption(std::string area, std::string caption, std::string controlCaption,
                                  std::string controlName, Ref<INTAAddInOptions> frameClass)
        : TIDEInsightAddInEnvPage(std::move(area), std::move(caption), std::move(frameClass)),
          FControlCaption(std::move(controlCaption)),
          FControlName(std::move(controlName)) {}
    std::string GetTitle() override { return FControlCaption; }
    std::string GetDescription() override { return ReplaceStr(Path(), ".", " > "); }

protected:
    std::string FocusControl() const override { return FControlName; }

private:
    std::string FControlCaption, FControlName;
};

// Has no frame class, so RemovePage passes over it; UnregisterAddInFrame finds it by its interface
// instead.
class TIDEInsightThirdPartyEnvPage : public TIDEInsightAddInPage, public IThirdPartyPage {
public:
    using TIDEInsightAddInPage::TIDEInsightAddInPage;
};

struct TAddInFrame {
    Ref<INTAAddInOptions> FrameClass;
    std::string Area;
    std::string Caption;
};

/// Makes the page once to read its labelled controls.
std::vector<TScannedCaption> ScanFrame(INTAAddInOptions& frameClass) {
    // The frame lives only as long as this call, so the items keep captions and control names, not
    // pointers to controls.
    const std::unique_ptr<QWidget> frame(frameClass.CreateFrame());
    if (!frame)
        return {};
    TClassResourceScanner scanner;
    scanner.ScanControls(*frame);
    return scanner.Captions();
}

std::vector<TAddInFrame> AddInFrames;
int ThirdPartyPageCount = 0;

/// Answers whether the page went under the shared area.
bool AddPage(IOTAIDEInsightService& service, const TAddInFrame& record) {
    if (!record.FrameClass)
        return false;
    // Works on copies: the record has to keep its own area, whose emptiness tells both here and on
    // removal whether the page was counted.
    std::string area = record.Area.empty() ? sThirdPartyArea : record.Area;
    std::string caption = record.Caption;
    // "Formatting.Colors" under "Editor" is the page "Colors" of the area "Editor.Formatting".
    for (size_t dot; (dot = caption.find('.')) != std::string::npos; caption.erase(0, dot + 1))
        area += "." + caption.substr(0, dot);
    service.AddItem(New<TIDEInsightAddInEnvPage>(area, caption, record.FrameClass), sPreferencesCategory);
    // The ampersand of a shortcut would get in the way of a search for the caption, so it is
    // stripped; the name is what later finds the control to focus.
    for (const auto& control : ScanFrame(*record.FrameClass))
        service.AddItem(New<TIDEInsightAddInEnvPageOption>(area, caption, StripAmpersand(control.Caption), control.Name,
                                                           record.FrameClass),
                        sPreferencesCategory);
    // Asks the record, as the local area is never empty by now.
    return record.Area.empty();
}

/// Answers whether it removed anything.
bool RemovePage(IOTAIDEInsightService& service, const TAddInFrame& record) {
    const auto category = service.GetCategory(sPreferencesCategory);
    if (!record.FrameClass || !category)
        return false;
    bool removed = false;
    // Goes backwards, so that a removal moves only items already looked at. The items of controls
    // derive from that of the page, so the one interface test finds both kinds.
    for (int index = category->GetCount() - 1; index >= 0; --index) {
        const auto item = category->GetItem(index);
        if (const auto page = Supports<IAddInEnvPage>(item); page && page->GetFrameClass() == record.FrameClass) {
            service.RemoveItem(item);
            removed = true;
        }
    }
    return removed;
}

}  // namespace

void RegisterAddInFrame(const Ref<IOTAIDEInsightService>& service, const Ref<INTAAddInOptions>& frameClass,
                        std::string_view area, std::string_view caption) {
    // The count stays up when RemovePage finds nothing to remove, so it starts afresh with the
    // first record.
    if (AddInFrames.empty())
        ThirdPartyPageCount = 0;
    AddInFrames.push_back({frameClass, std::string(area), std::string(caption)});
    if (!service)
        return;
    // The order matters: the count is touched only if the page went under the shared area. The
    // first such page takes it from 0 to 1 and adds the shared item; the second takes it from 1 to
    // 2 and adds none.
    if (AddPage(*service, AddInFrames.back()) && ThirdPartyPageCount++ == 0)
        service->AddItem(New<TIDEInsightThirdPartyEnvPage>("", sThirdPartyArea), sPreferencesCategory);
}

void UnregisterAddInFrame(const Ref<IOTAIDEInsightService>& service, const Ref<INTAAddInOptions>& frameClass) {
    const auto record = std::ranges::find(AddInFrames, frameClass, &TAddInFrame::FrameClass);
    if (record == AddInFrames.end() || !service)
        return;
    if (RemovePage(*service, *record) && record->Area.empty())
        --ThirdPartyPageCount;
    // Only one shared item is added at a time, so the search ends at the first. If there is none,
    // it finds nothing.
    if (ThirdPartyPageCount == 0)
        if (const auto category = service->GetCategory(sPreferencesCategory))
            for (int index = category->GetCount() - 1; index >= 0; --index)
                if (const auto item = category->GetItem(index); Supports<IThirdPartyPage>(item)) {
                    service->RemoveItem(item);
                    break;
                }
    // Comes last, because `record` points into this vector and is read above.
    AddInFrames.erase(record);
}

}  // namespace tavrin
