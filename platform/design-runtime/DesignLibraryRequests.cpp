// The design library's answers to the requests of the gesture and keyboard editors (DesignLibrary.h).

#include "base/Format.h"
#include "base/Text.h"
#include "design-runtime/Calls.h"
#include "design-runtime/DesignGestures.h"
#include "design-runtime/DesignLibrary.h"

namespace design {

std::string TDesignLibrary::Request(std::string_view request) const {
    return GetProperty(0, "?" + std::string(request));
}

std::vector<std::string> TDesignLibrary::StoredProperties(THandle component) const {
    // The component is written, as a root is saved, which changes nothing: unlike other requests, this one does not
    // count as a change, so that what is kept of the roots as they stand (what the Object Inspector shows as changed,
    // the copies for recovery) stays good.
    const std::string request = "?StoredProperties\n" + std::to_string(component);
    std::string stored;
    calls::Call([&](abi::TTextFn onError, void* errors) {
        return FGetProperty(0, request.data(), calls::Length(request), &calls::PutText, &stored, onError, errors);
    });
    std::vector<std::string> names;
    for (auto& line : Split(stored, "\n"))
        if (!line.empty())
            names.push_back(std::move(line));
    return names;
}

std::string TDesignLibrary::WholeComponent(THandle component) const {
    // Written as a root is saved, which changes nothing: like StoredProperties, it does not count as a change.
    const std::string request = "?WholeComponent\n" + std::to_string(component);
    std::string stream;
    calls::Call([&](abi::TTextFn onError, void* errors) {
        return FGetProperty(0, request.data(), calls::Length(request), &calls::PutText, &stream, onError, errors);
    });
    return stream;
}

std::vector<TGesture> TDesignLibrary::RegisteredGestures() const {
    return GesturesFromJson(Request("GestureRegistered"));
}

std::vector<std::string> TDesignLibrary::KeyboardLayouts() const {
    std::vector<std::string> names;
    for (auto& line : Split(Request("KeyboardLayouts"), "\n"))
        if (!line.empty())
            names.push_back(std::move(line));
    return names;
}

std::vector<TGesture> TDesignLibrary::StandardGestures() const {
    return GesturesFromJson(Request("GestureStandard"));
}

TGestureMatch TDesignLibrary::RecognizeGesture(const std::vector<TGesturePoint>& points,
                                               const std::vector<TGesture>& gestures, bool standard) const {
    const std::string text = Request(Format("GestureRecognize\n%d\n%s\n%s", standard ? 1 : 0,
                                            GesturePointsToText(points), GesturesToJson(gestures)));
    return GestureMatchFromJson(text);
}

std::vector<TGesture> TDesignLibrary::ReadGestureFile(std::string_view data) const {
    return GesturesFromJson(Request("GestureReadFile\n" + std::string(data)));
}

std::string TDesignLibrary::WriteGestureFile(const std::vector<TGesture>& gestures) const {
    return Request("GestureWriteFile\n" + GesturesToJson(gestures));
}

std::vector<TGesturePoint> TDesignLibrary::NormalizeGesture(const std::vector<TGesturePoint>& points) const {
    return GesturePointsFromText(Request("GestureNormalize\n" + GesturePointsToText(points)));
}

}  // namespace design
