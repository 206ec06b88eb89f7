/*
 * Turns GPX bytes into the points of one continuous section. The bytes are checked for size, valid
 * text and forbidden declarations, then the scanner walks them and calls the Reader for each start
 * tag, text piece and end tag. The Reader keeps the path of open elements on a stack, gathers
 * points into the current section and, where a section ends, keeps it if it is the longest of its
 * kind so far. Problems leave the scan as an internal exception, which is turned into the public
 * one after cancellation has been checked. At the end a track or a route is chosen by length.
 */
#include "reallife/GPXReader.h"

#include "reallife/RealTrackError.h"

#include "reallife/XmlScanner.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale.h>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <stdlib.h>
#include <utility>

namespace pm {

namespace {

// Made once and kept for the life of the process, so that the decimal point stays a dot whatever
// locale the program runs in.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// What an element means by its whole path. The same name elsewhere is other: an ele directly under
// a wpt is not the height of a track point.
enum class PathKind { other, trackPoint, routePoint, elevation, trackSegment, track, route };

// An element's key on the stack: the names the element paths are made of, and `other` for
// every other name and for an element outside the root's namespace.
enum class Key : unsigned char { other, gpx, trk, rte, trkseg, trkpt, rtept, ele };

Key keyOf(std::string_view name)
{
    static constexpr std::pair<std::string_view, Key> names[] = {
        {"gpx", Key::gpx},     {"trk", Key::trk},     {"rte", Key::rte}, {"trkseg", Key::trkseg},
        {"trkpt", Key::trkpt}, {"rtept", Key::rtept}, {"ele", Key::ele},
    };
    for (const auto &[text, key] : names) {
        if (name == text)
            return key;
    }
    return Key::other;
}

// Depth is compared first, then each key from the root. An ele inside an extension element of a
// trkpt lies at depth 6 and so comes out as other.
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

// Thrown from the scanner's callbacks to stop the scan at once; it is caught in GPXReader::read
// and does not leave this code.
struct Fault {
    RealTrackError error;
};

// Parses a number in place: `text` must be followed by a character no number goes on with.
std::optional<double> parseCNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const char first = text.front();
    // strtod would skip leading white space by itself, so it has to be refused beforehand.
    if (first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '\v' || first == '\f')
        return std::nullopt;
    // Plain decimals (most numbers in GPX files) read exactly as strtod reads them.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; })) {
        double value = 0;
        // A failure here is not final: the text goes on to strtod, which decides about values out
        // of range and malformed ones such as "1.2.3".
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
        if (error == std::errc() && end == text.data() + text.size())
            return value;
    }
    char *end = nullptr;
    const double value = strtod_l(text.data(), &end, cLocale());
    // strtod stops at the first character that does not fit, so "12abc" ends after two characters
    // and is refused. Exponents, "inf" and "nan" do pass, and callers must check the range.
    if (end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The number an attribute holds; none when it is missing or not a number.
std::optional<double> numberOf(std::span<const XmlScanner::Attribute> attributes, std::string_view name)
{
    for (const auto &a : attributes) {
        if (a.name != name)
            continue;
        // A raw value ends at its closing quote, which ends a number.
        if (a.plain)
            return parseCNumber(a.raw);
        // The decoded value lives in a string of its own, whose closing null ends the number.
        const std::string value = XmlScanner::value(a);
        return parseCNumber(std::string_view(value));
    }
    return std::nullopt;
}

// Trims white space as QString::trimmed does.
std::string_view trimmed(std::string_view text, QByteArray &buffer)
{
    // For ASCII the result is a view into the given text and nothing is copied. Otherwise it
    // points into the buffer, which must outlive it.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!text.empty() && space(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && space(text.back()))
            text.remove_suffix(1);
        return text;
    }
    buffer = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().toUtf8();
    return {buffer.constData(), std::size_t(buffer.size())};
}

// The state of one read.
class Reader final : public XmlScanner::Handler {
public:
    explicit Reader(const ImportCancel &cancel) : m_cancel(cancel) {}

    void startElement(std::string_view localName, bool inRootNamespace,
                      std::span<const XmlScanner::Attribute> attributes) override;
    void text(std::string_view piece) override;
    void endElement(std::string_view localName) override;

