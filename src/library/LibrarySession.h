#pragma once

#include "library/Library.h"
#include "library/Sheet.h"
#include "library/fit/ActivityFiles.h"
#include "ride/Ride.h"

#include <QObject>
#include <QString>

#include <optional>

namespace pm::library {

// The trainer release the finish card reports: the control's state and the devices' status.
struct ReleaseState
{
    bool releasing = false;
    bool acknowledged = false;
    QString controlStatus;
};

// What the library screens (history, rider profiles, finish card) read from the ride session
// and ask it to do. The host announces every change of what it reports with `changed`.
class LibrarySession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const Library &library() const = 0;
    // The folder of the sample logs and activity files.
    virtual QString dataFolder() const = 0;
    // True while no ride is in progress (the idle preview runs).
    virtual bool preview() const = 0;
    // True for a session made to render preview images only.
    virtual bool previewOnly() const = 0;
    // The live ride (after a finish: the ride that finished).
    virtual const Ride &ride() const = 0;
    virtual bool hasRewards() const = 0;
    virtual ReleaseState release() const = 0;
    // While the library file could not be read: a line saying that saving is off and where the
    // file lies, which the history and the finish card keep in sight; empty otherwise.
    virtual QString savingOff() const = 0;
    // Where the finished ride's files went when the library could not take the ride; empty
    // otherwise.
    virtual QString keptFiles() const = 0;

    // Stores the rider under its id, makes it active and writes the library.
    virtual void saveRider(const Rider &rider) = 0;
    // Sets the session's sheet, with the change hook.
    virtual void setPanel(Sheet panel) = 0;
    // Opens a sheet the full way (Game.openPanel).
    virtual void openPanel(Sheet panel) = 0;
    virtual void exportToGarmin(const RideSummary &ride, std::optional<RideExportKind> kind) = 0;
    // Opens the Strava pane for the ride (the session's exportRide).
    virtual void shareToStrava(const RideSummary &ride) = 0;
    // Shows the file selected in the file manager.
    virtual void revealFile(const QString &path) = 0;
    virtual void applyEstimatedFTP() = 0;
    // "Career" on the finish card: the career overview without the bike list.
    virtual void openCareer() = 0;
    // "New ride": back to the idle preview with the ride setup sheet.
    virtual void startNewRide() = 0;

signals:
    void changed();
};

} // namespace pm::library
