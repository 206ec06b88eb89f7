#pragma once

#include "kit/RiderKit.h"
#include "sound/HubVoice.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm::sound {

class BikeAudio;

// The freehub audition of the garage's hub section: the rider picks one of the six freehub
// voices for the kit and listens to it alone, at a coasting speed of their choice, before
// riding. It decides when a preview of the bike audio starts, is retuned and stops; the kit it
// edits belongs to the garage, which hands every change in through setKit and takes the
// rider's choices back through kitEdited. Main thread only.
class HubAudition : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::sound::BikeAudio *audio READ audio WRITE setAudio NOTIFY audioChanged)
    Q_PROPERTY(QStringList hubs READ hubs CONSTANT)
    Q_PROPERTY(int selected READ selectedIndex NOTIFY kitChanged)
    Q_PROPERTY(QString engagementLine READ engagementLine NOTIFY kitChanged)
    Q_PROPERTY(QString description READ description NOTIFY kitChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY kitChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY audioStateChanged)
    Q_PROPERTY(QString listenText READ listenText NOTIFY audioStateChanged)
    Q_PROPERTY(QString listenSymbol READ listenSymbol NOTIFY audioStateChanged)
    Q_PROPERTY(bool canListen READ canListen NOTIFY audioStateChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY audioStateChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY audioStateChanged)

public:
    explicit HubAudition(QObject *parent = nullptr);
    // Ends a running preview: the panel is gone.
    ~HubAudition() override;

    // The kit's hub: its design value under "hubs"; stock without a design, without the key
    // or for a value that names no hub (the empty text included).
    static HubVoice selectedHub(const pm::RiderKit &kit);
    // What a choice stores under "hubs": empty for stock, else the hub's name.
    static QString storedValue(HubVoice hub);

    BikeAudio *audio() const { return m_audio; }
    void setAudio(BikeAudio *audio);
    const pm::RiderKit &kit() const { return m_kit; }
    // The kit as the garage now holds it. A change of hub restarts a running preview with the
    // new hub; a change of club frame retunes it. Neither starts a preview.
    void setKit(const pm::RiderKit &kit);

    // A hub card's action: applies "hubs" to the kit and hands the new kit out. A kit that
    // refuses the design stays as it was.
    Q_INVOKABLE void choose(int hub);
    // The Listen/Stop button.
    Q_INVOKABLE void toggleListen();
    // The panel disappears: a running preview stops.
    Q_INVOKABLE void disappear();

    QStringList hubs() const;
    int selectedIndex() const { return int(selectedHub(m_kit)); }
    QString engagementLine() const;
    QString description() const;
    QString symbol() const;
    bool listening() const;
    QString listenText() const;
    QString listenSymbol() const;
    bool canListen() const;
    // The caption under the speed row; empty when it does not show.
    QString warning() const;
    QString speedText() const;

signals:
    void audioChanged();
    void kitChanged();
    void audioStateChanged();
    // The rider chose a hub: the kit to write back to the garage.
    void kitEdited(const pm::RiderKit &kit);

private:
    QPointer<BikeAudio> m_audio;
    pm::RiderKit m_kit;
};

} // namespace pm::sound