    // One entry for each open element, the root first; its size is the current depth.
    std::vector<Key> stack;
    // The section being built. The two below hold the longest finished one of each kind.
    GPXReader::Segment current;
    GPXReader::Segment track;
    GPXReader::Segment route;
    int trackCount = 0;
    int routeCount = 0;
    // Counts the points of the whole file, including those later merged or in sections that are
    // not kept.
    int total = 0;
    // Set from the start tag of a point to its end tag, so that a height read in between can be
    // added.
    std::optional<TrackFix> point;
    std::string elevation; // the text of the open height element, while wantsText is set
    bool validRoot = false;
    // Set when a trkseg closes and cleared by the next finished point, which decides whether the
    // gap between them is small enough to join.
    bool newSegment = false;

private:
    void finishSegment(bool isTrack);
    const ImportCancel &m_cancel;
};

void Reader::startElement(std::string_view name, bool inRootNamespace, std::span<const XmlScanner::Attribute> attributes)
{
    // Tested before the push, so at most 48 elements are open. A cancel also leaves by this fault,
    // but the reader's caller looks at the cancel flag first and reports it as cancelled.
    if (stack.size() >= size_t(GPXReader::maxDepth) || attributes.size() > size_t(GPXReader::maxAttributes)
        || m_cancel.isCancelled())
        throw Fault{RealTrackError::limits};
    if (stack.empty()) {
        if (name != "gpx")
            throw Fault{RealTrackError::format};
        validRoot = true;
    }
    // Foreign elements are pushed as well, because each end tag pops one entry.
    stack.push_back(inRootNamespace ? keyOf(name) : Key::other);
    const PathKind kind = classify(stack);
    if (kind == PathKind::trackPoint || kind == PathKind::routePoint) {
        // The 250000th point still passes and the next one throws.
        if (++total > GPXReader::maxPoints)
            throw Fault{RealTrackError::limits};
        const auto latitude = numberOf(attributes, "lat");
        const auto longitude = numberOf(attributes, "lon");
        // The comparisons are negated so that a NaN, which the number parser accepts, is refused
        // too.
        if (!latitude || !longitude || !(std::abs(*latitude) <= 90) || !(std::abs(*longitude) <= 180))
            throw Fault{RealTrackError::coordinates};
        point = TrackFix{*latitude, *longitude, std::nullopt};
    } else if (kind == PathKind::elevation) {
        wantsText = true;
        elevation.clear();
    }
}

void Reader::text(std::string_view piece)
{
    // Text may come in several pieces, so the limit covers their sum: 70 bytes held and a piece of
    // 11 are refused.
    if (elevation.size() + piece.size() > 80)
        throw Fault{RealTrackError::format};
    elevation += piece;
}

void Reader::endElement(std::string_view localName)
{
    const PathKind kind = classify(stack);
    if (wantsText && localName == "ele") {
        QByteArray buffer;
        // The trimmed text is followed by white space or the end of its string.
        const auto value = parseCNumber(trimmed(elevation, buffer));
        // A height that is unreadable or outside -500 to 9000 leaves the point without one and
        // does not fail the file. NaN fails both comparisons.
        if (value && *value >= -500 && *value <= 9000 && point)
            point->height = *value;
        wantsText = false;
    } else if (point && (kind == PathKind::trackPoint || kind == PathKind::routePoint)) {
        bool continues = false;
        double gap = 0;
        // Only track points are tested for gaps; route points are always appended to the current
        // section. The path has at least three entries here, so the second exists.
        if (!current.points.empty() && stack[1] == Key::trk) {
            const TrackFix &last = current.points.back();
            gap = haversineDistance(last.latitude, last.longitude, point->latitude, point->longitude);
            const auto count = current.points.size();
            // A jump needs three points before it, over 5000 m, and over 40 times the mean step.
            // With 11 points over 2000 m the mean is 200 m and the bound 8000 m: a gap of 6000 m
            // stays in the section, one of 9000 m splits it.
            const bool jump = count >= 3 && gap > 5000 && gap > 40 * current.length / double(count - 1);
            // A new trkseg that starts within 15 m of the last point carries the section on; one
            // 20 m away begins another.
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
        finishSegment(localName == "trk");
        newSegment = false;
    }
    // Popped last, since the path lookups above need the closing element still on the stack.
    stack.pop_back();
}

// A section without length, such as a single point, is neither kept nor counted. On a tie the
// earlier one stays, because only a strictly longer one replaces it.
void Reader::finishSegment(bool isTrack)
{
    if (current.length > 0) {
        GPXReader::Segment &best = isTrack ? track : route;
        if (current.length > best.length)
            best = std::move(current);
        ++(isTrack ? trackCount : routeCount);
    }
    // Also brings a moved-from section back to a known empty state.
    current = {};
}

// Whether "<!" and `word` stand together anywhere in `bytes`. '<' is in every tag while '!' is
// rare, so the search goes by '!'.
bool containsDeclaration(const QByteArray &bytes, QByteArrayView word)
{
    // The search starts at index 1 so that there is a byte before each match. Comments and
    // character data are searched too, so a declaration quoted there is refused as well.
    for (qsizetype at = bytes.indexOf('!', 1); at > 0; at = bytes.indexOf('!', at + 1)) {
        if (bytes[at - 1] == '<' && QByteArrayView(bytes).sliced(at + 1).startsWith(word))
            return true;
    }
    return false;
}

} // namespace

double haversineDistance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    constexpr double degree = std::numbers::pi / 180;
    const double p1 = latitude1 * degree;
    const double p2 = latitude2 * degree;
    const double sLat = std::sin((p1 - p2) / 2);
    const double sLon = std::sin((longitude1 - longitude2) * degree / 2);
    // Rounding could push the sum slightly above 1, where asin gives NaN; the clamp prevents that.
    const double a = std::clamp(sLat * sLat + std::cos(p1) * std::cos(p2) * sLon * sLon, 0.0, 1.0);
    // The factor is the sphere's diameter in metres. One degree of latitude comes to about 111195
    // m.
    return std::asin(std::sqrt(a)) * 12742017.6;
}

