/*
 * Turns the bytes of one ride stream message into an OnlineEvent. decode() parses the document,
 * reads the envelope and then, by type, either has OnlineState::read() read the same root object
 * or builds a cheer from the name. The read functions fetch their keys through a WireIn and ask
 * ok() once at the end, so values read before that must not be relied on. JSON that cannot be read
 * ends as a DecodingError, readable content that is refused as an OnlineError.
 */
#include "online/OnlineEvent.h"

#include "base/TextRules.h"

namespace pm {

namespace {

// 0xFFFFFFFF, the largest unsigned 32-bit value; OnlineRider::read() accepts it and refuses
// anything above.
constexpr std::int64_t colorMax = 4294967295LL;
constexpr int nameMaxCharacters = 30;

// The records of an optional array of objects, each read by `read`; a missing or null key gives
// absent, anything that is not an array of such records fails `in`.
template <class T, class Read>
std::optional<QList<T>> readRecords(WireIn &in, QLatin1StringView key, Read read)
{
    // Null alone does not tell a missing key from a failure. Only in.ok() does, so the caller must
    // still ask it afterwards.
    const WireDocument::Node *array = in.optionalArray(key);
    if (!array)
        return std::nullopt;
    const WireDocument &doc = in.document();
    QList<T> out;
    out.reserve(array->length);
    // The elements are linked by node index, and index 0 marks the end of the chain.
    for (std::uint32_t i = array->first; i != 0; i = doc.node(i).next) {
        std::optional<T> record = read(doc, doc.node(i));
        // A single bad record fails the whole list and, through `in`, the object that contains it;
        // it is not skipped.
        if (!record) {
            in.fail();
            return std::nullopt;
        }
        out.append(std::move(*record));
    }
    return out;
}

bool isObject(const WireDocument::Node &node)
{
    return node.type == WireDocument::Type::object;
}

} // namespace

std::optional<OnlineRider> OnlineRider::read(const WireDocument &doc, const WireDocument::Node &object)
{
    // Array elements can be of any JSON type, so this is tested before a WireIn reads keys from
    // the node.
    if (!isObject(object))
        return std::nullopt;
    WireIn in(doc, object);
    OnlineRider r;
    r.id = in.requiredString(QLatin1StringView("id"));
    r.name = in.requiredString(QLatin1StringView("name"));
    r.distance = in.requiredDouble(QLatin1StringView("distance"));
    r.speed = in.requiredDouble(QLatin1StringView("speed"));
    r.watts = in.requiredInt(QLatin1StringView("watts"));
    r.rpm = in.requiredInt(QLatin1StringView("rpm"));
    r.bike = in.requiredString(QLatin1StringView("bike"));
    r.color = in.requiredInt(QLatin1StringView("color"));
    r.green = in.requiredBool(QLatin1StringView("green"));
    r.demo = in.requiredBool(QLatin1StringView("demo"));
    // Kept as text only; whether it describes a valid kit is not tested here, and sharedKit stays
    // unset.
    r.design = in.optionalString(QLatin1StringView("design"));
    // The colour arrives as a 64-bit integer, so its range needs a test of its own.
    if (!in.ok() || r.color < 0 || r.color > colorMax)
        return std::nullopt;
    return r;
}

std::optional<RealLocation> RealLocation::read(const WireDocument &doc, const WireDocument::Node &object)
{
    if (!isObject(object))
        return std::nullopt;
    WireIn in(doc, object);
    RealLocation l;
    l.id = in.requiredString(QLatin1StringView("id"));
    l.name = in.requiredString(QLatin1StringView("name"));
    l.latitude = in.requiredDouble(QLatin1StringView("latitude"));
    l.longitude = in.requiredDouble(QLatin1StringView("longitude"));
    l.trackID = in.requiredString(QLatin1StringView("trackID"));
    if (!in.ok())
        return std::nullopt;
    return l;
}

std::optional<OnlineState> OnlineState::read(const WireDocument &doc, const WireDocument::Node &object)
{
    // There is no object test here, unlike in the two readers above: decode() has already made it
    // for the root, and any other caller must do the same.
    WireIn in(doc, object);
    OnlineState s;
    s.count = in.requiredInt(QLatin1StringView("count"));
    // A missing list leaves `riders` empty, while `locations` below stays absent, so there the
    // difference between no list and an empty one is kept. A malformed list also lands in the
    // empty case, but ok() then refuses the whole state.
    if (auto riders = readRecords<OnlineRider>(in, QLatin1StringView("riders"), &OnlineRider::read))
        s.riders = std::move(*riders);
    s.green = in.requiredBool(QLatin1StringView("green"));
    s.pace = in.requiredDouble(QLatin1StringView("pace"));
    s.leader = in.requiredString(QLatin1StringView("leader"));
    s.best = in.requiredDouble(QLatin1StringView("best"));
    s.last = in.requiredDouble(QLatin1StringView("last"));
    s.designs = in.optionalBool(QLatin1StringView("designs"));
    s.mapAvailable = in.optionalBool(QLatin1StringView("mapAvailable"));
    s.locations = readRecords<RealLocation>(in, QLatin1StringView("locations"), &RealLocation::read);
    if (!in.ok())
        return std::nullopt;
    return s;
}

// Kept apart from read() so that decode() can answer differently: a missing `pace` is a
// DecodingError, while a pace of 25 is read without trouble and becomes badResponse. The limits
// themselves are accepted, so a pace of exactly 24 passes.
bool OnlineState::isAccepted() const
{
    // Written so that a value that is not a number fails every test.
    return count >= 1 && pace >= 0 && pace <= 24 && best >= 0 && best <= 86400 && last >= 0 && last <= 86400
        && textrules::characterCount(leader) <= nameMaxCharacters;
}

std::variant<OnlineEvent, OnlineError, DecodingError> OnlineEvent::decode(const QByteArray &message)
{
    const std::optional<WireDocument> doc = WireDocument::parse(message);
    if (!doc)
        return DecodingError{QStringLiteral("malformed JSON")};
    if (!isObject(doc->root()))
        return DecodingError{QStringLiteral("not a JSON object")};

    // The envelope first.
    WireIn header(*doc, doc->root());
    const QString type = header.requiredString(QLatin1StringView("type"));
    // Read before the type is looked at, so a `name` that the reader refuses fails a state message
    // as well.
    const std::optional<QString> name = header.optionalString(QLatin1StringView("name"));
    if (!header.ok())
        return DecodingError{QStringLiteral("bad message envelope")};

    if (type == QLatin1String("state")) {
        std::optional<OnlineState> state = OnlineState::read(*doc, doc->root());
        if (!state)
            return DecodingError{QStringLiteral("bad room state")};
        if (!state->isAccepted())
            return OnlineError::badResponse();
        OnlineEvent event;
        event.kind = Kind::state;
        event.state = std::move(*state);
        return event;
    }
    if (type == QLatin1String("cheer")) {
        // Optional in the envelope, the name is required here: a cheer with 30 characters passes,
        // one with none or 31 is refused.
        if (!name || name->isEmpty() || textrules::characterCount(*name) > nameMaxCharacters)
            return OnlineError::badResponse();
        OnlineEvent event;
        event.kind = Kind::cheer;
        event.cheerName = *name;
        return event;
    }
    // An unknown type is reported to the caller as an error, not silently ignored, so a new
    // message type needs its own branch above.
    return OnlineError::badResponse();
}

} // namespace pm
