/*
 * Reads and writes GUIDs, keeps the registry that leads from a GUID to an interface, and searches
 * an object and its delegates for an interface. A search goes depth first: AskObject tests the
 * object itself, then AskDelegates lets it offer its delegates to the same query, which comes back
 * to AskObject for each one offered.
 */
#include "base/Interfaces.h"

#include <random>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"

inline namespace tessel {
namespace {

// Places in the finished text without braces, each counting the dashes before it; ToString
// therefore has to insert them in ascending order.
constexpr size_t GuidDashes[] = {8, 13, 18, 23};

std::map<TGuid, TInterfaceId>& KnownInterfaces() {
    // Built on first use, so units may register from their init routines in whatever order these
    // run.
    static std::map<TGuid, TInterfaceId> interfaces;
    return interfaces;
}

}  // namespace

std::optional<TGuid> TGuid::Parse(std::string_view text) {
    if (text.starts_with('{') && text.ends_with('}'))
        text = text.substr(1, text.size() - 2);
    if (text.size() != 36 || !std::ranges::all_of(GuidDashes, [&](size_t at) { return text[at] == '-'; }))
        return std::nullopt;
    TGuid guid;
    const auto bytes = HexToBytes(ReplaceStr(text, "-", ""));
    // A dash too many passes the test above but leaves fewer than 32 digits, so the count of bytes
    // is checked too.
    if (!bytes || bytes->size() != guid.Bytes.size())
        return std::nullopt;
    std::ranges::copy(*bytes, guid.Bytes.begin());
    return guid;
}

TGuid TGuid::Generate() {
    std::random_device random;
    TGuid guid;
    std::ranges::generate(guid.Bytes, [&] { return static_cast<uint8_t>(random()); });
    guid.Bytes[6] = (guid.Bytes[6] & 0x0F) | 0x40;  // version: random
    guid.Bytes[8] = (guid.Bytes[8] & 0x3F) | 0x80;  // variant: standard
    return guid;
}

std::string TGuid::ToString() const {
    std::string text = BytesToHex(std::string(Bytes.begin(), Bytes.end()));
    for (size_t at : GuidDashes)
        text.insert(at, "-");
    return "{" + text + "}";
}

std::string TInterfaceId::Name() const {
    return ClassName(*FType);
}

void RegisterInterface(std::string_view guid, TInterfaceId id) {
    const auto parsed = TGuid::Parse(guid);
    if (!parsed)
        throw EConvertError(Format("'%s' is not a valid GUID value", guid));
    // Registering a GUID again replaces its earlier interface.
    KnownInterfaces().insert_or_assign(*parsed, id);
}

std::optional<TInterfaceId> FindInterface(const TGuid& guid) {
    const auto found = KnownInterfaces().find(guid);
    return found == KnownInterfaces().end() ? std::nullopt : std::optional(found->second);
}

// One step of the path from the object now asked back to the first; each lives in the stack frame
// of its AskDelegates call.
struct TInterfaceQuery::TVisit {
    const TObject* Object;
    const TVisit* From;
};

// Looks at the current path only, which is enough to end a ring; an object reached again by
// another branch is asked again.
bool TInterfaceQuery::Visited(const TObject* candidate) const {
    for (const TVisit* visit = FPath; visit; visit = visit->From)
        if (visit->Object == candidate)
            return true;
    return false;
}

bool TInterfaceQuery::AskObject(TObject* candidate) {
    if (!candidate || Visited(candidate))
        return false;
    if (FId.IsImplementedBy(candidate)) {
        FAnswer = candidate;
        return true;
    }
    return AskDelegates(candidate);
}

bool TInterfaceQuery::AskDelegatesOf(TObject* candidate) {
    return candidate && !Visited(candidate) && AskDelegates(candidate);
}

bool TInterfaceQuery::AskDelegates(TObject* candidate) {
    const TVisit visit{candidate, FPath};
    FPath = &visit;
    const bool found = candidate->QueryDelegates(*this);
    // The visit ends with this call, so the path must be back at the caller's step before
    // returning.
    FPath = visit.From;
    return found;
}

Ref<TObject> QueryInterface(TObject* object, TInterfaceId id) {
    TInterfaceQuery query(id);
    return query.Ask(object) ? query.Answer() : nullptr;
}

Ref<TObject> QueryInterface(TObject* object, const TGuid& guid) {
    const auto id = FindInterface(guid);
    return id ? QueryInterface(object, *id) : nullptr;
}

void ThrowInterfaceNotSupported(TInterfaceId id) {
    throw EIntfCastError(Format("Interface not supported: %s", id.Name()));
}

}  // namespace tessel
