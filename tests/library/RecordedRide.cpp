// Kept apart from the route helpers: the ride step pulls in the scene's vector types.
#include "LibraryTestData.h"

#include "ride/Mode.h"
#include "ride/Ride.h"
#include "ride/Rider.h"
#include "ride/Workout.h"

namespace pm::test {

RecordedRide recordedRide(int seconds)
{
    Rider rider = Rider::makeDefault();
    Ride ride = Ride::make(rider, RideWorld(RideWorld::Kind::dunes), 0, RideInput::bluetooth,
                           Mode::free, Workout{}, 42);
    for (int tick = 0; tick < seconds * 4; ++tick) {
        RideReading reading;
        const int phase = tick % 97;
        if (phase == 13)
            reading.watts = -40;   // a meter's negative reading
        else if (phase != 50)
            reading.watts = 150 + (tick * 37) % 230;
        if (phase % 7 != 0)
            reading.cadence = 70 + (tick % 30);
        if (tick > 20)
            reading.heart = 120 + (tick % 40);
        ride.advance(reading, false, false, 0.25, 0);
    }
    return {ride.summary(), ride.points};
}

} // namespace pm::test
