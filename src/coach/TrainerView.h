/*
 * Offers a Trainer to QML as properties worked out on demand, of which only coach can be written.
 * The properties that are not constant share one changed signal, emitted when another coach is set
 * and whenever the trainer announces a change, so one signal re-evaluates all their bindings.
 * Input returns through chooseVoice and pressSample. Neither emits changed itself: the view
 * follows once the trainer does.
 */
#pragma once

#include "coach/Trainer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm::coach {

// What the coach pane and the cue card show of a coach: every text and rule as a property, so
// the QML only lays them out.
class TrainerView : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(pm::coach::Trainer *coach READ coach WRITE setCoach NOTIFY changed)
    // Pane.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool statusLive READ statusLive NOTIFY changed)
    Q_PROPERTY(QList<int> minuteChoices READ minuteChoices CONSTANT)
    Q_PROPERTY(QStringList minuteLabels READ minuteLabels CONSTANT)
    Q_PROPERTY(QStringList voiceLabels READ voiceLabels NOTIFY changed)
    Q_PROPERTY(int voiceIndex READ voiceIndex NOTIFY changed)
    Q_PROPERTY(QString volumeSymbol READ volumeSymbol NOTIFY changed)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    Q_PROPERTY(QString sampleButton READ sampleButton NOTIFY changed)
    Q_PROPERTY(QString sampleSymbol READ sampleSymbol NOTIFY changed)
    Q_PROPERTY(QString sampleLine READ sampleLine NOTIFY changed)
    Q_PROPERTY(bool sampleWarning READ sampleWarning NOTIFY changed)
    // Cue card.
    Q_PROPERTY(bool showsCard READ showsCard NOTIFY changed)
    Q_PROPERTY(QString cardHeading READ cardHeading NOTIFY changed)
    // Fixed texts.

public:
    explicit TrainerView(QObject *parent = nullptr);

    Trainer *coach() const { return m_coach; }
    void setCoach(Trainer *coach);

    QString subtitle() const;
    QString statusLine() const;
    bool statusLive() const;
    // Pairs with minuteLabels() by position: entry 1 is 3 here and "3 min" there, so edit both
    // lists together. Both are CONSTANT, so QML does not expect them to change.
    QList<int> minuteChoices() const { return {2, 3, 5}; }
    QStringList minuteLabels() const { return {"2 min", "3 min", "5 min"}; }
    QStringList voiceLabels() const;
    int voiceIndex() const;
    Q_INVOKABLE void chooseVoice(int index);
    QString volumeSymbol() const;
    QString volumeText() const;
    QString sampleButton() const;
    QString sampleSymbol() const;
    QString sampleLine() const;
    bool sampleWarning() const;
    Q_INVOKABLE void pressSample();
    bool showsCard() const;
    QString cardHeading() const;


signals:
    void changed();

private:
    // Not owned. It turns null when the trainer is destroyed, which the null checks in the getters
    // then cover.
    QPointer<Trainer> m_coach;
};

} // namespace pm::coach
