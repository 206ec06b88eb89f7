#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

class SetupModel;

// The free-ride card's course profile: the next ride's course from the start of the lap, with
// the sprint segment and the position marker.
class CourseProfile : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("screens/SetupModel.h")
    Q_PROPERTY(pm::screens::SetupModel *setup READ setup WRITE setSetup NOTIFY setupChanged)

public:
    explicit CourseProfile(QQuickItem *parent = nullptr);

    SetupModel *setup() const { return m_setup; }
    void setSetup(SetupModel *setup);
    void paint(QPainter *painter) override;

signals:
    void setupChanged();

private:
    QPointer<SetupModel> m_setup;
};

} // namespace pm::screens
