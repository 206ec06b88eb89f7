import QtQuick
import Pedalmoor.Earth

// Rain or snow over the whole canvas while the ride is live and the reading reports any.
Item {
    id: layer
    required property EarthSession session
    EarthRide { id: ride; session: layer.session }
    WeatherParticles {
        objectName: "weatherParticles"
        anchors.fill: parent
        visible: ride.particles
        precipitation: ride.precipitation
        wind: ride.windSpeed
        from: ride.windFrom
        code: ride.code
        heading: ride.heading
        time: ride.elapsed
    }
}
