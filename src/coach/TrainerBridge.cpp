/*
 * Passes ride snapshots and coaching cues between the application and a JSON-RPC tool server
 * through two files in one private folder. On the application side write() publishes the snapshot
 * and take() consumes the queued cue; on the server side freshFrame() reads that snapshot and
 * writeCue() queues the cue. serve() cuts its input into lines, handle() turns each line into one
 * reply or none, and the reply goes out before the next line is handled. The ride tools need a
 * recent snapshot, while designer tools go straight to DesignerBridge. The two sides agree only
 * through the files, so the folder check, the ride id and the age of the data decide what is
 * accepted.
 */
#include "coach/TrainerBridge.h"

#include "base/FileRead.h"
#include "coach/CoachFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace pm::coach {

TrainerBridge::TrainerBridge()
    : TrainerBridge(userCacheDirectory() + QStringLiteral("/Rolvanter/Trainer"), DesignerBridge())
{
}

// Touches nothing on disk: write() is what creates the folder. cueMovedAside stays empty, which
// take() allows for.
TrainerBridge::TrainerBridge(const QString &directory, const DesignerBridge &designer)
    : directory(directory), designer(designer), now(&referenceNow)
{
}

QString TrainerBridge::framePath() const
{
    return directory + QStringLiteral("/now.json");
}

QString TrainerBridge::cuePath() const
{
    return directory + QStringLiteral("/cue.json");
}

// Creates the folder when needed, then checks that it is private before anything is stored in it.
// The result names the first step that failed, and an encoding failure leaves the previous
// snapshot untouched.
TrainerBridge::WriteError TrainerBridge::write(const CoachFrame &frame) const
{
    if (!makePrivatePath(directory) || !isPrivateDirectory(directory))
        return WriteError::folder;
    const QByteArray bytes = frame.encode();
    if (bytes.isEmpty())
        return WriteError::encoding;
    if (!writePrivateFile(framePath(), bytes))
        return WriteError::write;
    return WriteError::none;
}

// The parameter `now` hides the member of the same name, so the caller's clock decides the age
// here. Once the rename succeeds the cue is used up, whatever the checks below decide: one for
// another ride or one too old is dropped, not put back.
std::optional<CoachCue> TrainerBridge::take(const QUuid &ride, const std::function<double()> &now) const
{
    if (!isPrivateDirectory(directory))
        return std::nullopt;
    // Move the cue out of the way first: a cue the tool server writes after this point lands in
    // a new cue.json and is taken on the next step instead of being deleted unread.
    const QString taken = directory + QStringLiteral("/.cue-") + uuidText(QUuid::createUuid()) + QStringLiteral(".taking");
    // The rename also serves as the test for a queued cue: with no cue.json it fails and there is
    // nothing to take. The fresh UUID in the target name keeps two calls from moving cues onto
    // each other.
    if (::rename(QFile::encodeName(cuePath()).constData(), QFile::encodeName(taken).constData()) != 0)
        return std::nullopt;
    if (cueMovedAside)
        cueMovedAside();
    // Every cue in the moved file was written before this moment.
    const double takenAt = now();
    // Only a regular file of at most a line is a cue: a pipe in its place is not waited on.
    const FileRead read = readFile(taken, maxLineBytes);
    QFile::remove(taken);

    const auto cue = CoachCue::decode(read.bytes);
    if (!cue || cue->ride != ride)
        return std::nullopt;
    // Written as a negated range so that a NaN age is refused too. With cueMaxAge at 10, a cue
    // created at 100.0 and taken at 110.0 passes, at 110.5 it is too old, and one created at 110.2
    // but taken at 110.0 has a negative age and is dropped.
    const double age = takenAt - cue->created;
    if (!(age >= 0 && age <= cueMaxAge))
        return std::nullopt;
    // Length is checked again on this side because the file's content, not the result of
    // isValidHintText(), is what arrives here. An empty message passes this test; that is the form
    // clear_hint queues.
    if (graphemeCount(cue->message) > maxMessageGraphemes)
        return std::nullopt;
    return cue;
}

// Removes both files so that neither an old snapshot nor an unread cue outlives the ride; the
// folder stays.
void TrainerBridge::clear() const
{
    QFile::remove(framePath());
    QFile::remove(cuePath());
}

