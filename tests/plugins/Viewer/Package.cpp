#include "base/Packages.h"
#include "plugin-api/DebugVisualizers.h"
#include "plugin-api/DebuggerServices.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEIntf.h"
#include "tests/plugins/Trace.h"

namespace {

constexpr char PointType[] = "TPOINT";

/// Shows points as "<x, y>"; notes each refresh of the one window it opens.
class TPointVisualizer : public IOTADebuggerVisualizerValueReplacer, public IOTADebuggerVisualizerExternalViewer {
public:
    std::string GetVisualizerIdentifier() override { return "PointViewer"; }
    std::string GetVisualizerName() override { return "Point viewer"; }
    std::string GetVisualizerDescription() override { return "Shows a point as its two numbers"; }
    std::vector<TOTAVisualizedType> GetSupportedTypes() override { return {{PointType}}; }

    std::string GetReplacementValue(const TOTAVisualizedValue& value) override {
        // "(X: 1; Y: 2)" becomes "<1, 2>".
        std::string numbers;
        for (char c : value.EvalResult)
            if ((c >= '0' && c <= '9') || c == '-')
                numbers += c;
            else if (c == ';')
                numbers += ", ";
        return "<" + numbers + ">";
    }

    std::string GetMenuText() override { return "Show Point"; }
    Ref<IOTADebuggerVisualizerExternalViewerUpdater> Show(const TOTAVisualizedValue& value, int, int) override {
        Trace("show " + value.Expression + " " + value.EvalResult);
        return New<TUpdater>();
    }

private:
    struct TUpdater : IOTADebuggerVisualizerExternalViewerUpdater {
        void CloseVisualizer() override { Trace("close"); }
        void MarkUnavailable(TOTAVisualizerUnavailableReason) override { Trace("unavailable"); }
        void RefreshVisualizer(const TOTAVisualizedValue& value) override { Trace("refresh " + value.EvalResult); }
        void SetClosedCallback(std::function<void()>) override {}
    };
};

Ref<IOTADebuggerVisualizer> Visualizer;
TEventBase::THandlerId Registering;

/// The debugger services are there once the main form is made.
void RegisterVisualizer() {
    Visualizer = New<TPointVisualizer>();
    Service<IOTADebuggerServices>()->RegisterDebugVisualizer(Visualizer);
}

void RegisterWithMainForm() {
    Registering = tavrin::MainFormCreated().Add(RegisterVisualizer);
}

void UnregisterVisualizer() {
    tavrin::MainFormCreated().Remove(Registering);
    if (const auto services = Service<IOTADebuggerServices>(); services && Visualizer)
        services->UnregisterDebugVisualizer(Visualizer);
    Visualizer = nullptr;
}

}  // namespace

constexpr TUnit Units[] = {{"Viewer", nullptr, UnregisterVisualizer, RegisterWithMainForm}};

LINTERA_PACKAGE(Units, "Description=A value replacer and an external viewer for points\n")
