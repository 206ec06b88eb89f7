/*
 * Keeps routes as files and reads them back, distrusting what is on disk. Saving flattens a route
 * to an Archive, writes that as a property list, appends its digest and replaces the file through
 * AtomicFile. Loading goes the other way: file checks, cache, digest, field types, value ranges,
 * and last RealTrack::make, which applies the route's own rules. A small least-recently-used
 * cache, locked by its own mutex, spares repeated reads. Ids become file names, so each path is
 * built after isStoredID has passed.
 */
#include "reallife/RealTrackStore.h"

#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "reallife/BinaryPropertyList.h"
#include "reallife/RealTrackError.h"
#include "ride/NameOrder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

namespace pm {

namespace {

// Shifts a file time from the 1970 epoch to one that starts in 2001.
constexpr std::int64_t secondsFrom1970To2001 = 978307200;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates every missing component of the folder with mode 0700.
void makeFolders(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'));
    QString current;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // An absolute path such as "/a/b" splits into "", "a" and "b"; the empty first part stands
        // for the root.
        if (i == 0 && parts[i].isEmpty()) {
            current = QStringLiteral("/");
            continue;
        }
        if (parts[i].isEmpty())
            continue;
        current = current.isEmpty() || current.endsWith(QLatin1Char('/')) ? current + parts[i] : current + QLatin1Char('/') + parts[i];
        const QByteArray native = QFile::encodeName(current);
        // An existing component is fine, whoever made it. One that is not a folder is caught by
        // the check after the loop.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            throw TrackFileException(errnoText(errno));
    }
    struct stat st;
    // stat follows links, so a link to a folder is accepted as the store's folder.
    if (::stat(QFile::encodeName(clean).constData(), &st) != 0)
        throw TrackFileException(errnoText(errno));
    if (!S_ISDIR(st.st_mode))
        throw TrackFileException(errnoText(ENOTDIR));
}

// Shifting the bits out makes the file the same on any host byte order: 1.0 is 0x3FF0000000000000
// and is written as six zero bytes, then F0 and 3F.
void putLE(char *out, double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int b = 0; b < 8; ++b)
        out[b] = char((bits >> (8 * b)) & 0xff);
}

double getLE(const char *in)
{
    std::uint64_t bits = 0;
    // Without the step through uint8_t, a negative char would be sign-extended and set all the
    // higher bits.
    for (int b = 0; b < 8; ++b)
        bits |= std::uint64_t(std::uint8_t(in[b])) << (8 * b);
    return std::bit_cast<double>(bits);
}

// One field of the archive: the value must be of the field's property-list type.
template <typename Field>
bool takeField(const bplist::Value &value, Field &slot, int &found)
{
    // A value of another type leaves both the slot and the count untouched, and the caller then
    // rejects the whole archive.
    const auto *typed = std::get_if<Field>(&value);
    if (!typed)
        return false;
    slot = *typed;
    ++found;
    return true;
}

} // namespace

QString RealTrackStore::applicationDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Rolvanter/Tracks");
}

RealTrackStore::RealTrackStore(const QString &directory) : m_directory(directory) {}

void RealTrackStore::removeUnfinishedSaves() const
{
    const QString ending = QLatin1Char('.') + suffix;
    // The ending is tested first, so chopping it off cannot run past the start of the name.
    AtomicFile::removeLeftoversIn(m_directory, [&ending](QStringView name) {
        return name.endsWith(ending) && isStoredID(name.chopped(ending.size()).toString());
    });
}

