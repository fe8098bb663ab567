/*
 * Converts gestures and their paths to the text the design library takes, and reads its answers
 * back. Outgoing JSON is written by hand as a bare array, while incoming documents are parsed and
 * must carry the expected version before their fields are read. Malformed path text and a wrong
 * version both end in EDesignError.
 */
#include "design-runtime/DesignGestures.h"

#include <charconv>

#include "base/Format.h"
#include "base/Json.h"
#include "base/Text.h"
#include "design-runtime/DesignError.h"

namespace design {
namespace {

constexpr int64_t GestureDocumentVersion = 1;

void AppendString(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20)
            json += Format("\\u%04x", int(c));
        else
            json += c;
    }
    json += '"';
}

TGesture GestureOf(const TJsonValue& value) {
    TGesture gesture;
    gesture.Id = int32_t(value["id"].AsInteger(0));
    gesture.Ident = value["ident"].Text();
    gesture.Name = value["name"].Text();
    for (const auto& option : value["options"].Items())
        gesture.Options.push_back(option.Text());
    // The fallback of 20 matches the defaults of TGesture, so a document without tolerances gives
    // the same gesture as a fresh one.
    gesture.Deviation = int32_t(value["deviation"].AsInteger(20));
    gesture.ErrorMargin = int32_t(value["errorMargin"].AsInteger(20));
    for (const auto& point : value["points"].Items())
        gesture.Points.push_back({int32_t(point.At(0).AsInteger(0)), int32_t(point.At(1).AsInteger(0))});
    gesture.Unit = value["unit"].Text();
    return gesture;
}

// Hands its argument back so that the check can stand in front of a lookup. The result refers into
// the document, which the callers therefore keep in a local. A missing version counts as 0 and is
// refused.
const TJsonValue& CheckedDocument(const TJsonValue& document) {
    if (document["version"].AsInteger(0) != GestureDocumentVersion)
        throw EDesignError(Format("The design library speaks version %d of gestures; the IDE speaks version %d",
                                  int(document["version"].AsInteger(0)), int(GestureDocumentVersion)));
    return document;
}

}  // namespace

std::string GesturePointsToText(const std::vector<TGesturePoint>& points) {
    std::string text;
    for (const auto& point : points) {
        if (!text.empty())
            text += ' ';
        text += Format("%d,%d", point.X, point.Y);
    }
    return text;
}

// "10,20 30,40" gives two points, and doubled blanks are skipped. Both numbers must fill their
// side of the first comma entirely, so "1,2x" and "1,2,3" are refused, as is a number beyond 32
// bits.
std::vector<TGesturePoint> GesturePointsFromText(std::string_view text) {
    std::vector<TGesturePoint> points;
    for (const auto& pair : Split(text, " ")) {
        if (pair.empty())
            continue;
        const auto comma = pair.find(',');
        TGesturePoint point;
        const auto x = std::from_chars(pair.data(), pair.data() + (comma == std::string::npos ? 0 : comma), point.X);
        const auto y = comma == std::string::npos
                           ? std::from_chars_result{nullptr, std::errc::invalid_argument}
                           : std::from_chars(pair.data() + comma + 1, pair.data() + pair.size(), point.Y);
        if (comma == std::string::npos || x.ec != std::errc() || y.ec != std::errc() ||
            x.ptr != pair.data() + comma || y.ptr != pair.data() + pair.size())
            throw EDesignError(Format("'%s' is no point of a gesture", std::string(pair)));
        points.push_back(point);
    }
    return points;
}

// Ident and Unit are not written, so they do not survive a round trip through this text.
std::string GesturesToJson(const std::vector<TGesture>& gestures) {
    std::string json = "[";
    for (const auto& gesture : gestures) {
        // The opening bracket is one character, so a greater size means that a gesture came
        // before.
        if (json.size() > 1)
            json += ',';
        json += Format("{\"id\":%d,\"name\":", gesture.Id);
        AppendString(json, gesture.Name);
        json += ",\"options\":[";
        for (size_t i = 0; i < gesture.Options.size(); ++i) {
            if (i > 0)
                json += ',';
            AppendString(json, gesture.Options[i]);
        }
        json += Format("],\"deviation\":%d,\"errorMargin\":%d,\"points\":[", gesture.Deviation, gesture.ErrorMargin);
        for (size_t i = 0; i < gesture.Points.size(); ++i)
            json += Format(i == 0 ? "[%d,%d]" : ",[%d,%d]", gesture.Points[i].X, gesture.Points[i].Y);
        json += "]}";
    }
    return json + "]";
}

std::vector<TGesture> GesturesFromJson(std::string_view text) {
    const TJsonValue document = ParseJson(text);
    std::vector<TGesture> gestures;
    for (const auto& item : CheckedDocument(document)["gestures"].Items())
        gestures.push_back(GestureOf(item));
    return gestures;
}

TGestureMatch GestureMatchFromJson(std::string_view text) {
    const TJsonValue document = ParseJson(text);
    const TJsonValue& answer = CheckedDocument(document);
    return {.Id = int32_t(answer["id"].AsInteger(0)),
            .Name = answer["name"].Text(),
            .Likeness = answer["likeness"].IsNull() ? 0.0 : answer["likeness"].AsNumber()};
}

}  // namespace design