// The snapshot counts as an active ride only while it is recent, so a ride whose writer has
// stopped ends for the tools after snapshotMaxAge seconds even if clear() was never called.
std::optional<CoachFrame> TrainerBridge::freshFrame() const
{
    if (!isPrivateDirectory(directory))
        return std::nullopt;
    const FileRead read = readFile(framePath(), maxLineBytes);
    if (!read.ok())
        return std::nullopt;
    const auto frame = CoachFrame::decode(read.bytes);
    if (!frame)
        return std::nullopt;
    // `now` is a public member that may have been set to an empty function, and calling that would
    // throw, hence the fallback. The range test refuses snapshots from the future and NaN as well
    // as old ones.
    const double age = (now ? now() : referenceNow()) - frame->time;
    if (!(age >= 0 && age <= snapshotMaxAge))
        return std::nullopt;
    return frame;
}

// Does not create the folder: that is left to write(), so a cue can be queued only where the
// application has already published. There is a single slot, since each cue goes to the same path.
bool TrainerBridge::writeCue(const CoachCue &cue) const
{
    if (!isPrivateDirectory(directory))
        return false;
    const QByteArray bytes = cue.encode();
    return !bytes.isEmpty() && writePrivateFile(cuePath(), bytes);
}

QString trimHintText(const QString &text)
{
    // Tab (U+0009) is not in the trimmed set. A message such as "\tGo" therefore keeps its tab and
    // is then refused by isValidHintText() as a control character.
    const auto trims = [](char32_t c) {
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85)
            return true;
        const auto category = QChar::category(c);
        return category == QChar::Separator_Space || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    };
    // Works on whole code points, so a character outside the BMP is classified once and not as two
    // surrogates. An all-blank text leaves begin equal to end and gives an empty string.
    const QList<uint> points = text.toUcs4();
    qsizetype begin = 0, end = points.size();
    while (begin < end && trims(points.at(begin)))
        ++begin;
    while (end > begin && trims(points.at(end - 1)))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + begin, end - begin);
}

// Length is counted in graphemes, so a letter with combining accents counts once. The category
// test works on code points and refuses a line feed inside the text, which keeps the hint on one
// line, and also invisible format characters such as the zero-width joiner.
bool isValidHintText(const QString &trimmed)
{
    const int count = graphemeCount(trimmed);
    if (count < 1 || count > TrainerBridge::maxMessageGraphemes)
        return false;
    for (const uint point : trimmed.toUcs4()) {
        const auto category = QChar::category(char32_t(point));
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return false;
    }
    return true;
}

