/*
 * Converts gestures between collection text, lists of items and Pascal source, and does the
 * arithmetic of the gesture editors. GesturesFromCollection and GesturesToCollection are the two
 * directions of the form text, while GestureUnitText writes the unit with the help of
 * GestureUnitName, GestureIdentifier and PascalLiteral. The functions keep no state between calls:
 * lists, the standard gestures and the recognizer come in as arguments. Text that cannot be read
 * and file names that cannot name a unit end in an Exception, whereas a failed search answers a
 * null pointer.
 */
#include "tamsel/GestureModel.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ranges>

#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/forms/FormTree.h"
#include "plugin-api/PascalSymbols.h"

namespace tamsel {
namespace {

// Compares ranges instead of asking the locale, so the bytes of letters outside ASCII count as no
// letters. Pascal identifiers built from these tests stay plain ASCII.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// A property's value as a gesture item holds it: a string's text, anything else as written.
std::string ValueText(const forms::TFormValue& value, std::string_view text) {
    // The span refers to the text that was parsed, so the caller must pass that same text here.
    return value.Kind == forms::TFormValueKind::String ? value.Text : std::string(value.Span.Of(text));
}

// The whole trimmed text must be one number. "-5" is read, while "12a", "12.5", an empty text and
// a number too large for int give nothing.
std::optional<int> ParseInt(std::string_view text) {
    text = TrimView(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A number is taken as it stands, even if no known gesture has it. Only a name is looked up, and
// one that the standard gestures lack throws.
int GestureIdOf(std::string_view text, const std::vector<TGesture>& standard) {
    if (const auto number = ParseInt(text))
        return *number;
    for (const auto& gesture : standard)
        if (SameText(gesture.Ident, text))
            return gesture.Id;
    throw Exception("'" + std::string(text) + "' names no gesture");
}

// "[goSkew, goRotate]" loses its brackets and is split at the commas. The length is tested first
// because front and back need a text that is not empty.
TStrings SetElements(std::string_view text) {
    text = TrimView(text);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        throw Exception("'" + std::string(text) + "' is no set");
    return SplitList(text.substr(1, text.size() - 2), ',');
}

/// One property of an item of a gesture collection.
void ReadGestureProperty(TGestureItem& item, std::string_view name, const std::string& value,
                         const std::vector<TGesture>& standard) {
    if (SameText(name, "GestureID"))
        item.Id = GestureIdOf(value, standard);
    else if (SameText(name, "Name"))
        item.Name = std::string(value);
    else if (SameText(name, "Action"))
        item.Action = std::string(value);
    else if (SameText(name, "Deviation") || SameText(name, "ErrorMargin")) {
        // One malformed tolerance throws and so ends the reading of the whole collection, instead
        // of leaving a default in its place.
        const auto number = ParseInt(value);
        if (!number)
            throw Exception(std::string(name) + " is no number: " + std::string(value));
        (SameText(name, "Deviation") ? item.Deviation : item.ErrorMargin) = *number;
    } else if (SameText(name, "Options"))
        item.Options = SetElements(value);
    else if (SameText(name, "Path"))
        item.Points = design::GesturePointsFromText(value);
    // Other properties of an item are not the editors' business.
}

}  // namespace

// Recorded identifiers count downwards, so the "first" bound is the upper one. -1 and -512 are
// both still Recorded and -513 is Registered, while 0 and 35 belong to no type.
TGestureType GestureTypeOf(int id) {
    if (id >= FirstStandardGesture && id <= LastStandardGesture)
        return TGestureType::Standard;
    if (id <= FirstRecordedGesture && id >= LastRecordedGesture)
        return TGestureType::Recorded;
    if (id < LastRecordedGesture)
        return TGestureType::Registered;
    return TGestureType::None;
}

TGestureItems GesturesFromCollection(std::string_view text, const std::vector<TGesture>& standard) {
    // Blanks before the bracket are allowed. An empty text is refused here as well; a collection
    // without items has to be written as "<>".
    if (!TrimView(text).starts_with('<'))
        throw Exception("A collection starts with <");
    const forms::TFormValue collection = forms::ReadFormValue(text);
    TGestureItems items;
    for (const forms::TFormItem& read : collection.CollectionItems) {
        auto& item = items.emplace_back();
        for (const forms::TFormProperty& property : read.Properties)
            ReadGestureProperty(item, property.Name, ValueText(property.Value, text), standard);
    }
    // Names are completed only after the reading, because an item may lack its name or give it
    // after the identifier. An item with identifier 1 and no name gets the standard gesture's; one
    // without a standard match stays unnamed.
    for (auto& item : items)
        if (item.Name.empty())
            if (const auto it = std::ranges::find(standard, item.Id, &TGesture::Id); it != standard.end())
                item.Name = it->Name;
    return items;
}

// Switches between quoted runs and control characters: a, line feed, b becomes 'a'#10'b', and it's
// becomes 'it''s'. The flag quoted tells whether a quote is open and has to be closed before a #
// or at the end.
std::string PascalLiteral(std::string_view text) {
    std::string result;
    bool quoted = false;
    for (const char c : text) {
        // Without the cast, bytes from 128 up would be negative where char is signed, and would be
        // written as control characters.
        if (static_cast<unsigned char>(c) < ' ') {
            if (quoted)
                result += '\'';
            quoted = false;
            result += '#' + std::to_string(static_cast<unsigned char>(c));
            continue;
        }
        if (!quoted)
            result += '\'';
        quoted = true;
        result += c;
        if (c == '\'')
            result += '\'';
    }
    if (quoted)
        result += '\'';
    // An empty text opens no quote above, so the empty literal has to be supplied here.
    return result.empty() ? "''" : result;
}

// The identifier goes out as a number even when the gesture has a name for it, so reading it back
// needs no standard gestures. No gestures give "<>", which GesturesFromCollection accepts.
std::string GesturesToCollection(const TGestureItems& gestures, bool withShapes) {
    std::string text = "<";
    for (const auto& item : gestures) {
        text += "\n  item";
        // The action is a component's name and goes in without quotes; without one the property is
        // left out.
        if (!item.Action.empty())
            text += "\n    Action = " + item.Action;
        if (withShapes) {
            text += "\n    Deviation = " + std::to_string(item.Deviation);
            text += "\n    ErrorMargin = " + std::to_string(item.ErrorMargin);
        }
        text += "\n    GestureID = " + std::to_string(item.Id);
        text += "\n    Name = " + PascalLiteral(item.Name);
        if (withShapes) {
            text += "\n    Options = [" + Join(item.Options, ", ") + "]";
            text += "\n    Path = " + PascalLiteral(design::GesturePointsToText(item.Points));
        }
        text += "\n  end";
    }
    return text + ">";
}

const TGestureItem* FindGesture(const TGestureItems& gestures, int id) {
    const auto it = std::ranges::find(gestures, id, &TGestureItem::Id);
    return it == gestures.end() ? nullptr : &*it;
}

// The pointer leads into the vector and holds only until gestures are added or removed. When an
// identifier occurs twice, the first gesture is found.
TGestureItem* FindGesture(TGestureItems& gestures, int id) {
    const auto it = std::ranges::find(gestures, id, &TGestureItem::Id);
    return it == gestures.end() ? nullptr : &*it;
}

// Upper and lower case differ here, so "wave" and "Wave" can stand in one list; GestureIdentifier,
// which ignores case, tells them apart in the exported unit.
const TGestureItem* FindGestureByName(const TGestureItems& gestures, std::string_view name) {
    const auto it = std::ranges::find(gestures, name, &TGestureItem::Name);
    return it == gestures.end() ? nullptr : &*it;
}

std::string GestureIdText(const TGesture& gesture) {
    return gesture.Ident.empty() ? std::to_string(gesture.Id) : gesture.Ident;
}

// Searches from the top each time, so gaps are filled again: with -1 and -3 in use the answer is
// -2.
int UniqueGestureId(const TGestureItems& gestures) {
    int id = FirstRecordedGesture;
    while (FindGesture(gestures, id))
        --id;
    return id;
}

std::string UniqueGestureName(std::string_view base, const TGestureItems& gestures) {
    std::string name(base);
    for (int n = 1; FindGestureByName(gestures, name); ++n)
        name = std::string(base) + std::to_string(n);
    return name;
}

// ---------------------------------------------------------------------------------------------------------------
// Geometry

int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Scales about the origin without moving the points there first, then adds the offsets. For (0,0)
// and (100,0) in a grid of 200, the width is 100 and the height of 0 counts as 50, so the scale is
// 2. The offsets become 0 and 100, and the points are displayed at (0,100) and (200,100).
TGestureScaling ScaleGesture(const TGesturePoints& points, int gridSize, bool recalculate,
                             const TGestureScaling& before) {
    TGestureScaling result = before;
    int maxX = 0, maxY = 0, minX = INT_MAX, minY = INT_MAX;
    for (const auto& p : points) {
        maxX = std::max(maxX, p.X), maxY = std::max(maxY, p.Y);
        minX = std::min(minX, p.X), minY = std::min(minY, p.Y);
    }
    // Without points the minima would still be INT_MAX and spoil the size. With zeros the size
    // becomes 50 by 50.
    if (points.empty())
        minX = minY = 0;
    // The size reaches from 0, not from the smallest coordinate; negative coordinates are added to
    // it. Points from -30 to 80 give a width of 110.
    int width = maxX, height = maxY;
    if (minX < 0)
        width += -minX;
    if (minY < 0)
        height += -minY;
    // A gesture that is narrow on one axis is shown as if it were 50 units wide there.
    if (std::abs(minX - width) < 50)
        width = std::abs(minX - 50);
    if (std::abs(minY - height) < 50)
        height = std::abs(minY - 50);
    // Keeps the division below from dividing by zero. Both sizes do get to 0 when every point is
    // at (50,50): the width of 50 counts as narrow and is replaced by |50 - 50|.
    if (width == 0 && height == 0) {
        result.Scale = 1.0;
    } else {
        result.Scale = static_cast<double>(gridSize) / (width > height ? width : height);
        // The scale follows the points on each call; only the offsets can be kept. The absolute
        // value keeps them from becoming negative.
        if (recalculate) {
            result.CenterOffsetX = std::abs(RoundEven((maxX - minX) * result.Scale) - gridSize) / 2;
            result.CenterOffsetY = std::abs(RoundEven((maxY - minY) * result.Scale) - gridSize) / 2;
        }
    }
    // The result began as a copy of the earlier scaling, whose points would otherwise stay in
    // front of the new ones.
    result.Display.clear();
    for (const auto& p : points)
        result.Display.push_back({RoundEven(p.X * result.Scale) + result.CenterOffsetX,
                                  RoundEven(p.Y * result.Scale) + result.CenterOffsetY});
    return result;
}

TGesturePoints ScaleGesturePoints(const TGesturePoints& points, int size) {
    // The minimum and maximum below need at least one point.
    if (points.empty())
        return {};
    const auto [minX, maxX] = std::ranges::minmax(points | std::views::transform(&TGesturePoint::X));
    const auto [minY, maxY] = std::ranges::minmax(points | std::views::transform(&TGesturePoint::Y));
    // At least 1, so that points which all coincide do not divide by zero. For (10,10) and (30,20)
    // with a size of 24 the larger side is 20, and the second point goes to (24,12).
    const int larger = std::max({maxX - minX, maxY - minY, 1});
    TGesturePoints scaled;
    for (const auto& p : points)
        scaled.push_back({RoundEven(double(p.X - minX) * size / larger), RoundEven(double(p.Y - minY) * size / larger)});
    return scaled;
}

bool IsBoundaryPoint(const TGesturePoints& points, size_t index) {
    // Also covers an empty list, for which the box below could not be computed.
    if (index >= points.size())
        return false;
    const auto [minX, maxX] = std::ranges::minmax(points | std::views::transform(&TGesturePoint::X));
    const auto [minY, maxY] = std::ranges::minmax(points | std::views::transform(&TGesturePoint::Y));
    const auto& p = points[index];
    // Touching one side is enough: in a box from (0,0) to (10,10), the point (10,4) is on the
    // boundary and (5,5) is not.
    return !(p.X > minX && p.X < maxX && p.Y > minY && p.Y < maxY);
}

// Steps until the sum is a multiple of 5: 12 gives 3 upwards and -2 downwards, and 15 gives 5
// upwards. The direction must not be 0, or the loop would not end for a coordinate between two
// multiples.
int SnapOffset(int coordinate, int direction) {
    int offset = direction;
    while ((coordinate + offset) % 5 != 0)
        offset += direction;
    return offset;
}

TSensitivity SensitivityTolerances(int position) {
    position = std::clamp(position, 1, 100);
    // The error margin falls evenly and the deviation with the square of the position: 1 gives 99
    // and 46, 50 gives 50 and 36, 100 gives 0 and 6. Dividing by 100.0 keeps the fraction until
    // the rounding.
    return {.ErrorMargin = 100 - position,
            .Deviation = RoundEven((100 - position * position / 100.0) / 2.5 + 6)};
}

size_t InsertGesturePoint(TGesturePoints& points, size_t index) {
    if (index == 0 || index >= points.size()) {
        if (index == 0 || points.empty()) {
            points.insert(points.begin(), TGesturePoint{0, 0});
            return 0;
        }
        index = points.size() - 1;
    }
    const auto& from = points[index - 1];
    const auto& to = points[index];
    // Computed before the insertion, which may move the elements and leave from and to dangling.
    // Halves are cut off: between (0,0) and (5,9) the new point is (2,4).
    const TGesturePoint middle{(from.X + to.X) / 2, (from.Y + to.Y) / 2};
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(index), middle);
    return index;
}

std::optional<int> SimulationStepDelay(size_t pointCount) {
    // A gesture read from a file may come without points: there is nothing to play then.
    if (pointCount == 0)
        return std::nullopt;
    const int count = static_cast<int>(pointCount);
    // Each full 15 points add 40 ms to a base of 200 ms, and the sum is shared among the points in
    // whole milliseconds. 5 points wait 40 ms each and 30 points 280 / 30 = 9 ms; for long
    // gestures the wait settles at 2 ms.
    return ((count / 15) * 40 + 200) / count;
}

// ---------------------------------------------------------------------------------------------------------------
// Conflicts

TGestureConflicts FindGestureConflicts(const TGesture& edited, const std::vector<TGesture>& standard,
                                       const TGestureItems& recorded, const TGestureItems& registered,
                                       const TLikenessFn& likeness) {
    TGestureConflicts conflicts;
    if (edited.Points.size() <= 2)
        return conflicts;
    // The recognizer may answer differently when path and gesture change places, so both
    // directions are asked. One match is enough, and the larger value is kept: 0 and 72 make a
    // conflict of 72.
    auto compare = [&](const TGesture& candidate, TGestureType type) {
        const double there = likeness(edited.Points, candidate);
        const double back = likeness(candidate.Points, edited);
        if (there != 0 || back != 0)
            conflicts.push_back({candidate, type, std::max(there, back)});
    };
    // Entries outside 1 to 34 and standard gestures without a shape are passed over, as there is
    // nothing to compare.
    for (const auto& gesture : standard)
        if (GestureTypeOf(gesture.Id) == TGestureType::Standard && !gesture.Points.empty())
            compare(gesture, TGestureType::Standard);
    // The list may hold the edited gesture's earlier version under the same identifier, which
    // would otherwise be reported as a conflict with itself.
    for (const auto& gesture : recorded)
        if (gesture.Id != edited.Id)
            compare(gesture, TGestureType::Recorded);
    for (const auto& gesture : registered)
        compare(gesture, TGestureType::Registered);
    return conflicts;
}

std::string ConflictWarningText(size_t count) {
    return std::to_string(count) +
           (count == 1 ? " potential conflict detected. Click here for details."
                       : " potential conflicts detected. Click here for details.");
}

// Rounded first, as std::to_string would write a double with six decimals. A conflict with a
// likeness of 0.4 reads "0%".
std::string LikenessText(double likeness) { return std::to_string(RoundEven(likeness)) + "%"; }

// ---------------------------------------------------------------------------------------------------------------
// The Pascal unit

std::string GestureIdentifier(std::string_view text, TStrings& used, const std::function<bool(std::string_view)>& clashes) {
    std::string base;
    // The digit test looks at the place in the text, not in the result: "2nd Wave" becomes
    // "ndWave", but "-2x" becomes "2x". GestureUnitText puts the result behind a prefix, where a
    // leading digit is allowed.
    for (size_t i = 0; i < text.size(); ++i)
        if (IsAsciiLetter(text[i]) || (i > 0 && IsDigit(text[i])))
            base += text[i];
    if (base.empty())
        base = "Untitled";
    // Ignores case because Pascal does: "wave" and "Wave" would be the same identifier in the
    // unit.
    auto taken = [&](const std::string& name) {
        return std::ranges::any_of(used, [&](const std::string& u) { return SameText(u, name); });
    };
    std::string identifier = base;
    // The number is appended to the base on each try, giving Wave, Wave1, Wave2, until a name is
    // neither used nor refused by clashes.
    for (int n = 1; taken(identifier) || (clashes && clashes(identifier)); ++n)
        identifier = base + std::to_string(n);
    // The next call with the same list has to see this name.
    used.push_back(identifier);
    return identifier;
}

namespace {

std::string PointsText(const TGesturePoints& points) {
    std::string text;
    size_t reference = 0;
    bool first = true;
    for (const auto& p : points) {
        text += "Point(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + "), ";
        // The first break comes after 25 characters, where the line that holds the text reaches 76; later ones
        // after each further 70.
        if (first ? text.size() >= 25 : text.size() >= reference + 70) {
            // The reference is taken after the break and its indentation, so the next 70
            // characters count from the first point of the new line.
            text += "\r\n    ";
            reference = text.size();
            first = false;
        }
    }
    // Each point ends in a comma, so the last comma is the one too many. Erasing from there also
    // removes a line break that followed the last point. Without points the text stays empty.
    if (const auto comma = text.rfind(','); comma != std::string::npos)
        text.erase(comma);
    return text;
}

std::string OptionsText(const TStrings& options) {
    // Going through the known names gives their fixed order, drops unknown options and writes
    // repeated ones once: goRotate, goSkew comes out as "goSkew, goRotate".
    TStrings ordered;
    for (const char* name : GestureOptionNames)
        if (std::ranges::any_of(options, [&](const std::string& o) { return SameText(o, name); }))
            ordered.push_back(name);
    return Join(ordered, ", ");
}

}  // namespace

std::string GestureUnitName(std::string_view fileName) {
    const std::string name = ChangeFileExt(ExtractFileName(fileName), "");
    // The compiler finds a unit by its file's name, so the unit is named exactly like the file; any name that
    // cannot be one is refused before anything is written.
    auto segmentIsName = [](std::string_view segment) {
        return !segment.empty() && !IsDigit(segment.front()) && !dravel::IsPascalReservedWord(segment) &&
               std::ranges::all_of(segment, [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; });
    };
    bool valid = !name.empty();
    for (size_t start = 0; valid;) {
        const size_t dot = name.find('.', start);
        // For the last segment dot is npos, and substr cuts the oversized length at the end of the
        // name. "My.Waves.pas" is tested as "My" and "Waves"; "A..B.pas" fails on its empty
        // segment.
        valid = segmentIsName(std::string_view(name).substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // The unit cannot use itself.
    for (const char* used : {"Controls", "Gestures", "GestureMgr", "Types", "SysUtils"})
        valid = valid && !SameText(name, used);
    if (!valid)
        throw Exception("\"" + ExtractFileName(fileName) + "\" cannot hold a Pascal unit: " +
                        "its name must be an identifier (letters, digits and \"_\", not starting with a digit) " +
                        "that is no reserved word and no unit the gestures use");
    return name;
}

std::string GestureUnitText(std::string_view fileName, const std::vector<TGesture>& gestures) {
    // Comes first, so a file name that cannot hold a unit throws before any text is built.
    const std::string unitName = GestureUnitName(fileName);
    // A gesture's names must differ from the unit's, which a file named like them would otherwise repeat.
    auto clashes = [&](std::string_view id) {
        const std::string name(id);
        // Both generated names are tested. In a unit named "GestureID_Wave", a gesture "Wave" is
        // refused and becomes "Wave1".
        return SameText("GestureID_" + name, unitName) || SameText("T" + name + "GestureItem", unitName);
    };
    TStrings used;
    // One pass over the gestures fills four lists, because each gesture contributes to separate
    // sections: a variable in the interface, a class and its methods in the implementation, and a
    // call in the initialization.
    TStrings variables, registrations, types, blocks;
    for (const auto& gesture : gestures) {
        const std::string id = GestureIdentifier(gesture.Name, used, clashes);
        const std::string item = "T" + id + "GestureItem";
        variables.push_back("  GestureID_" + id + ": TGestureID;");
        // The generated Register has an empty body. The call matters because it makes the program
        // use the class, so that its class constructor runs and registers the gesture.
        registrations.push_back("  " + item + ".Register;");
        // The plain literals are wrapped because a braced list in a range-based for needs elements
        // of one type.
        for (const std::string& line : {"  " + item + " = class(TGestureCollectionItem)", std::string("  private"),
                                        std::string("    class var FGestureItem: TGestureCollectionItem;"),
                                        std::string("    class constructor Create;"),
                                        std::string("    class destructor Destroy;"), std::string("  public"),
                                        std::string("    class procedure Register;"), std::string("  end;"),
                                        std::string()})
            types.push_back(line);
        // In the generated constructor the item gets its shape, tolerances and name before
        // RegisterGesture is called, and the identifier that call returns goes into the interface
        // variable. The destructor needs that variable to unregister the gesture, and frees the
        // item only afterwards.
        for (const std::string& line : {
                 "{ " + item + " }",
                 std::string(),
                 "class constructor " + item + ".Create;",
                 std::string("begin"),
                 "  FGestureItem := " + item + ".Create(nil);",
                 "  FGestureItem.Points := TGesturePointArray.Create(" + PointsText(gesture.Points) + ");",
                 "  FGestureItem.Deviation := " + std::to_string(gesture.Deviation) + ";",
                 "  FGestureItem.ErrorMargin := " + std::to_string(gesture.ErrorMargin) + ";",
                 "  FGestureItem.Options := [" + OptionsText(gesture.Options) + "];",
                 // The name may come from a file of gestures: it goes in as a literal, whatever it holds.
                 "  FGestureItem.Name := " + PascalLiteral(gesture.Name) + ";",
                 "  GestureID_" + id + " := TGestureManager.RegisterGesture(FGestureItem);",
                 std::string("end;"),
                 std::string(),
                 "class destructor " + item + ".Destroy;",
                 std::string("begin"),
                 "  TGestureManager.UnregisterGesture(GestureID_" + id + ");",
                 std::string("  FreeAndNil(FGestureItem);"),
                 std::string("end;"),
                 std::string(),
                 "class procedure " + item + ".Register;",
                 std::string("begin"),
                 std::string("  // Force class constructor to be executed"),
                 std::string("end;"),
                 std::string(),
             })
            blocks.push_back(line);
    }
    // Pascal fixes the order of the sections, and the types must come before the method bodies
    // that refer to them.
    TStrings lines{"unit " + unitName + ";", "", "interface", "", "uses", "  Controls;", "", "var"};
    lines.insert(lines.end(), variables.begin(), variables.end());
    lines.insert(lines.end(), {"", "implementation", "", "uses", "  Gestures, GestureMgr, Types, SysUtils;", "",
                               "type"});
    lines.insert(lines.end(), types.begin(), types.end());
    lines.push_back("");
    lines.insert(lines.end(), blocks.begin(), blocks.end());
    lines.push_back("initialization");
    lines.insert(lines.end(), registrations.begin(), registrations.end());
    lines.push_back("end.");
    // Each line gets its ending here, the final "end." included; only the breaks inside a long
    // list of points come from PointsText.
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

}  // namespace tamsel
