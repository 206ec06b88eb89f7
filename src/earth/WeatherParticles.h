#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pm::earth {

// Rain or snow streaks over the ride, a pure function of the reading, the heading and the time.
// Takes no pointer input.
class WeatherParticles : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double precipitation MEMBER m_precipitation NOTIFY inputChanged)
    Q_PROPERTY(double wind MEMBER m_wind NOTIFY inputChanged)
    Q_PROPERTY(double from MEMBER m_from NOTIFY inputChanged)
    Q_PROPERTY(int code MEMBER m_code NOTIFY inputChanged)
    Q_PROPERTY(double heading MEMBER m_heading NOTIFY inputChanged)
    Q_PROPERTY(double time MEMBER m_time NOTIFY inputChanged)

public:
    explicit WeatherParticles(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

signals:
    void inputChanged();

private:
    double m_precipitation = 0;
    double m_wind = 0;
    double m_from = 0;
    int m_code = 0;
    double m_heading = 0;
    double m_time = 0;
};

} // namespace pm::earth