namespace {

// Reading a request's id as its own JSON text. The JSON parser keeps integers only to 64 bits
// (an id above 2^63 would come back rounded), so the reply copies the id's bytes from the line.

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char *skipSpace(const char *p, const char *end)
{
    while (p < end && isJsonSpace(*p))
        ++p;
    return p;
}

// Past the string that starts at p (at its opening quote); end when it is not closed.
const char *skipString(const char *p, const char *end)
{
    // A backslash steps over the character after it, so an escaped quote does not close the
    // string. That step can carry p beyond `end` on a cut-off escape, which is why the unclosed
    // case returns `end` and not p.
    for (++p; p < end; ++p) {
        if (*p == '\\')
            ++p;
        else if (*p == '"')
            return p + 1;
    }
    return end;
}

// Past the value that starts at p, by its structure only: the line has already parsed.
const char *skipValue(const char *p, const char *end)
{
    // Depth counts open brackets of both kinds. For `[1,{"a":2}],` it runs 1, 2, 1, 0, and the
    // comma met at depth 0 ends the value; the comma after the 1 is at depth 1 and is passed over.
    int depth = 0;
    while (p < end) {
        const char c = *p;
        if (depth == 0 && (c == ',' || c == '}' || c == ']' || isJsonSpace(c)))
            return p;
        // Strings are skipped whole so that brackets and commas inside them do not count as
        // structure.
        if (c == '"') {
            p = skipString(p, end);
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        ++p;
    }
    return p;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Checks strictly that [p, end) holds one JSON value and nothing else. The parser also takes
// forms JSON does not have (".5", "1.", "\x", a raw tab in a string); those are not copied.
class StrictValue
{
public:
    static bool check(const char *p, const char *end)
    {
        // Reaching `end` exactly is part of the test: in "01" the number stops after the 0, and
        // the leftover 1 makes the check fail.
        StrictValue v{p, end};
        return v.value(0) && v.p == end;
    }

private:
    const char *p;
    const char *end;

    StrictValue(const char *p, const char *end) : p(p), end(end) {}

    // Moves p only on a match, so callers can try alternatives and optional characters one after
    // another. The larger methods do not restore p on failure; a false from them ends the whole
    // check.
    bool take(char c)
    {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    bool word(QLatin1String w)
    {
        if (end - p < w.size() || QLatin1String(p, w.size()) != w)
            return false;
        p += w.size();
        return true;
    }
    bool digits()
    {
        const char *start = p;
        while (p < end && isDigit(*p))
            ++p;
        return p > start;
    }
    // A leading zero must stand alone before the fraction or exponent. "-0.5e+3" passes; "1."
    // fails because digits() needs at least one digit after the point, and "1e+-3" fails because
    // only one sign is taken.
    bool number()
    {
        take('-');
        if (!take('0') && !(p < end && *p >= '1' && *p <= '9' && digits()))
            return false;
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            return digits();
        }
        return true;
    }
    bool string()
    {
        if (!take('"'))
            return false;
        while (p < end) {
            // Read as unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed char
            // and would be mistaken for control characters.
            const unsigned char c = static_cast<unsigned char>(*p++);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (p >= end)
                return false;
            const char e = *p++;
            if (e == 'u') {
                for (int i = 0; i < 4; ++i)
                    if (p >= end || !isHex(*p++))
                        return false;
            } else if (!QByteArrayView("\"\\/bfnrt").contains(e)) {
                return false;
            }
        }
        return false;
    }
    // Reads the rest of an array or, when keyed, an object, after the opening bracket. The empty
    // form is accepted only before the loop, so in `[1,]` the comma demands another value and the
    // closing bracket is refused.
    bool members(char close, bool keyed, int depth)
    {
        p = skipSpace(p, end);
        if (take(close))
            return true;
        for (;;) {
            p = skipSpace(p, end);
            if (keyed) {
                if (!string())
                    return false;
                p = skipSpace(p, end);
                if (!take(':'))
                    return false;
                p = skipSpace(p, end);
            }
            if (!value(depth + 1))
                return false;
            p = skipSpace(p, end);
            if (take(close))
                return true;
            if (!take(','))
                return false;
        }
    }
    bool value(int depth)
    {
        // The depth limit bounds the recursion between value() and members(). An id nested deeper
        // is not lost: idText() then writes out the parsed value instead.
        if (p >= end || depth > 64)
            return false;
        switch (*p) {
        case '"': return string();
        case '{': ++p; return members('}', true, depth);
        case '[': ++p; return members(']', false, depth);
        case 't': return word(QLatin1String("true"));
        case 'f': return word(QLatin1String("false"));
        case 'n': return word(QLatin1String("null"));
        default: return number();
        }
    }
};

// The JSON text of the id of the request `line` (a JSON object that has already parsed, with
// `parsed` its id as the parser read it): the bytes of the line's top-level "id" member (the
// last one when the name repeats, as the parser keeps it), or, when those bytes are not
// strict JSON, the parsed value written out.
QByteArray idText(const QByteArray &line, const QJsonValue &parsed)
{
    const char *p = line.constData();
    const char *end = p + line.size();
    if (line.startsWith("\xEF\xBB\xBF"))
        p += 3;
    p = skipSpace(p, end);
    // Points into `line` without owning the bytes; they are copied only on return. Each later "id"
    // overwrites it, which gives the last one.
    QByteArrayView found;
    if (p < end && *p == '{') {
        ++p;
        for (;;) {
            p = skipSpace(p, end);
            if (p >= end || *p != '"')
                break;
            const char *key = p;
            p = skipString(p, end);
            const QByteArrayView keyText(key, p - key);
            p = skipSpace(p, end);
            if (p >= end || *p != ':')
                break;
            p = skipSpace(p + 1, end);
            const char *value = p;
            p = skipValue(p, end);
            const bool isID = keyText == "\"id\""
                || (keyText.contains('\\')
                    && QJsonDocument::fromJson("[" + keyText.toByteArray() + "]").array().at(0).toString() == QLatin1String("id"));
            if (isID)
                found = QByteArrayView(value, p - value);
            p = skipSpace(p, end);
            if (p >= end || *p != ',')
                break;
            ++p;
        }
    }
    // The strict check matters because reply() splices these bytes into its output unparsed. An id
    // of 18446744073709551616 is returned digit for digit, while `.5` fails the check and comes
    // back as 0.5, cut from `[0.5]`.
    if (!found.isEmpty() && StrictValue::check(found.begin(), found.end()))
        return found.toByteArray();
    // Written alone, a value is wrapped in an array: keep what lies between the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{parsed}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

const QByteArray nullID = QByteArrayLiteral("null");

// A reply object; QJsonObject would write its members in this same (sorted) order.
QByteArray reply(const QByteArray &id, const char *member, const QJsonObject &value)
{
    // Only the value is serialised here. `id` must already be valid JSON text, and `member` is
    // expected to be "error" or "result": the first sorts before "id", the second after "jsonrpc",
    // hence the two layouts.
    const QByteArray body = QJsonDocument(value).toJson(QJsonDocument::Compact);
    if (qstrcmp(member, "error") == 0)
        return "{\"error\":" + body + ",\"id\":" + id + ",\"jsonrpc\":\"2.0\"}";
    return "{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"" + member + "\":" + body + "}";
}

QByteArray errorReply(const QByteArray &id, int code, const QString &message)
{
    return reply(id, "error", QJsonObject{{"code", code}, {"message", message}});
}

// A tool's own failure travels as an ordinary result with isError set, whereas errorReply() is for
// requests that could not be dispatched at all.
QJsonObject rideToolResult(const QString &text, bool isError)
{
    return QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}},
                       {"isError", isError}};
}

// Each listed property is also marked required, and a tool without properties is announced as
// read-only. An optional argument, or a tool that changes something without taking arguments,
// would need this derivation changed. The schema only informs the client; handle() checks the
// arguments itself.
QJsonObject rideTool(const char *name, const char *description, const QJsonObject &properties)
{
    return QJsonObject{
        {"name", QLatin1String(name)},
        {"description", QString::fromUtf8(description)},
        {"inputSchema", QJsonObject{{"type", "object"},
                                    {"properties", properties},
                                    {"additionalProperties", false},
                                    {"required", QJsonArray::fromStringList(properties.keys())}}},
        {"annotations", QJsonObject{{"readOnlyHint", properties.isEmpty()},
                                    {"destructiveHint", false},
                                    {"openWorldHint", false}}},
    };
}

// The first entry is what handle() offers when the client asks for a version not listed, so the
// order matters.
const QStringList protocolVersions{QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18"),
                                   QStringLiteral("2025-03-26"), QStringLiteral("2024-11-05")};

} // namespace

