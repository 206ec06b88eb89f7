#pragma once

#include "reallife/RealTrack.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pm {

// The saved Real Life routes: one "<id>.rvtrack" file per route in Rolvanter/Tracks.
//
// File layout: the route's Archive as a binary property list ("bplist00"), followed by the 32-byte
// SHA-256 digest of that property list. Every field is checked again on load; a file that fails any
// check is treated as absent.
class RealTrackStore {
public:
    static constexpr qint64 minFileSize = 33;
    static constexpr qint64 maxFileSize = 4000000;
    static constexpr std::int64_t cacheCostLimit = 33554432;
    static inline const QString suffix = QStringLiteral("rvtrack");

    // The application's folder of saved routes: the data folder's Rolvanter/Tracks. The ride
    // session owns the store over it and hands it to the screens that list, save or load routes.
    static QString applicationDirectory();
    explicit RealTrackStore(const QString &directory);

    const QString &directory() const { return m_directory; }

    // The saved route of that id, or nothing; never says why.
    std::shared_ptr<const RealTrack> load(const QString &id) const;
    // Every loadable saved route, ordered by name (natural, case-insensitive).
    std::vector<std::shared_ptr<const RealTrack>> list() const;
    // Throws RealTrackException(storage) for bad ids, TrackFileException for file-system failures.
    void save(const RealTrack &track) const;
    // Throws RealTrackException(storage) for a bad id or a non-regular file, TrackFileException else.
    void remove(const QString &id) const;

    // Removes what saves into the folder that a kill stopped left there (AtomicFile's temporary
    // files of route files), nothing else. Only while no save of the store can be under way: once
    // the library folder's single-instance lock is held, before the first save.
    void removeUnfinishedSaves() const;

    // Exactly 32 bytes of 0-9 / a-f.
    static bool isStoredID(const QString &id);

    // The saved record of a route: the top dictionary of the property list, one key per field.
    struct Archive {
        std::int64_t version = 1;
        QString id;
        QString reverseID;
        QString name;
        QString note; // the route's elevation note
        std::int32_t latitude = 0;  // map origin, 10^-7 degree
        std::int32_t longitude = 0; // map origin, 10^-7 degree
        double length = 0;
        QByteArray road; // the samples as little-endian binary64 x, y, z triples
    };
    static Archive archive(const RealTrack &track);
    // The archive as a binary property list, without the digest.
    static QByteArray encodeArchive(const Archive &archive);
    // A property list whose top dictionary holds every field with its type, or nothing.
    static std::optional<Archive> decodeArchive(QByteArrayView body);

    // The saved file of a route, and its rebuild with every check (throws RealTrackException).
    static QByteArray encode(const RealTrack &track);
    static std::shared_ptr<const RealTrack> decode(const QByteArray &file, const QString &expectedID);

private:
    QString pathFor(const QString &id) const;

    class Cache {
    public:
        std::shared_ptr<const RealTrack> find(const QString &key);
        void insert(const QString &key, std::shared_ptr<const RealTrack> track, std::int64_t cost);
        void clear();

    private:
        struct Entry {
            QString key;
            std::shared_ptr<const RealTrack> track;
            std::int64_t cost;
        };
        std::mutex m_mutex;
        std::list<Entry> m_order; // most recent first
        QHash<QString, std::list<Entry>::iterator> m_index;
        std::int64_t m_total = 0;
    };

    QString m_directory;
    mutable Cache m_cache;
};

// Builds a route from a saved archive, with the rechecks of a load.
std::shared_ptr<const RealTrack> realTrackFromArchive(const RealTrackStore::Archive &archive);

} // namespace pm
