#pragma once

#include "reallife/ImportCancel.h"
#include "reallife/TrackMap.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <string>
#include <vector>

namespace pm {

// Where and how the elevation service is asked. The host is a setting; tests point it at a
// fake on 127.0.0.1.
struct ElevationSettings {
    QUrl origin = QUrl(QStringLiteral("https://api.open-meteo.com"));
    int requestTimeoutMs = 6000;   // idle time without bytes
    int resourceTimeoutMs = 10000; // whole request
};

enum class ElevationError {
    badURL,
    badServerResponse,
    dataLengthExceedsMaximum,
    cannotDecodeContentData,
    decoding,
    timedOut,
    transport,
};

class ElevationException : public std::exception {
public:
    ElevationException(ElevationError error, const QString &detail = {});
    ElevationError error() const { return m_error; }
    QString detail() const { return m_detail; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    ElevationError m_error;
    QString m_detail;
    std::string m_what;
};

namespace ElevationLimits {
constexpr int pointsPerRequest = 80;
constexpr qint64 maxBody = 16384;
} // namespace ElevationLimits

// The request URL of one batch: origin + "/v1/elevation?latitude=…&longitude=…" ("%.5f", joined by ",").
QUrl elevationURL(const QUrl &origin, const std::vector<GeoPoint> &batch);

// Heights of the points, one per point in order, asked in batches of 80, one batch after the
// other. Blocks the calling thread (it runs a local event loop); call it off the interface thread.
// Throws ElevationException for every failure and TrackCancelledException once cancelled.
std::vector<double> fetchElevations(const std::vector<GeoPoint> &points, const ElevationSettings &settings = {},
                                    const ImportCancel &cancel = {});

} // namespace pm
