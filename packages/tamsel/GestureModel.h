#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "design-runtime/DesignGestures.h"

/// The gestures as the gesture editors handle them, without windows: the items of gesture collections as the form
/// file holds them, names and identifiers, the geometry of the gesture editor, the conflict check and the Pascal unit
/// that exports gestures.
namespace tamsel {

using design::TGesture;
using design::TGesturePoint;
using TGesturePoints = std::vector<TGesturePoint>;

/// Identifiers: 1 to 34 the standard gestures, -1 down to -512 those recorded into a gesture manager, below that
/// those that code registers for the whole program.
inline constexpr int FirstStandardGesture = 1, LastStandardGesture = 34;
inline constexpr int FirstRecordedGesture = -1, LastRecordedGesture = -512;

enum class TGestureType { Standard, Recorded, Registered, None };
TGestureType GestureTypeOf(int id);

/// The option a gesture must keep the direction of its drawing with.
inline constexpr char UniDirectionalOption[] = "goUniDirectional";
/// In the order of the run time's option type.
inline constexpr const char* GestureOptionNames[] = {"goUniDirectional", "goSkew", "goEndpoint", "goRotate"};

/// A gesture of a collection: a gesture manager's recorded one, or one a control reacts to, with the action it fires
/// (a component's name, empty for none).
struct TGestureItem : TGesture {
    std::string Action;
    bool operator==(const TGestureItem&) const = default;
};
using TGestureItems = std::vector<TGestureItem>;

/// The gestures of a collection's text ("<item GestureID = -1 ... end>"). Identifiers may be given by their names
/// (gidLeft), which the standard gestures resolve. Throws for text that is no such collection.
TGestureItems GesturesFromCollection(std::string_view text, const std::vector<TGesture>& standard);
/// The text that sets a collection to these gestures. Without shapes, the items only name their gestures (a
/// control's Touch.Gestures), with them they carry path, options and tolerances (a gesture manager's).
std::string GesturesToCollection(const TGestureItems& gestures, bool withShapes);

const TGestureItem* FindGesture(const TGestureItems& gestures, int id);
TGestureItem* FindGesture(TGestureItems& gestures, int id);
/// By name, exactly.
const TGestureItem* FindGestureByName(const TGestureItems& gestures, std::string_view name);

/// The identifier's name (gidLeft), or its number when it has none.
std::string GestureIdText(const TGesture& gesture);
/// The first recorded identifier from -1 downwards that none of the gestures has.
int UniqueGestureId(const TGestureItems& gestures);
/// The base itself, else base1, base2, ...: the first that no gesture is named.
std::string UniqueGestureName(std::string_view base, const TGestureItems& gestures);

// ---------------------------------------------------------------------------------------------------------------
// The gesture editor's geometry

/// Rounds to the nearest integer, halves to the even neighbour.
int RoundEven(double value);

/// Where the points of a gesture stand inside the editor's square drawing grid.
struct TGestureScaling {
    double Scale = 1.0;
    int CenterOffsetX = 0, CenterOffsetY = 0;
    TGesturePoints Display;
};
/// The points scaled into a grid of gridSize pixels; the offsets centre them anew when recalculate is set, otherwise
/// those of before stay.
TGestureScaling ScaleGesture(const TGesturePoints& points, int gridSize, bool recalculate,
                             const TGestureScaling& before);
/// The points moved to the origin and scaled, keeping their proportions, into a square of that edge: a picture.
TGesturePoints ScaleGesturePoints(const TGesturePoints& points, int size);
/// A point that does not lie strictly inside the box that all the points span.
bool IsBoundaryPoint(const TGesturePoints& points, size_t index);
/// The offset that moves a coordinate to the next multiple of 5 in the direction (+1 or -1); by a full 5 when it is
/// one already.
int SnapOffset(int coordinate, int direction);
/// What a sensitivity of 1 to 100 per cent makes of a gesture's tolerances.
struct TSensitivity {
    int ErrorMargin = 0, Deviation = 0;
};
TSensitivity SensitivityTolerances(int position);
/// Inserts before the current point (index) the midpoint of it and the one before it, or (0, 0) before the first;
/// answers the new point's index.
size_t InsertGesturePoint(TGesturePoints& points, size_t index);
/// The wait after each segment of a simulated drawing of that many points, in milliseconds; none without points.
std::optional<int> SimulationStepDelay(size_t pointCount);

// ---------------------------------------------------------------------------------------------------------------
// Conflicts

/// How much of gesture a path matches, in per cent, 0 when it does not: the run time's recognizer.
using TLikenessFn = std::function<double(const TGesturePoints& path, const TGesture& gesture)>;

struct TGestureConflict {
    TGesture Gesture;
    TGestureType Type = TGestureType::None;
    double Likeness = 0;
};
using TGestureConflicts = std::vector<TGestureConflict>;

/// The gestures that the edited one could be taken for: the standard ones, the other recorded ones (by identifier:
/// never the edited gesture's own earlier version) and the registered ones, each compared both ways. A gesture of
/// fewer than 3 points has none.
TGestureConflicts FindGestureConflicts(const TGesture& edited, const std::vector<TGesture>& standard,
                                       const TGestureItems& recorded, const TGestureItems& registered,
                                       const TLikenessFn& likeness);
/// "1 potential conflict detected. ..." or the plural.
std::string ConflictWarningText(size_t count);
/// "88%".
std::string LikenessText(double likeness);

// ---------------------------------------------------------------------------------------------------------------
// The Pascal unit that registers gestures with the run time

/// Letters, and digits after the first character, of text; "Untitled" when none; made unique among used (ignoring
/// case) with 1, 2, ..., and added to it; clashes, when given, refuses further identifiers.
std::string GestureIdentifier(std::string_view text, TStrings& used,
                              const std::function<bool(std::string_view)>& clashes = {});
/// The unit name of the file: its base name, which must be a unit name the compiler accepts (an identifier or
/// dotted identifiers, no reserved word, none of the units it uses). Throws for any other.
std::string GestureUnitName(std::string_view fileName);
/// The text of the unit for the file name (see GestureUnitName), lines ending in CR LF. Throws as that does.
std::string GestureUnitText(std::string_view fileName, const std::vector<TGesture>& gestures);
/// A Pascal string literal of text: quotes doubled, control characters as #n.
std::string PascalLiteral(std::string_view text);

}  // namespace tamsel
