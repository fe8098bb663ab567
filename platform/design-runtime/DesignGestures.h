#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace design {

struct TGesturePoint {
    int32_t X = 0, Y = 0;
    bool operator==(const TGesturePoint&) const = default;
};

/// A gesture as the run time describes it: its identifier (1 to 34 the standard ones, negative the recorded and
/// registered ones), the identifier's name where it has one, the name shown, the options by their names
/// ("goUniDirectional"), its tolerances and its path.
struct TGesture {
    int32_t Id = 0;
    std::string Ident;
    std::string Name;
    std::vector<std::string> Options;
    int32_t Deviation = 20;
    int32_t ErrorMargin = 20;
    std::vector<TGesturePoint> Points;
    /// For a gesture that code registered: the unit that declares its item's class.
    std::string Unit;
    bool operator==(const TGesture&) const = default;
};

struct TGestureMatch {
    /// 0 when nothing matched.
    int32_t Id = 0;
    std::string Name;
    /// In per cent.
    double Likeness = 0;
};

/// "x,y x,y ...", as the library takes paths.
std::string GesturePointsToText(const std::vector<TGesturePoint>& points);
/// Throws EDesignError for text that is no such list.
std::vector<TGesturePoint> GesturePointsFromText(std::string_view text);
/// The JSON array the library takes gestures in.
std::string GesturesToJson(const std::vector<TGesture>& gestures);
/// The gestures of a document the library answers: an object with "version" 1 and "gestures".
std::vector<TGesture> GesturesFromJson(std::string_view text);
/// The match of a document the library answers: an object with "version" 1, "id", "name" and "likeness".
TGestureMatch GestureMatchFromJson(std::string_view text);

}  // namespace design
