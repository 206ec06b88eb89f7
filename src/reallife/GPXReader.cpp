#include "reallife/GPXReader.h"

#include "reallife/RealTrackError.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <locale.h>
#include <numbers>
#include <stdlib.h>

namespace pm {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

enum class PathKind { other, trackPoint, routePoint, elevation, trackSegment, track, route };

PathKind classify(const std::vector<QString> &stack)
{
    const auto is = [&](std::initializer_list<const char16_t *> keys) {
        if (stack.size() != keys.size())
            return false;
        size_t i = 0;
        for (const char16_t *key : keys) {
            if (stack[i++] != QStringView(key))
                return false;
        }
        return true;
    };
    switch (stack.size()) {
    case 2:
        if (is({u"gpx", u"trk"}))
            return PathKind::track;
        if (is({u"gpx", u"rte"}))
            return PathKind::route;
        break;
    case 3:
        if (is({u"gpx", u"trk", u"trkseg"}))
            return PathKind::trackSegment;
        if (is({u"gpx", u"rte", u"rtept"}))
            return PathKind::routePoint;
        break;
    case 4:
        if (is({u"gpx", u"trk", u"trkseg", u"trkpt"}))
            return PathKind::trackPoint;
        if (is({u"gpx", u"rte", u"rtept", u"ele"}))
            return PathKind::elevation;
        break;
    case 5:
        if (is({u"gpx", u"trk", u"trkseg", u"trkpt", u"ele"}))
            return PathKind::elevation;
        break;
    default:
        break;
    }
    return PathKind::other;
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

    std::vector<QString> stack;
    GPXReader::Segment current;
    GPXReader::Segment track;
    GPXReader::Segment route;
    int trackCount = 0;
    int routeCount = 0;
    int total = 0;
    std::optional<TrackFix> point;
    std::optional<QString> elevation;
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
    stack.push_back(ns == rootNamespace ? name.toString() : QString());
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
    }
}

void Reader::characters(QStringView text)
{
    if (!elevation)
        return;
    if (elevation->toUtf8().size() + text.toUtf8().size() > 80)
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
        if (!current.points.empty() && stack[1] == u"trk") {
            const TrackFix &last = current.points.back();
            const double gap = haversineDistance(last.latitude, last.longitude, point->latitude, point->longitude);
            const auto count = current.points.size();
            const bool jump = count >= 3 && gap > 5000 && gap > 40 * current.length / double(count - 1);
            if (jump || (newSegment && gap > 15))
                finishSegment(true);
        }
        newSegment = false;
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
    if (!points.empty()) {
        TrackFix &last = points.back();
        const double d = haversineDistance(last.latitude, last.longitude, fix.latitude, fix.longitude);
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
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError())
            throw RealTrackException(RealTrackError::format);
    }
    if (bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY"))
        throw RealTrackException(RealTrackError::format);

    Reader reader(cancel);
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(true);
    std::optional<RealTrackError> fault;
    try {
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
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
        }
    } catch (const Fault &f) {
        fault = f.error;
    }
    if (cancel.isCancelled())
        throw TrackCancelledException();
    if (fault)
        throw RealTrackException(*fault);
    if (xml.hasError() || !reader.validRoot || !reader.stack.empty())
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