std::optional<double> parseCNumber(const QByteArray &text)
{
    return parseCNumber(std::string_view(text.constData(), std::size_t(text.size())));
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
        // A fix within 0.25 m of the last kept one is merged: it adds no length and only lends its
        // height if that is missing. Distance runs from the kept point, so slow movement still
        // adds up until a fix is far enough away.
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
    if (bytes.isEmpty())
        throw RealTrackException(RealTrackError::format);
    // Checked in place: no decoded copy of the text.
    if (!XmlScanner::isValidText(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        throw RealTrackException(RealTrackError::format);
    if (containsDeclaration(bytes, "DOCTYPE") || containsDeclaration(bytes, "ENTITY"))
        throw RealTrackException(RealTrackError::format);

    Reader reader(cancel);
    // Room for as many points as the file can hold (a point takes 24 bytes at least): the
    // points are not copied as they grow, and the room no point uses is never touched.
    reader.current.points.reserve(size_t(std::min<qsizetype>(bytes.size() / 24 + 1, maxPoints + 1)));
    std::optional<RealTrackError> fault;
    try {
        XmlScanner::scan(std::string_view(bytes.constData(), std::size_t(bytes.size())), reader);
    } catch (const Fault &f) {
        fault = f.error;
    } catch (const XmlScanner::Malformed &) {
        fault = RealTrackError::format;
    }
    // Goes before the fault, since a cancelled scan ends with a limits fault that would otherwise
    // hide the cancellation.
    if (cancel.isCancelled())
        throw TrackCancelledException();
    if (fault)
        throw RealTrackException(*fault);
    if (!reader.validRoot || !reader.stack.empty())
        throw RealTrackException(RealTrackError::format);

    // A track under 20 m gives way to a route with length: 12 m of track and a 3 km route yield
    // the route, while the same track alone is still returned.
    if (reader.track.length >= 20)
        return {std::move(reader.track.points), reader.trackCount > 1};
    if (reader.route.length != 0)
        return {std::move(reader.route.points), reader.routeCount > 1};
    if (reader.track.length > 0)
        return {std::move(reader.track.points), reader.trackCount > 1};
    throw RealTrackException(RealTrackError::missing);
}

} // namespace pm
