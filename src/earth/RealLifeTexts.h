#pragma once

#include <QString>

// The texts of the Real Life screens, byte for byte.
namespace pm::earth::texts {

inline const QString title = QStringLiteral("Real Life");
inline const QString worlds = QStringLiteral("Worlds");
inline const QString trySample = QStringLiteral("Try Hamburg");
inline const QString importGPX = QStringLiteral("Import GPX");
inline const QString routesHeading = QStringLiteral("ROUTES ON THIS COMPUTER");
inline const QString emptyHint =
    QStringLiteral("Drop a GPX here, or try the Hamburg ride. Routes are saved locally for reuse.");
inline const QString liveSwitch = QStringLiteral("Live scenery & weather");
inline const QString privacyNote = QStringLiteral("Online sends nearby tile IDs and approximate weather coordinates. "
                                                  "Missing heights use route samples at Open-Meteo on import.");
inline const QString reverse = QStringLiteral("Reverse");
inline const QString removeLabel = QStringLiteral("Remove local route");
inline const QString onePass = QStringLiteral("One pass · Finish at the end of the GPX");
inline const QString useRoute = QStringLiteral("Use route");
inline const QString bringRoute = QStringLiteral("Bring your own route");
inline const QString bringRouteBody = QStringLiteral("Ride a saved track in 3D. Live mode adds terrain, buildings, "
                                                     "wind and weather. Offline mode follows the GPX alone.");
inline const QString removeTitle = QStringLiteral("Remove this route from this computer?");
inline const QString remove = QStringLiteral("Remove");
inline const QString cancel = QStringLiteral("Cancel");
inline const QString removeMessage = QStringLiteral("Past ride summaries and FIT files stay on this computer, including "
                                                    "any route maps saved with those rides.");
inline const QString importPrompt = QStringLiteral("Import route");
inline const QString gpxFilter = QStringLiteral("GPX files (*.gpx *.GPX)");
inline const QString routes = QStringLiteral("Routes");
inline const QString endsAtLast = QStringLiteral("Ends at the last GPX point");
inline const QString liveHelp =
    QStringLiteral("Fetch nearby map and terrain tiles and request weather using approximate virtual coordinates.");
inline const QString joinRoom = QStringLiteral("Join a private room to share positions");
inline const QString liveMap = QStringLiteral("Live map");
inline const QString nearby = QStringLiteral("Nearby");
inline const QString routeTab = QStringLiteral("Route");
inline const QString world = QStringLiteral("World");
inline const QString backToRide = QStringLiteral("Back to ride  ·  V");
inline const QString privateView = QStringLiteral("PRIVATE VIEW");
inline const QString you = QStringLiteral("You");
inline const QString meID = QStringLiteral("me"); // the rider's own marker
inline const QString anotherRoute = QStringLiteral("Another GPX route");
inline const QString roomHeading = QStringLiteral("ROOM  ·  ");
inline const QString shareMyPosition = QStringLiteral("Share my position");
inline const QString sharingOn = QStringLiteral("Visible to riders sharing in this room.");
inline const QString sharingOff = QStringLiteral("Share to see friends in this room.");
inline const QString shareIn = QStringLiteral("Share virtual position in ");
inline const QString shareHelp =
    QStringLiteral("For this ride only. Maps your route position for other riders sharing in the same room.");
inline const QString sharingHint = QStringLiteral("Use the same private room and enable sharing to see friends.");
inline const QString mapHelp = QStringLiteral("Nearby roads, route and friends  ·  V");

} // namespace pm::earth::texts