QJsonObject TrainerBridge::toolList()
{
    const QJsonObject rideID{{"type", "string"}, {"description", "Current ride id from ride_stats"}};
    // The 160 repeats maxMessageGraphemes and the figure in the badMessage text; the three have to
    // change together.
    const QJsonObject message{{"type", "string"}, {"minLength", 1}, {"maxLength", 160}};
    QJsonArray tools{
        rideTool("ride_stats",
                 "Read active cycling stats, 30-second averages for five minutes and upcoming intervals. Only available with AI Trainer enabled.",
                 QJsonObject{}),
        rideTool("show_hint",
                 "Display one concise coaching cue in pedalmoor. Never controls the trainer. Respect rest and avoid medical advice.",
                 QJsonObject{{"ride_id", rideID}, {"message", message}}),
        rideTool("clear_hint", "Dismiss the current coaching cue.", QJsonObject{{"ride_id", rideID}}),
    };
    // handle() routes by the "designer_" prefix, so a tool added on that side is reachable only if
    // its name starts with it.
    for (const QJsonValue &tool : DesignerBridge::tools())
        tools.append(tool);
    return QJsonObject{{"tools", tools}};
}

std::optional<QByteArray> TrainerBridge::handle(const QByteArray &line) const
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // Anything but a non-empty object is refused here, including an array of requests. The id
    // cannot be read at this point, so the reply carries null.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || document.object().isEmpty())
        return errorReply(nullID, -32700, trainerText::invalidRequest);
    const QJsonObject request = document.object();
    const bool hasID = request.contains(QLatin1String("id"));
    const QByteArray id = hasID ? idText(line, request.value(QLatin1String("id"))) : nullID;
    const QJsonValue methodValue = request.value(QLatin1String("method"));
    // Comes before the test for a missing id, so a request without a text method is answered even
    // when it has no id.
    if (!methodValue.isString())
        return errorReply(id, -32700, trainerText::invalidRequest);
    // A message without an id is a notification: it gets no reply and is not carried out, even if
    // it names a tool. An id that is present but null still counts as an id.
    if (!hasID)
        return std::nullopt;
    const QString method = methodValue.toString();
    const QJsonValue paramsValue = request.value(QLatin1String("params"));
    const QJsonObject params = paramsValue.isObject() ? paramsValue.toObject() : QJsonObject{};

    if (method == QLatin1String("initialize")) {
        const QJsonValue asked = params.value(QLatin1String("protocolVersion"));
        const QString version = asked.isString() && protocolVersions.contains(asked.toString())
            ? asked.toString()
            : protocolVersions.first();
        return reply(id, "result",
                     QJsonObject{{"protocolVersion", version},
                                 {"serverInfo", QJsonObject{{"name", "pedalmoor"}, {"version", "0.1.0"}}},
                                 {"capabilities", QJsonObject{{"tools", QJsonObject{{"listChanged", false}}}}}});
    }
    if (method == QLatin1String("ping"))
        return reply(id, "result", QJsonObject{});
    if (method == QLatin1String("tools/list"))
        return reply(id, "result", toolList());
    if (method != QLatin1String("tools/call"))
        return errorReply(id, -32601, trainerText::methodNotFound);

    const QJsonValue argumentsValue = params.value(QLatin1String("arguments"));
    const QJsonObject arguments = argumentsValue.isObject() ? argumentsValue.toObject() : QJsonObject{};
    const QJsonValue nameValue = params.value(QLatin1String("name"));
    const QString name = nameValue.isString() ? nameValue.toString() : QString();

    // Handled before the snapshot is read, so designing works with no ride under way.
    if (nameValue.isString() && name.startsWith(QLatin1String("designer_"))) {
        bool known = false;
        for (const QJsonValue &tool : DesignerBridge::tools())
            known = known || tool.toObject().value(QLatin1String("name")).toString() == name;
        if (!known)
            return errorReply(id, -32602, trainerText::unknownTool);
        // Leaving the arguments out is allowed and means an empty object; any other type is
        // refused instead of being silently treated as empty.
        if (!argumentsValue.isUndefined() && !argumentsValue.isObject())
            return reply(id, "result", DesignerBridge::errorResult(trainerText::expectedDesignArguments));
        return reply(id, "result", designer.call(name, arguments));
    }

    // From here on a current snapshot is required, and the same frame serves the whole call: the
    // ride id compared below is the one stored in the cue.
    const auto frame = freshFrame();
    if (!frame)
        return reply(id, "result", rideToolResult(trainerText::noRide, true));

    if (name == QLatin1String("ride_stats")) {
        // Encoded anew for the client with ISO 8601 dates, unlike the default form write() stores
        // on disk.
        const QByteArray text = frame->encode(CoachFrame::DateStyle::iso8601);
        if (text.isEmpty())
            return reply(id, "result", rideToolResult(trainerText::metricsUnavailable, true));
        return reply(id, "result", rideToolResult(QString::fromUtf8(text), false));
    }
    if (name == QLatin1String("show_hint") || name == QLatin1String("clear_hint")) {
        const QJsonValue rideValue = arguments.value(QLatin1String("ride_id"));
        // A missing or non-text ride_id becomes the null UUID, which is refused outright so that
        // it cannot match a frame whose own id is null. The comparison stops a client from sending
        // a hint based on an earlier ride's figures.
        const QUuid ride = rideValue.isString() ? parseUuid(rideValue.toString()) : QUuid();
        if (ride.isNull() || ride != frame->id)
            return reply(id, "result", rideToolResult(trainerText::rideChanged, true));
        // Stays empty for clear_hint, and an empty cue is how dismissal is passed on. show_hint
        // cannot produce one by accident, because isValidHintText() demands at least one grapheme.
        QString message;
        if (name == QLatin1String("show_hint")) {
            const QJsonValue messageValue = arguments.value(QLatin1String("message"));
            message = trimHintText(messageValue.isString() ? messageValue.toString() : QString());
            if (!isValidHintText(message))
                return reply(id, "result", rideToolResult(trainerText::badMessage, true));
        }
        // The time stamped here is what take() later measures the age from, so both sides must use
        // the same time base.
        const CoachCue cue{frame->id, now ? now() : referenceNow(), message};
        if (!writeCue(cue))
            return reply(id, "result", rideToolResult(trainerText::writeFailed, true));
        // Success means only that the cue file was written; the application may still drop it in
        // take() if it arrives too late or the ride has changed.
        return reply(id, "result", rideToolResult(trainerText::queued, false));
    }
    return errorReply(id, -32602, trainerText::unknownTool);
}

