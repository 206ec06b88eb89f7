#include "reallife/GPXReader.h"

#include "reallife/RealTrackError.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <locale.h>
#include <numbers>
#include <stdlib.h>
#include <utility>

namespace pm {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

enum class PathKind { other, trackPoint, routePoint, elevation, trackSegment, track, route };

// An element's key on the stack: the names the element paths are made of, and `other` for
// every other name and for an element outside the root's namespace.
enum class Key : unsigned char { other, gpx, trk, rte, trkseg, trkpt, rtept, ele };

Key keyOf(QStringView name)
{
    static constexpr std::pair<const char16_t *, Key> names[] = {
        {u"gpx", Key::gpx},       {u"trk", Key::trk},     {u"rte", Key::rte}, {u"trkseg", Key::trkseg},
        {u"trkpt", Key::trkpt},   {u"rtept", Key::rtept}, {u"ele", Key::ele},
    };
    for (const auto &[text, key] : names) {
        if (name == QStringView(text))
            return key;
    }
    return Key::other;
}

PathKind classify(const std::vector<Key> &stack)
{
    const auto is = [&](std::initializer_list<Key> keys) { return std::equal(stack.begin(), stack.end(), keys.begin(), keys.end()); };
    switch (stack.size()) {
    case 2:
        if (is({Key::gpx, Key::trk}))
            return PathKind::track;
        if (is({Key::gpx, Key::rte}))
            return PathKind::route;
        break;
    case 3:
        if (is({Key::gpx, Key::trk, Key::trkseg}))
            return PathKind::trackSegment;
        if (is({Key::gpx, Key::rte, Key::rtept}))
            return PathKind::routePoint;
        break;
    case 4:
        if (is({Key::gpx, Key::trk, Key::trkseg, Key::trkpt}))
            return PathKind::trackPoint;
        if (is({Key::gpx, Key::rte, Key::rtept, Key::ele}))
            return PathKind::elevation;
        break;
    case 5:
        if (is({Key::gpx, Key::trk, Key::trkseg, Key::trkpt, Key::ele}))
            return PathKind::elevation;
        break;
    default:
        break;
    }
    return PathKind::other;
}

// The length of `text` in UTF-8 (a lone surrogate as the replacement character).
qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

struct Fault {
    RealTrackError error;
};

// The state of one read.
class Reader {
public:
    explicit Reader(const ImportCancel &cancel) : m_cancel(cancel) {}

    void start(QXmlStreamReader &xml);
    void characters(QStringView text);
    void end(QStringView localName);

