#pragma once

#include "base/TextList.h"

// The texts of the Real Life screens, byte for byte.
#define PM_EARTH_TEXTS(X) \
    X(trySample, "Try Hamburg") \
    X(importGPX, "Import GPX") \
    X(routesHeading, "ROUTES ON THIS COMPUTER") \
    X(emptyHint, "Drop a GPX here, or try the Hamburg ride. Routes are saved locally for reuse.") \
    X(liveSwitch, "Live scenery & weather") \
    X(privacyNote, "Online sends nearby tile IDs and approximate weather coordinates. Missing heights use route samples at Open-Meteo on import.") \
    X(reverse, "Reverse") \
    X(removeLabel, "Remove local route") \
    X(onePass, "One pass · Finish at the end of the GPX") \
    X(useRoute, "Use route") \
    X(bringRoute, "Bring your own route") \
    X(bringRouteBody, "Ride a saved track in 3D. Live mode adds terrain, buildings, wind and weather. Offline mode follows the GPX alone.") \
    X(removeTitle, "Remove this route from this computer?") \
    X(remove, "Remove") \
    X(cancel, "Cancel") \
    X(removeMessage, "Past ride summaries and FIT files stay on this computer, including any route maps saved with those rides.") \
    X(importPrompt, "Import route") \
    X(gpxFilter, "GPX files (*.gpx)") \
    /* What the file dialog handed back and no import reads: a folder, or no readable file. */ \
    X(chosenFolder, "That’s a folder. Choose a GPX file.") \
    X(chosenUnreadable, "That file can’t be read. Choose a GPX file.") \
    X(routes, "Routes") \
    X(endsAtLast, "Ends at the last GPX point") \
    X(liveHelp, "Fetch nearby map and terrain tiles and request weather using approximate virtual coordinates.") \
    X(joinRoom, "Join a private room to share positions") \
    X(liveMap, "Live map") \
    X(nearby, "Nearby") \
    X(routeTab, "Route") \
    X(world, "World") \
    X(backToRide, "Back to ride  ·  V") \
    X(privateView, "PRIVATE VIEW") \
    X(you, "You") \
    X(meID, "me") /* the rider's own marker */ \
    X(anotherRoute, "Another GPX route") \
    X(roomHeading, "ROOM  ·  ") \
    X(shareMyPosition, "Share my position") \
    X(sharingOn, "Visible to riders sharing in this room.") \
    X(sharingOff, "Share to see friends in this room.") \
    X(shareIn, "Share virtual position in ") \
    X(shareHelp, "For this ride only. Maps your route position for other riders sharing in the same room.") \
    X(sharingHint, "Use the same private room and enable sharing to see friends.") \
    X(mapHelp, "Nearby roads, route and friends  ·  V")

namespace pm::earth::texts {
PM_EARTH_TEXTS(PM_TEXT_CONSTANT)

// What the file dialog handed back and no import reads, said by the import: a folder; a file that
// can't be read, named with why in the system's words ("“ride.gpx” can’t be read: No such file or
// directory. Choose a GPX file."); without a reason (an address that is no local file), no file
// that can be read.
inline QString refusedFile(const QString &name, bool folder, const QString &reason)
{
    if (folder)
        return chosenFolder;
    if (reason.isEmpty() || name.isEmpty())
        return chosenUnreadable;
    return QStringLiteral("“") + name + QStringLiteral("” can’t be read: ") + reason + QStringLiteral(". Choose a GPX file.");
}
} // namespace pm::earth::texts