namespace {

// Writes all of `bytes`; false when the reader is gone.
bool writeAll(int fd, const QByteArray &bytes)
{
    // A pipe may accept only part of the data, so the loop continues from where the last write
    // stopped. An interrupted write is repeated.
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

// `buffer` holds the unfinished line between reads. After "ab\ncd", the line "ab" is answered and
// "cd" waits for the next chunk. Requests are handled one at a time, so replies keep the order of
// the lines.
void TrainerBridge::serve(int inFd, int outFd) const
{
    QByteArray buffer;
    bool discarding = false;   // inside a line longer than maxLineBytes
    char chunk[65536];

    const auto answer = [&](const QByteArray &line) {
        // One trailing carriage return is dropped, so CRLF input works too. The UTF-8 round trip
        // below also matters for the id, whose bytes are copied from this line into the reply.
        QByteArray bytes = line;
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // Invalid UTF-8 reads as U+FFFD, as a text line would.
        const auto replyBytes = handle(QString::fromUtf8(bytes).toUtf8());
        // No reply counts as success; only a failed write returns false, which makes serve() stop
        // reading.
        return !replyBytes || writeAll(outFd, *replyBytes + '\n');
    };
    const auto answerOverlong = [&] {
        return writeAll(outFd, errorReply(nullID, -32700, trainerText::invalidRequest) + '\n');
    };

    for (;;) {
        const ssize_t count = ::read(inFd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        qsizetype start = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (chunk[i] != '\n')
                continue;
            // The overlong line is answered when its newline arrives, not when the limit is
            // passed, so it gets exactly one reply. The bytes gathered since then are skipped by
            // moving `start`.
            if (discarding) {
                discarding = false;
                if (!answerOverlong())
                    return;
            } else {
                buffer.append(chunk + start, i - start);
                const QByteArray line = buffer;
                buffer.clear();
                if (!answer(line))
                    return;
            }
            start = i + 1;
        }
        if (!discarding)
            buffer.append(chunk + start, count - start);
        // Checked after each chunk, which bounds the buffer to the limit plus one chunk. squeeze()
        // gives the memory back, since clearing is not meant to leave megabytes reserved while the
        // rest is skipped.
        if (buffer.size() > maxLineBytes) {
            buffer.clear();
            buffer.squeeze();
            discarding = true;
        }
    }
    // Input may end without a final newline, so the last line is still answered here. A read error
    // ends the loop the same way as end of input.
    if (discarding)
        answerOverlong();
    else if (!buffer.isEmpty())
        answer(buffer);
}

int runToolServer(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    // QCoreApplication keeps a reference to the argument count, so the variable must live at least
    // as long as the application object; argv must as well.
    static int count = 0;
    if (!QCoreApplication::instance()) {
        count = argc;
        app = std::make_unique<QCoreApplication>(count, argv);
    }
    // Without this, writing to a closed pipe would kill the process. Ignored, the write fails
    // instead, writeAll() returns false and serve() returns normally. The setting holds for the
    // whole process.
    std::signal(SIGPIPE, SIG_IGN);
    TrainerBridge().serve(STDIN_FILENO, STDOUT_FILENO);
    return 0;
}

} // namespace pm::coach