    std::vector<Key> stack;
    GPXReader::Segment current;
    GPXReader::Segment track;
    GPXReader::Segment route;
    int trackCount = 0;
    int routeCount = 0;
    int total = 0;
    std::optional<TrackFix> point;
    std::optional<QString> elevation;
    qsizetype elevationBytes = 0; // the UTF-8 length of `elevation`
    bool validRoot = false;
    QString rootNamespace;
    bool newSegment = false;

private:
    void finishSegment(bool isTrack);
    const ImportCancel &m_cancel;
};

void Reader::start(QXmlStreamReader &xml)
{
    if (stack.size() >= size_t(GPXReader::maxDepth) || xml.attributes().size() > GPXReader::maxAttributes
        || m_cancel.isCancelled())
        throw Fault{RealTrackError::limits};
    const QStringView name = xml.name();
    const QStringView ns = xml.namespaceUri();
    if (stack.empty()) {
        if (name != u"gpx")
            throw Fault{RealTrackError::format};
        rootNamespace = ns.toString();
        validRoot = true;
    }
    stack.push_back(ns == rootNamespace ? keyOf(name) : Key::other);
    const PathKind kind = classify(stack);
    if (kind == PathKind::trackPoint || kind == PathKind::routePoint) {
        if (++total > GPXReader::maxPoints)
            throw Fault{RealTrackError::limits};
        const QXmlStreamAttributes attributes = xml.attributes();
        const auto latitude = parseCNumber(attributes.value(QLatin1String("lat")).toUtf8());
        const auto longitude = parseCNumber(attributes.value(QLatin1String("lon")).toUtf8());
        if (!latitude || !longitude || !(std::abs(*latitude) <= 90) || !(std::abs(*longitude) <= 180))
            throw Fault{RealTrackError::coordinates};
        point = TrackFix{*latitude, *longitude, std::nullopt};
    } else if (kind == PathKind::elevation) {
        elevation = QString();
        elevationBytes = 0;
    }
}

void Reader::characters(QStringView text)
{
    if (!elevation)
        return;
    elevationBytes += utf8Length(text);
    if (elevationBytes > 80)
        throw Fault{RealTrackError::format};
    elevation->append(text);
}

void Reader::end(QStringView localName)
{
    const PathKind kind = classify(stack);
    if (elevation && localName == u"ele") {
        const auto value = parseCNumber(elevation->trimmed().toUtf8());
        if (value && *value >= -500 && *value <= 9000 && point)
            point->height = *value;
        elevation.reset();
    } else if (point && (kind == PathKind::trackPoint || kind == PathKind::routePoint)) {
        bool continues = false;
        double gap = 0;
        if (!current.points.empty() && stack[1] == Key::trk) {
            const TrackFix &last = current.points.back();
            gap = haversineDistance(last.latitude, last.longitude, point->latitude, point->longitude);
            const auto count = current.points.size();
            const bool jump = count >= 3 && gap > 5000 && gap > 40 * current.length / double(count - 1);
            continues = !(jump || (newSegment && gap > 15));
            if (!continues)
                finishSegment(true);
        }
        newSegment = false;
        if (continues)
            current.append(*point, gap);
        else
            current.append(*point);
        point.reset();
    } else if (kind == PathKind::trackSegment) {
        newSegment = true;
    } else if (kind == PathKind::track || kind == PathKind::route) {
        finishSegment(localName == u"trk");
        newSegment = false;
    }
    stack.pop_back();
}

void Reader::finishSegment(bool isTrack)
{
    if (current.length > 0) {
        GPXReader::Segment &best = isTrack ? track : route;
        if (current.length > best.length)
            best = std::move(current);
        ++(isTrack ? trackCount : routeCount);
    }
    current = {};
}

// Whether "<!" and `word` stand together anywhere in `bytes`. '<' is in every tag while '!' is
// rare, so the search goes by '!'.
bool containsDeclaration(const QByteArray &bytes, QByteArrayView word)
{
    for (qsizetype at = bytes.indexOf('!', 1); at > 0; at = bytes.indexOf('!', at + 1)) {
        if (bytes[at - 1] == '<' && QByteArrayView(bytes).sliced(at + 1).startsWith(word))
            return true;
    }
    return false;
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the chunk that starts at `from` ends: about GPXReader::chunkBytes on, moved back so that
// it neither splits a UTF-8 sequence nor ends in ']' (the XML reader misses a "]]>" in text
// that is split between two pieces of data); moved on instead when the whole chunk is one run
// of such bytes.
qsizetype chunkEnd(const QByteArray &bytes, qsizetype from)
{
    const qsizetype nominal = from + GPXReader::chunkBytes;
    if (nominal >= bytes.size())
        return bytes.size();
    const auto splits = [&](qsizetype at) { return isContinuationByte(bytes[at]) || bytes[at - 1] == ']'; };
    qsizetype end = nominal;
    while (end > from && splits(end))
        --end;
    if (end > from)
        return end;
    end = nominal;
    while (end < bytes.size() && splits(end))
        ++end;
    return end;
}

// Gives `xml` the bytes from `fed` on, a chunk at a time while it asks for more, and calls
// `token` with every token it reads. Returns when the reader has ended or failed, or when the
// bytes are used up; `fed` is then where the bytes not yet given start.
template <typename Token>
void readInChunks(QXmlStreamReader &xml, const QByteArray &bytes, qsizetype &fed, Token token)
{
    for (;;) {
        if (fed < bytes.size()) {
            const qsizetype end = chunkEnd(bytes, fed);
            xml.addData(QByteArray::fromRawData(bytes.constData() + fed, end - fed));
            fed = end;
        }
        while (!xml.atEnd())
            token(xml.readNext());
        if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || fed == bytes.size())
            return;
    }
}

} // namespace

