#pragma once

#include "library/Sheet.h"
#include "screens/BuilderSession.h"

#include <QString>

#include <optional>

namespace pm {
class RideWorld;
struct Rider;
enum class Mode;
enum class RideInput;
} // namespace pm

namespace pm::screens {

// What the setup panel reads from the ride session and the operations its controls call. The
// session announces its changes to the panel (SetupModel::refresh); the panel keeps nothing.
class SetupSession : public BuilderSession
{
public:
    // --- screens
    virtual std::optional<Sheet> screen() const = 0;
    // Sets the open screen directly, with the change observer (a screen is already open).
    virtual void showScreen(Sheet screen) = 0;
    // Opens a screen as the session's open operation does (pausing a ride when none was open).
    virtual void openScreen(Sheet screen) = 0;
    virtual void closeScreen() = 0;
    // Opens the career screen, on the garage's bikes or on the overview.
    virtual void openCareer(bool bikes) = 0;

    // --- the session
    virtual bool preview() const = 0;
    virtual bool usesControl() const = 0;
    virtual bool canStart() const = 0;
    virtual void startRide() = 0;
    virtual void finishRide() = 0;
    virtual bool startOnDesktop() const = 0;
    virtual void setStartOnDesktop(bool on) = 0;
    virtual int careerLevel() const = 0;
    // The connected trainer's name; none without one.
    virtual std::optional<QString> trainerName() const = 0;

    // --- the next ride's choices
    virtual const RideWorld &world() const = 0;
    virtual Mode mode() const = 0;
    virtual void setMode(Mode mode) = 0;
    virtual RideInput source() const = 0;
    virtual void setSource(RideInput input) = 0;
    virtual const Workout &selected() const = 0;
    virtual void setSelected(const Workout &workout) = 0;
    virtual double strength() const = 0;
    virtual void setStrength(double strength) = 0;
    // Ignores an invalid rider; otherwise stores it by id and writes the library.
    virtual void saveRider(const Rider &rider) = 0;
};

} // namespace pm::screens
