// A design package that offers a form wizard in a gallery category of its own, below its vendor's, and counts in
// DESIGNWIZARDS_RUNS how often its wizard ran.
#include "base/Environment.h"
#include "base/Packages.h"
#include "plugin-api/Experts.h"
#include "plugin-api/Gallery.h"
#include "plugin-api/Wizards.h"

namespace {

class TCategory : public IOTAGalleryCategory {
public:
    TCategory(std::string id, std::string name, Ref<IOTAGalleryCategory> parent)
        : FId(std::move(id)), FName(std::move(name)), FParent(std::move(parent)) {}
    std::string GetDisplayName() override { return FName; }
    std::string GetIDString() override { return FId; }
    Ref<IOTAGalleryCategory> GetParent() override { return FParent; }

private:
    std::string FId, FName;
    Ref<IOTAGalleryCategory> FParent;
};

class TGaugeFormWizard : public IOTARepositoryWizard80, public IOTAFormWizard {
public:
    std::string GetIDString() override { return "Lintera.GaugeForm"; }
    std::string GetName() override { return "Gauge Form"; }
    void Execute() override {
        const std::string runs = GetEnvironmentVariable("DESIGNWIZARDS_RUNS");
        SetEnvironmentVariable("DESIGNWIZARDS_RUNS", std::to_string((runs.empty() ? 0 : std::stoi(runs)) + 1));
    }
    std::string GetAuthor() override { return "Gauge Works"; }
    std::string GetComment() override { return "A form with a gauge on it"; }
    std::string GetPage() override { return "Gauges"; }
    std::string GetDesigner() override { return "sfm"; }
    Ref<IOTAGalleryCategory> GetGalleryCategory() override {
        return New<TCategory>("Lintera.Gauges", "Gauges", New<TCategory>("Lintera.Vendor", "Gauge Works", nullptr));
    }
    std::string GetPersonality() override { return "Sarvik.Personality"; }
};

}  // namespace

constexpr TUnit Units[] = {
    {.Name = "GaugeWizards", .Register = [] { RegisterPackageWizard(New<TGaugeFormWizard>()); }},
};

// A design-time package of this product: designtime only, produced by the compiler of this product.
LINTERA_PACKAGE(Units, "Description=Gauge wizards\nFlags=DesigntimeOnly|ppSarvik4\nContains=GaugeWizards\n")
