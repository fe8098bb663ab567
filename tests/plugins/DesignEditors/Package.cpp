#include "base/Packages.h"
#include "plugin-api/DesignEditors.h"

// A design package written in C++ that registers through the plug-in interface alone.
namespace {

class TMeterEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int) override { return "Calibrate..."; }
    void ExecuteVerb(int) override {}
};

class TMeterSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    void RequiresUnits(const TGetStrProc& proc) override { proc("MeterUnits"); }
};

struct TRangeRow : IProperty {
    explicit TRangeRow(std::string name) : Name(std::move(name)) {}
    std::string GetName() override { return Name; }
    TPropertyAttributes GetAttributes() override { return TPropertyAttribute::ValueList; }
    TStrings GetValues() override { return {"Low", "High"}; }
    std::string Name;
};

void Register() {
    RegisterComponents("Samples", {"TMeterGauge"});
    RegisterComponentEditor<TMeterEditor>("TMeterGauge");
    RegisterPropertyEditor(
        "TMeterRange", "", "",
        [](const TPropertyEditorSite& site) -> Ref<IProperty> { return New<TRangeRow>(site.Description.Name); },
        "TMeterRangeProperty");
    RegisterSelectionEditor<TMeterSelectionEditor>("TMeterGauge");
    RegisterPropertyInCategory("Meters", "TMeterGauge", "Range*");
    // A module for a base class that no unit of the package declares.
    RegisterCustomModule("TForeignBase", "TMeterModule");
}

}  // namespace

constexpr TUnit Units[] = {{.Name = "MeterReg", .Register = Register}};

// A design-time package of this product: designtime only, produced by the compiler of this product.
LINTERA_PACKAGE(Units, "Description=Meter editors\nFlags=DesigntimeOnly|ppSarvik4\nContains=MeterReg\n")
