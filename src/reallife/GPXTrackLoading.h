#pragma once

#include "reallife/ElevationClient.h"
#include "reallife/ImportCancel.h"
#include "reallife/RealTrack.h"
#include "reallife/TrackLine.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

namespace pm {

// How an import may reach the elevation service and how it is stopped.
struct TrackImportOptions {
    ElevationSettings elevation;
    ImportCancel cancel;
    // Replaces the elevation service (tests); empty means the service of `elevation`.
    ElevationFetch fetch;
};

// Builds a route from the bytes of a GPX file: reader, route line, heights, samples and the
// route rules. Blocks (the elevation requests run a local event loop); run it off the interface
// thread. Throws RealTrackException or TrackCancelledException.
std::shared_ptr<const RealTrack> realTrackFromGPX(const QByteArray &gpx, const QString &name, bool fetchHeights,
                                                  const TrackImportOptions &options = {});

// The URL of a resource file of the application ("Hamburg.gpx", "Land.json"). The resources are
// compiled into the program; the URL is a qrc URL. Never fails; whether the file exists is the
// caller's concern.
QUrl resourceURL(const QString &name, const QString &subdirectory = {});

// Checks and reads a GPX file the rider chose (or the sample route) and builds its route.
// Throws RealTrackException (format, limits and the builder's errors), TrackFileException for
// file-system failures and TrackCancelledException.
std::shared_ptr<const RealTrack> loadGPXTrack(const QUrl &url, bool fetchHeights, const TrackImportOptions &options = {});

namespace RealTrackSample {
inline const QString fileName = QStringLiteral("Hamburg.gpx");
inline const QString routeName = QString::fromUtf8("Hamburg \u00b7 Au\u00dfenalster");
} // namespace RealTrackSample

} // namespace pm