double haversineDistance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    constexpr double degree = std::numbers::pi / 180;
    const double p1 = latitude1 * degree;
    const double p2 = latitude2 * degree;
    const double sLat = std::sin((p1 - p2) / 2);
    const double sLon = std::sin((longitude1 - longitude2) * degree / 2);
    const double a = std::clamp(sLat * sLat + std::cos(p1) * std::cos(p2) * sLon * sLon, 0.0, 1.0);
    return std::asin(std::sqrt(a)) * 12742017.6;
}

std::optional<double> parseCNumber(const QByteArray &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const char first = text.front();
    if (first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '\v' || first == '\f')
        return std::nullopt;
    const char *begin = text.constData();
    char *end = nullptr;
    const double value = strtod_l(begin, &end, cLocale());
    if (end != begin + text.size())
        return std::nullopt;
    return value;
}

void GPXReader::Segment::append(const TrackFix &fix)
{
    if (points.empty()) {
        points.push_back(fix);
        return;
    }
    const TrackFix &last = points.back();
    append(fix, haversineDistance(last.latitude, last.longitude, fix.latitude, fix.longitude));
}

void GPXReader::Segment::append(const TrackFix &fix, double d)
{
    if (!points.empty()) {
        TrackFix &last = points.back();
        if (d < 0.25) {
            if (!last.height)
                last.height = fix.height;
            return;
        }
        length += d;
    }
    points.push_back(fix);
}

GPXReader::Result GPXReader::read(const QByteArray &bytes, const ImportCancel &cancel)
{
    if (bytes.size() > maxBytes)
        throw RealTrackException(RealTrackError::limits);
    if (bytes.isEmpty() || bytes.contains('\0'))
        throw RealTrackException(RealTrackError::format);
    // Checked in place: no decoded copy of the text.
    if (!bytes.isValidUtf8())
        throw RealTrackException(RealTrackError::format);
    if (containsDeclaration(bytes, "DOCTYPE") || containsDeclaration(bytes, "ENTITY"))
        throw RealTrackException(RealTrackError::format);

    Reader reader(cancel);
    QXmlStreamReader xml;
    xml.setNamespaceProcessing(true);
    qsizetype fed = 0;
    bool wellFormed = false;
    std::optional<RealTrackError> fault;
    try {
        readInChunks(xml, bytes, fed, [&](QXmlStreamReader::TokenType token) {
            switch (token) {
            case QXmlStreamReader::StartElement:
                reader.start(xml);
                break;
            case QXmlStreamReader::Characters:
                reader.characters(xml.text());
                break;
            case QXmlStreamReader::EndElement:
                reader.end(xml.name());
                break;
            default:
                break;
            }
        });
        wellFormed = !xml.hasError();
        // The reader ends the document when its data runs out just after the root element,
        // though more bytes may follow. Only comments, processing instructions and white space
        // may: a reader of their own checks them behind an element.
        while (wellFormed && fed < bytes.size()) {
            QXmlStreamReader rest;
            rest.addData(QByteArrayLiteral("<rest/>"));
            readInChunks(rest, bytes, fed, [](QXmlStreamReader::TokenType) {});
            wellFormed = !rest.hasError();
        }
    } catch (const Fault &f) {
        fault = f.error;
    }
    if (cancel.isCancelled())
        throw TrackCancelledException();
    if (fault)
        throw RealTrackException(*fault);
    if (!wellFormed || !reader.validRoot || !reader.stack.empty())
        throw RealTrackException(RealTrackError::format);

    if (reader.track.length >= 20)
        return {std::move(reader.track.points), reader.trackCount > 1};
    if (reader.route.length != 0)
        return {std::move(reader.route.points), reader.routeCount > 1};
    if (reader.track.length > 0)
        return {std::move(reader.track.points), reader.trackCount > 1};
    throw RealTrackException(RealTrackError::missing);
}

} // namespace pm
