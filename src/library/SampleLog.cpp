// The per-ride sample log "<ride id>.csv": writing and reading.
#include "library/Library.h"

#include "library/LibraryError.h"
#include "library/LibraryFiles.h"

#include "ride/FixedText.h"
#include "ride/JsonFields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pm {

namespace {

void appendInt(QByteArray &out, std::int64_t v)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // always fits. std::to_chars writes no terminating zero; the length comes from the end pointer
    // it returns.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

// A non-finite value never reaches the file (the reader would refuse the whole log): the
// column keeps its last finite value.
double finiteOr(double v, double &last)
{
    // The caller holds one `last` per column: after 12.5, a NaN writes 12.5 again. Before the
    // first finite value, the column shows what the caller started `last` with.
    if (std::isfinite(v))
        last = v;
    return last;
}

// An optional sign and decimal digits that fit a signed 64-bit value.
std::optional<std::int64_t> parseInteger(QStringView field)
{
    // The length limit keeps the copy below inside the 41-byte buffer, so a number padded with
    // zeros beyond 40 characters is refused too.
    if (field.isEmpty() || field.size() > 40)
        return std::nullopt;
    char buf[41] = {};
    qsizetype n = 0;
    for (QChar c : field) {
        // Refused before narrowing: cut to one byte, U+0131 would turn into 0x31, the digit 1.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        buf[n++] = char(c.unicode());
    }
    const char *begin = buf;
    const char *end = buf + n;
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    // A sign without digits is not a number.
    if (begin == end)
        return std::nullopt;
    for (const char *p = begin; p < end; ++p)
        if (*p < '0' || *p > '9')
            return std::nullopt;
    // Parse the magnitude as unsigned so that the most negative value fits too.
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(begin, end, magnitude);
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    // The magnitude of the most negative value, 2^63, has no positive signed form. It is negated
    // as -(2^63 - 1) - 1, which stays in range at each step; zero goes apart because magnitude - 1
    // would wrap around.
    if (negative) {
        if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1)
            return std::nullopt;
        return magnitude == 0 ? 0 : -std::int64_t(magnitude - 1) - 1;
    }
    if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return std::int64_t(magnitude);
}

// Plain decimal or exponent notation (also the words for infinity and NaN, which then fail the
// finiteness rule), with an optional leading sign.
std::optional<double> parseReal(QStringView field)
{
    if (field.isEmpty() || field.size() > 400)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(field.size());
    for (QChar c : field) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // std::from_chars takes a minus but no plus, so the plus is skipped here. Without the check
    // for a second sign, "+-5" would be read as -5.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return std::nullopt;
    }
    double v = 0;
    const auto r = std::from_chars(begin, end, v, std::chars_format::general);
    // Text left over after the number, or a magnitude a double cannot represent, refuses the
    // field.
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    return v;
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\u0085' || c == u'\u2028'
           || c == u'\u2029';
}

} // namespace

// Writes nine columns in the order parseSampleRow reads them: second, watts, cadence, heart,
// distance, speed, grade, gear, erg. An absent sensor value leaves its column empty but keeps the
// comma, since the reader insists on nine fields.
QByteArray Library::samplesText(const QList<RidePoint> &samples)
{
    QByteArray out;
    out.reserve(92 + samples.size() * 48);
    out.append(samplesHeader.toUtf8());
    out.append('\n');
    // Each column has its own memory, so a bad speed is never replaced by a distance; all begin at
    // 0 for every log.
    double lastDistance = 0, lastSpeed = 0, lastGrade = 0;
    for (const RidePoint &s : samples) {
        appendInt(out, s.second);
        out.append(',');
        appendInt(out, s.watts);
        out.append(',');
        if (s.cadence)
            appendInt(out, *s.cadence);
        out.append(',');
        if (s.heart)
            appendInt(out, *s.heart);
        out.append(',');
        appendFixedText(out, finiteOr(s.distance, lastDistance), 2);
        out.append(',');
        // The file holds km/h and RidePoint m/s: 10 m/s is written as 36 and parseSampleRow
        // divides by 3.6 again.
        appendFixedText(out, finiteOr(s.speed, lastSpeed) * 3.6, 2);
        out.append(',');
        appendFixedText(out, finiteOr(s.grade, lastGrade), 2);
        out.append(',');
        if (s.gear)
            appendInt(out, *s.gear);
        out.append(',');
        if (s.erg)
            appendInt(out, *s.erg);
        out.append('\n');
    }
    return out;
}

// The complete text is built in memory before the file is written.
void Library::writeSamples(const QUuid &rideID, const QList<RidePoint> &samples, const QString &folder)
{
    libraryfiles::writeAtomically(samplesURL(rideID, folder), samplesText(samples), false);
}

// One bad row throws and gives up the whole log, while a text without rows gives an empty list.
// The lines are views into `text`, which has to outlive the parsing.
QList<RidePoint> Library::readSamples(const QString &text)
{
    QList<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    // Running one step past the last character closes a final line that has no break. Empty
    // stretches are dropped, so CR LF counts as one break and blank lines do no harm.
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i == all.size() || isLineBreak(all[i].unicode())) {
            if (i > start)
                lines.append(all.mid(start, i - start));
            start = i + 1;
        }
    }
    QList<RidePoint> samples;
    if (lines.size() < 2)
        return samples;
    samples.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i)
        samples.append(parseSampleRow(lines[i]));
    return samples;
}

RidePoint Library::parseSampleRow(QStringView line)
{
    QStringView fields[9];
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == u',') {
            // Checked before storing, so a tenth field throws instead of writing past the array.
            if (count == 9)
                throw LibraryError::corrupt();
            fields[count++] = line.mid(start, i - start);
            start = i + 1;
        }
    }
    if (count != 9)
        throw LibraryError::corrupt();
    const auto time = parseInteger(fields[0]);
    const auto power = parseInteger(fields[1]);
    const auto distance = parseReal(fields[4]);
    const auto speed = parseReal(fields[5]);
    const auto grade = parseReal(fields[6]);
    if (!time || !power || !distance || !speed || !grade)
        throw LibraryError::corrupt();
    // parseReal lets the words for infinity and NaN through; they are refused here, together with
    // a second below 1 and negative watts.
    if (*time <= 0 || *power < 0 || !std::isfinite(*distance) || !std::isfinite(*speed)
        || !std::isfinite(*grade))
        throw LibraryError::corrupt();
    RidePoint p;
    p.second = *time;
    p.watts = *power;
    // The four optional columns do not fail the row: an empty or unreadable one becomes an absent
    // value.
    p.cadence = parseInteger(fields[2]);
    p.heart = parseInteger(fields[3]);
    p.distance = *distance;
    p.speed = *speed / 3.6;
    p.grade = *grade;
    p.gear = parseInteger(fields[7]);
    p.erg = parseInteger(fields[8]);
    return p;
}

} // namespace pm
