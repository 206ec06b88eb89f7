#pragma once

#include "library/LibraryError.h"
#include "library/LibrarySession.h"
#include "library/fit/ActivityFiles.h"

#include <QStringList>

namespace pm::test {

// A ride session for the library screens: a library kept in `folder` and written there on
// every rider save (as the session does), a live ride and the flags the screens read. It
// records what the screens ask for.
class FakeLibrarySession : public pm::library::LibrarySession
{
public:
    Library lib = Library::makeDefault();
    QString folder;
    bool inPreview = true;
    bool onlyPreview = false;
    Ride live;
    bool rewards = false;
    pm::library::ReleaseState releaseState;
    QString savingOffLine;
    QString keptFilesLine;
    ActivityFiles::TrackLoader loadTrack = [](const QString &) { return std::shared_ptr<const RealTrack>(); };

    QStringList panels;       // sheets set or opened, in order
    QStringList revealed;     // files shown in the file manager
    QStringList problems;     // export failures
    QList<RideSummary> strava;
    int ftpApplies = 0, careers = 0, newRides = 0;

    const Library &library() const override { return lib; }
    QString dataFolder() const override { return folder; }
    bool preview() const override { return inPreview; }
    bool previewOnly() const override { return onlyPreview; }
    const Ride &ride() const override { return live; }
    bool hasRewards() const override { return rewards; }
    pm::library::ReleaseState release() const override { return releaseState; }
    QString savingOff() const override { return savingOffLine; }
    QString keptFiles() const override { return keptFilesLine; }

    void saveRider(const Rider &rider) override
    {
        if (!rider.isValid())
            return;
        bool replaced = false;
        for (Rider &r : lib.riders) {
            if (r.id == rider.id) {
                r = rider;
                replaced = true;
            }
        }
        if (!replaced)
            lib.riders.append(rider);
        lib.active = rider.id;
        lib.save(folder);
        emit changed();
    }
    void setPanel(pm::Sheet panel) override { panels.append(pm::sheetTitle(panel)); }
    void openPanel(pm::Sheet panel) override { panels.append(pm::sheetTitle(panel)); }
    void exportToGarmin(const RideSummary &ride, std::optional<RideExportKind> kind) override
    {
        try {
            revealed.append(ActivityFiles{folder, loadTrack}.activityFile(ride, kind.value_or(rideexportkind::of(ride))));
        } catch (const LibraryError &error) {
            problems.append(error.message());
        }
    }
    void shareToStrava(const RideSummary &ride) override { strava.append(ride); }
    void revealFile(const QString &path) override { revealed.append(path); }
    void applyEstimatedFTP() override { ++ftpApplies; }
    void openCareer() override { ++careers; }
    void startNewRide() override { ++newRides; }

    void announce() { emit changed(); }
};

} // namespace pm::test
