/*
 * Loads a GPX track from a local file or from the application's resources and builds the finished
 * route from it. The URL is checked and its bytes read, then the GPX reader picks the points, a
 * track line is made from them, missing heights are filled in, and the samples go into the
 * RealTrack. Bytes already in memory can enter at the second stage. Cancellation is checked before
 * parsing and again after the heights.
 */
#include "reallife/GPXTrackLoading.h"

#include "base/FileRead.h"
#include "reallife/GPXReader.h"
#include "reallife/RealTrackError.h"
#include "reallife/TrackLine.h"

#include <QFileInfo>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initRealLifeResources()
{
    Q_INIT_RESOURCE(reallife_resources);
}

namespace pm {

namespace {

const QString resourceRoot = QStringLiteral("/pedalmoor/reallife");

void ensureResources()
{
    // A static local is initialised once even when several threads arrive together, so later calls
    // cost almost nothing.
    static const bool done = [] {
        initRealLifeResources();
        return true;
    }();
    Q_UNUSED(done);
}

// The text after the last dot of the last path component (none for a leading dot only).
QString pathExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

} // namespace

std::shared_ptr<const RealTrack> realTrackFromGPX(const QByteArray &gpx, const QString &name, bool fetchHeights,
                                                  const TrackImportOptions &options)
{
    const ImportCancel &cancel = options.cancel;
    if (cancel.isCancelled())
        throw TrackCancelledException();
    const GPXReader::Result read = GPXReader::read(gpx, cancel);
    const TrackLine line = TrackLine::make(read.points);
    ElevationFetch fetch = options.fetch;
    // A fetch function given by the caller takes the place of the network. The default one
    // captures settings and cancel by value, so it does not depend on the options object.
    if (!fetch) {
        const ElevationSettings settings = options.elevation;
        fetch = [settings, cancel](const std::vector<GeoPoint> &points) { return fetchElevations(points, settings, cancel); };
    }
    TrackLine::Filled filled = line.fillHeights(fetchHeights, fetch, cancel);
    if (cancel.isCancelled())
        throw TrackCancelledException();
    // Added to the notes from filling heights, so both can reach the track.
    if (read.longest)
        filled.note += ElevationNote::longest;
    TrackLine::Samples samples = line.samples(filled.anchors);
    return RealTrack::make(line.forwardID, line.reverseID, name, filled.note, samples.length, line.map,
                           std::move(samples.samples));
}

QUrl resourceURL(const QString &name, const QString &subdirectory)
{
    ensureResources();
    QString path = resourceRoot;
    if (!subdirectory.isEmpty())
        path += QLatin1Char('/') + subdirectory;
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(path + QLatin1Char('/') + name);
    return url;
}

std::shared_ptr<const RealTrack> loadGPXTrack(const QUrl &url, bool fetchHeights, const TrackImportOptions &options)
{
    ensureResources();
    QString local;
    // A qrc URL must lie below the resource root, and "/../" is refused because it could lead back
    // out of it. The colon turns its path into the form Qt opens as a resource.
    if (url.isLocalFile()) {
        local = url.toLocalFile();
    } else if (url.scheme() == u"qrc" && url.path().startsWith(resourceRoot + QLatin1Char('/'))
               && !url.path().contains(QLatin1String("/../"))) {
        // The application's own resources only.
        local = QLatin1Char(':') + url.path();
    } else {
        throw RealTrackException(RealTrackError::format);
    }
    const QString fileName = QFileInfo(url.path()).fileName();
    if (pathExtension(fileName).toLower() != u"gpx")
        throw RealTrackException(RealTrackError::format);

    // Only a regular file is read, and only up to the reader's limit: a pipe, a device or a file
    // without end in the track's place is refused at once.
    FileRead read = readFile(local, GPXReader::maxBytes);
    // A missing or unreadable file keeps a text for the user, while an unsuitable or oversized one
    // is reported as a limits error.
    switch (read.failure) {
    case FileRead::Failure::none:
        break;
    case FileRead::Failure::missing:
        throw TrackFileException(QStringLiteral("%1: No such file or directory").arg(fileName));
    case FileRead::Failure::notAFile:
    case FileRead::Failure::tooLarge:
        throw RealTrackException(RealTrackError::limits);
    case FileRead::Failure::refused:
    case FileRead::Failure::readError:
        throw TrackFileException(read.reason);
    }
    const QByteArray bytes = std::move(read.bytes);

    // The bundled sample has a fixed name. Another file loses only its last extension, so
    // "Morning.loop.gpx" becomes "Morning.loop".
    const QString name = url == resourceURL(RealTrackSample::fileName) ? RealTrackSample::routeName
                                                                     : fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
    return realTrackFromGPX(bytes, name, fetchHeights, options);
}

} // namespace pm
