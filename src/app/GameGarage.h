#pragma once

#include "garage/Garage.h"
#include "garage/GarageHost.h"
#include "sound/BikeAudio.h"
#include "sound/HubAudition.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QQuickItem>

namespace pm {
class KitStudio;
} // namespace pm

namespace pm::app {

class Game;

// The garage on the ride session: made when the overlay starts to show it, dropped when it
// stops or when the active rider changes; it reads the library and progress through the
// session and equips through it. It also dresses the garage's live studio view.
class GameGarage : public QObject, public pm::GarageHost
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ride session makes its garage")
    Q_PROPERTY(pm::Garage *screen READ screen NOTIFY screenChanged)
    // The studio draws live; in a preview-only session the garage shows studio stills instead.
    Q_PROPERTY(bool live READ live CONSTANT)
    // The freehub audition of the hub group, over the session's bike audio and the draft.
    Q_PROPERTY(pm::sound::HubAudition *audition READ audition CONSTANT)

public:
    explicit GameGarage(Game &game);
    ~GameGarage() override;

    pm::Garage *screen() const { return m_screen; }
    bool live() const;
    pm::sound::HubAudition *audition() { return &m_audition; }
    // The studio's still of the garage's draft for a preview area of `size`: the draft with the
    // preview body, the bike-alone rule, the framing and the turn, at the area's aspect ratio.
    QImage stillFor(QSizeF size);
    // The studio view of the garage screen: dressed in the draft and the preview body.
    Q_INVOKABLE void dress(QQuickItem *view);

    const pm::Rider &activeRider() const override;
    int careerLevel() const override;
    bool previewOnly() const override;
    bool showsGarage(const QUuid &rider) const override;
    bool equipKit(const pm::RiderKit &kit, const std::optional<pm::Rider> &bodySource) override;
    bool setShareDesign(bool share) override;
    void backToCareer() override;
    void closeGarage() override;
    double soundPreviewRPS() const override;
    double soundPreviewKmh() const override;
    void stopSound() override;
    std::optional<QByteArray> still(const pm::RiderKit &kit, const QString &view, const pm::RiderBody &body) override;
    bool saveLooks(const pm::lookshelf::Looks &looks) override;
    void removeLook(const QString &name) override;

signals:
    void screenChanged();

private:
    // Makes or drops the garage as the session's screen and active rider say.
    void follow();
    void dressViews();
    bool shown() const;

    Game &m_game;
    QPointer<pm::Garage> m_screen;
    QUuid m_rider;
    bool m_live = false; // m_screen is on screen with its session started
    QPointer<QQuickItem> m_view;
    std::unique_ptr<pm::KitStudio> m_studio;
    pm::sound::HubAudition m_audition;
};

} // namespace pm::app
