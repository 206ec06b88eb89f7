#include "strava/UploadReceipt.h"

#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "strava/StravaTexts.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace pm::strava {

QString UploadReceipt::filePath(const QString &folder, const QUuid &ride)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(ride.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".strava.json"));
}

QByteArray UploadReceipt::toJson() const
{
    QJsonObject o{{QStringLiteral("upload"), upload}};
    if (activity)
        o.insert(QStringLiteral("activity"), *activity);
    if (kind)
        o.insert(QStringLiteral("kind"), rideexportkind::rawValue(*kind));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<UploadReceipt> UploadReceipt::fromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const auto integer = [](const QJsonValue &v) -> std::optional<qint64> {
        if (!v.isDouble() || std::trunc(v.toDouble()) != v.toDouble() || std::abs(v.toDouble()) > 9.2e18)
            return std::nullopt;
        return v.toInteger();
    };
    const auto upload = integer(o.value(QStringLiteral("upload")));
    if (!upload)
        return std::nullopt;
    UploadReceipt r{*upload, std::nullopt, std::nullopt};
    const QJsonValue activity = o.value(QStringLiteral("activity"));
    if (!activity.isUndefined() && !activity.isNull()) {
        r.activity = integer(activity);
        if (!r.activity)
            return std::nullopt;
    }
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    if (!kind.isUndefined() && !kind.isNull()) {
        r.kind = kind.isString() ? rideexportkind::fromRawValue(kind.toString()) : std::nullopt;
        if (!r.kind)
            return std::nullopt;
    }
    return r;
}

std::optional<UploadReceipt> UploadReceipt::read(const QString &folder, const QUuid &ride)
{
    const QString path = filePath(folder, ride);
    if (path.isEmpty())
        return std::nullopt;
    // A receipt is under a hundred bytes; anything much larger, or not a file, is no receipt.
    const FileRead read = readFile(path, maxBytes);
    return read.ok() ? fromJson(read.bytes) : std::nullopt;
}

QString UploadReceipt::write(const QString &folder, const QUuid &ride) const
{
    const QString path = filePath(folder, ride);
    if (path.isEmpty())
        return texts::noReceiptFolder;
    return AtomicFile::write(path, toJson()).value_or(QString());
}

RideExportKind uploadKind(const std::optional<UploadReceipt> &receipt, bool includeRoute, const RideSummary &ride)
{
    if (receipt)
        return receipt->kind == RideExportKind::realLife ? RideExportKind::realLife : RideExportKind::virtualRide;
    return includeRoute && ride.routeID && ride.distance > 0 ? RideExportKind::realLife : RideExportKind::virtualRide;
}

} // namespace pm::strava