// This check keeps separators and dots out of paths. Capital A to F is refused too, so an id has a
// single spelling.
bool RealTrackStore::isStoredID(const QString &id)
{
    if (id.size() != 32)
        return false;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

QString RealTrackStore::pathFor(const QString &id) const
{
    // Only ever called with a checked id.
    return m_directory + QLatin1Char('/') + id + QLatin1Char('.') + suffix;
}

std::shared_ptr<const RealTrack> RealTrackStore::load(const QString &id) const
{
    if (!isStoredID(id))
        return nullptr;
    const QString path = pathFor(id);
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
    // regular file.
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    const qint64 size = st.st_size;
    if (size < minFileSize || size > maxFileSize)
        return nullptr;
    const double modified = double(st.st_mtim.tv_sec - secondsFrom1970To2001) + double(st.st_mtim.tv_nsec) / 1e9;
    // Size and the exact bits of the modification time are part of the key, so a rewritten file
    // with a new time misses the old entry, which stays until it is evicted or the cache is
    // cleared.
    const QString key = id + QLatin1Char('-') + QString::number(size) + QLatin1Char('-')
        + QString::number(std::bit_cast<std::uint64_t>(modified));
    if (auto hit = m_cache.find(key))
        return hit;

    // Read through the opened file, not the name looked at above: what stands there now may be
    // something else (a pipe would hold a plain open).
    const FileRead read = readFile(path, maxFileSize, Links::refuse);
    // Another size means the file changed after lstat, and the key would then describe different
    // contents.
    if (!read.ok() || read.bytes.size() != size)
        return nullptr;
    const QByteArray &bytes = read.bytes;
    std::shared_ptr<const RealTrack> track;
    try {
        track = decode(bytes, id);
    } catch (const RealTrackException &) {
        return nullptr;
    }
    if (!track)
        return nullptr;
    // The cost is 32 per sample. The limit of 33,554,432 therefore holds 1,048,576 samples, or
    // eight routes of the largest size, 125,001.
    m_cache.insert(key, track, 32 * std::int64_t(track->samples().size()));
    return track;
}

std::vector<std::shared_ptr<const RealTrack>> RealTrackStore::list() const
{
    std::vector<std::shared_ptr<const RealTrack>> tracks;
    QDir dir(m_directory);
    if (!dir.exists())
        return tracks;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    const QString dotSuffix = QLatin1Char('.') + suffix;
    for (const QString &entry : entries) {
        // The path extension: the text after the last dot.
        const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
        // Position 0 is refused along with "no dot", since nothing would be left for the id.
        if (dot <= 0 || entry.mid(dot + 1) != suffix)
            continue;
        // load also checks the id, so foreign or damaged files simply drop out of the list.
        if (auto track = load(entry.left(dot)))
            tracks.push_back(std::move(track));
    }
    // The file browser's order.
    const NameOrder names(QLocale::system());
    // A stable sort leaves routes that compare equal in the order the folder gave them.
    std::stable_sort(tracks.begin(), tracks.end(), [&](const auto &a, const auto &b) {
        return names(a->name(), b->name());
    });
    return tracks;
}

RealTrackStore::Archive RealTrackStore::archive(const RealTrack &track)
{
    // The buffer may start uninitialized because the loop fills all 24 bytes of every sample.
    QByteArray road(qsizetype(track.samples().size() * 24), Qt::Uninitialized);
    char *out = road.data();
    for (const Double3 &p : track.samples()) {
        putLE(out, p.x);
        putLE(out + 8, p.y);
        putLE(out + 16, p.z);
        out += 24;
    }
    return {1, track.id(), track.reverseID(), track.name(), track.elevationNote(),
            track.map().latE7(), track.map().lonE7(), track.length(), road};
}

QByteArray RealTrackStore::encodeArchive(const Archive &archive)
{
    return bplist::write({
        {QStringLiteral("version"), archive.version},
        {QStringLiteral("id"), archive.id},
        {QStringLiteral("reverseID"), archive.reverseID},
        {QStringLiteral("name"), archive.name},
        {QStringLiteral("note"), archive.note},
        {QStringLiteral("latitude"), std::int64_t(archive.latitude)},
        {QStringLiteral("longitude"), std::int64_t(archive.longitude)},
        {QStringLiteral("length"), archive.length},
        {QStringLiteral("road"), archive.road},
    });
}

std::optional<RealTrackStore::Archive> RealTrackStore::decodeArchive(QByteArrayView body)
{
    // The nine fields and room for a few more that a later writer might add.
    constexpr std::size_t maxEntries = 64;
    const auto entries = bplist::read(body, maxEntries);
    if (!entries)
        return std::nullopt;
    Archive archive;
    // Both are read at the property list's 64-bit width and narrowed after the range check, so a
    // too large value is refused instead of wrapped.
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;
    int found = 0;
    for (const auto &[key, value] : *entries) {
        // An unknown key leaves this true and is not counted, so extra entries are ignored.
        bool typed = true;
        if (key == u"version")
            typed = takeField(value, archive.version, found);
        else if (key == u"id")
            typed = takeField(value, archive.id, found);
        else if (key == u"reverseID")
            typed = takeField(value, archive.reverseID, found);
        else if (key == u"name")
            typed = takeField(value, archive.name, found);
        else if (key == u"note")
            typed = takeField(value, archive.note, found);
        else if (key == u"latitude")
            typed = takeField(value, latitude, found);
        else if (key == u"longitude")
            typed = takeField(value, longitude, found);
        else if (key == u"length")
            typed = takeField(value, archive.length, found);
        else if (key == u"road")
            typed = takeField(value, archive.road, found);
        if (!typed)
            return std::nullopt;
    }
    // Keys are unique, so nine found means every field is there.
    if (found != 9)
        return std::nullopt;
    // Latitude and longitude are 32-bit fields.
    if (latitude < INT32_MIN || latitude > INT32_MAX || longitude < INT32_MIN || longitude > INT32_MAX)
        return std::nullopt;
    archive.latitude = std::int32_t(latitude);
    archive.longitude = std::int32_t(longitude);
    return archive;
}

QByteArray RealTrackStore::encode(const RealTrack &track)
{
    QByteArray bytes = encodeArchive(archive(track));
    // The digest is computed before the append, so it covers the property list alone, just as
    // decode expects.
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

std::shared_ptr<const RealTrack> RealTrackStore::decode(const QByteArray &file, const QString &expectedID)
{
    const auto fail = [] { return RealTrackException(RealTrackError::storage); };
    if (file.size() < minFileSize || file.size() > maxFileSize)
        throw fail();
    // The minimum size of 33 leaves at least one byte of body before the 32-byte digest.
    const QByteArrayView body = QByteArrayView(file).first(file.size() - 32);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != QByteArrayView(file).last(32))
        throw fail();
    const auto archive = decodeArchive(body);
    // Comparing the ids refuses a valid route file that was renamed to another id.
    if (!archive || archive->id != expectedID || !isStoredID(archive->reverseID))
        throw fail();
    return realTrackFromArchive(*archive);
}

std::shared_ptr<const RealTrack> realTrackFromArchive(const RealTrackStore::Archive &archive)
{
    const auto fail = [] { return RealTrackException(RealTrackError::storage); };
    if (archive.version != 1)
        throw fail();
    // These limits count UTF-8 bytes, not characters: "é" takes two.
    if (archive.name.toUtf8().size() > 1024 || archive.note.toUtf8().size() > 256)
        throw fail();
    // In units of 10^-7 degree these are 90 and 180 degrees, both ends allowed.
    if (archive.latitude < -900000000 || archive.latitude > 900000000 || archive.longitude < -1800000000
        || archive.longitude > 1800000000)
        throw fail();
    const QByteArray &road = archive.road;
    // 144 bytes are the six samples a route needs at least. Since the size must divide by 24, the
    // largest that passes is 3,000,024 bytes, or 125,001 samples.
    if (road.size() % 24 != 0 || road.size() < 144 || road.size() > 3000047)
        throw fail();
    const TrackMap map = TrackMap::fromE7(archive.latitude, archive.longitude);
    std::vector<Double3> samples(size_t(road.size() / 24));
    const char *in = road.constData();
    for (Double3 &p : samples) {
        p = {getLE(in), getLE(in + 8), getLE(in + 16)};
        in += 24;
    }
    // The coordinates are still unchecked here; make applies the construction rules and may throw
    // a different RealTrackException, which load also turns into nothing.
    return RealTrack::make(archive.id, archive.reverseID, archive.name, archive.note, archive.length, map,
                           std::move(samples));
}

void RealTrackStore::save(const RealTrack &track) const
{
    // The reverse id is checked as well, because decode would refuse the file otherwise. Both
    // tests come before the disk is touched.
    if (!isStoredID(track.id()) || !isStoredID(track.reverseID()))
        throw RealTrackException(RealTrackError::storage);
    makeFolders(m_directory);
    const QByteArray bytes = encode(track);
    // 0600 from before the first byte, so the route never lies open.
    if (const auto failure = AtomicFile::write(pathFor(track.id()), bytes, AtomicFile::Access::ownerOnly))
        throw TrackFileException(*failure);
}

void RealTrackStore::remove(const QString &id) const
{
    if (!isStoredID(id))
        throw RealTrackException(RealTrackError::storage);
    const QByteArray native = QFile::encodeName(pathFor(id));
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        throw TrackFileException(errnoText(errno));
    if (!S_ISREG(st.st_mode))
        throw RealTrackException(RealTrackError::storage);
    if (::unlink(native.constData()) != 0)
        throw TrackFileException(errnoText(errno));
    // Keys hold size and time besides the id, so the id alone cannot find its entry, and
    // everything goes. Routes still in use live on through their shared pointers.
    m_cache.clear();
}

std::shared_ptr<const RealTrack> RealTrackStore::Cache::find(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return nullptr;
    // splice moves the node to the front without copying it, so the iterator kept in the index
    // stays valid.
    m_order.splice(m_order.begin(), m_order, it.value());
    return it.value()->track;
}

void RealTrackStore::Cache::insert(const QString &key, std::shared_ptr<const RealTrack> track, std::int64_t cost)
{
    std::lock_guard lock(m_mutex);
    // A key already present is taken out with its cost first, or the total would count it twice
    // and the list would keep a node the index no longer knows.
    if (const auto it = m_index.find(key); it != m_index.end()) {
        m_total -= it.value()->cost;
        m_order.erase(it.value());
        m_index.erase(it);
    }
    m_order.push_front({key, std::move(track), cost});
    m_index[key] = m_order.begin();
    m_total += cost;
    // Evict the least recently used entries past the limit, never the one just added.
    while (m_total > cacheCostLimit && m_order.size() > 1) {
        // This refers into the list, so the cost and the index entry must be dealt with before
        // pop_back destroys the node.
        const Entry &last = m_order.back();
        m_total -= last.cost;
        m_index.remove(last.key);
        m_order.pop_back();
    }
}

void RealTrackStore::Cache::clear()
{
    // List, index and total change under one lock, so no other thread sees them disagree.
    std::lock_guard lock(m_mutex);
    m_order.clear();
    m_index.clear();
    m_total = 0;
}

} // namespace pm
