#pragma once

#include "reallife/RealTrack.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace pm {

// The saved Real Life routes: one "<id>.rvtrack" file per route in Rolvanter/Tracks.
//
// File layout: a CBOR map with the keys version, id, reverseID, name, note, latitude, longitude,
// length and road (the samples as little-endian binary64 x, y, z triples), followed by the 32-byte
// SHA-256 digest of that CBOR body. Every field is checked again on load; a file that fails any
// check is treated as absent.
class RealTrackStore {
public:
    static constexpr qint64 minFileSize = 33;
    static constexpr qint64 maxFileSize = 4000000;
    static constexpr std::int64_t cacheCostLimit = 33554432;
    static inline const QString suffix = QStringLiteral("rvtrack");

    // The one store of the application, under the data folder's Rolvanter/Tracks.
    static RealTrackStore &shared();
    // A store over another folder (tests, tools).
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

    // Exactly 32 bytes of 0-9 / a-f.
    static bool isStoredID(const QString &id);

    // The saved form of a route, and its rebuild with every check (throws RealTrackException).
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

// Builds a route from the fields of a saved file, with the rechecks of a load.
std::shared_ptr<const RealTrack> realTrackFromArchive(std::int64_t version, const QString &id,
                                                      const QString &reverseID, const QString &name,
                                                      const QString &note, std::int64_t latitude,
                                                      std::int64_t longitude, double length, const QByteArray &road);

} // namespace pm
