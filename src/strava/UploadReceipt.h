#pragma once

#include "library/fit/ActivityFiles.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace pm::strava {

// What a ride keeps of its Strava upload, in "<RIDE ID>.strava.json" beside its other files.
struct UploadReceipt
{
    qint64 upload = 0;
    std::optional<qint64> activity;
    std::optional<RideExportKind> kind;
    friend bool operator==(const UploadReceipt &, const UploadReceipt &) = default;

    // The receipt file of the ride in the data folder; empty when there is no data folder.
    static QString filePath(const QString &folder, const QUuid &ride);
    QByteArray toJson() const;
    // None for anything that is not a JSON object with an integer "upload".
    static std::optional<UploadReceipt> fromJson(const QByteArray &json);
    // The most bytes a receipt file may hold: one is under a hundred.
    static constexpr qint64 maxBytes = 64 * 1024;
    // None when the file is missing, unreadable, not a file, over maxBytes or does not decode.
    static std::optional<UploadReceipt> read(const QString &folder, const QUuid &ride);
    // Replaces the file atomically; the folder is not created. Returns the error text, or
    // empty on success.
    QString write(const QString &folder, const QUuid &ride) const;
};

// The export kind of an upload: the receipt's kind once there is a receipt (absent counts as
// virtual), else realLife when the route is wanted and the ride has a route and a distance.
RideExportKind uploadKind(const std::optional<UploadReceipt> &receipt, bool includeRoute, const RideSummary &ride);

} // namespace pm::strava
