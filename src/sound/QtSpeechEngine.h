#pragma once

#include "sound/SpeechEngine.h"

#include <QHash>
#include <QStringList>

class QTextToSpeech;

namespace pm::sound {

// Speech through QTextToSpeech on the engines the project ships (speech-dispatcher, flite).
// One QTextToSpeech per engine, made when first needed; voices are listed on a separate
// instance, because choosing a locale changes the active voice.
class QtSpeechEngine final : public SpeechEngine
{
    Q_OBJECT

public:
    // The engines whose voices are offered, in this order.
    static const QStringList &shippedEngines();

    explicit QtSpeechEngine(QObject *parent = nullptr);
    ~QtSpeechEngine() override;

    QList<SpeechVoice> voices() override;
    void say(const SpeechUtterance &utterance) override;
    void stopNow() override;

private:
    QTextToSpeech *engine(const QString &name);
    QHash<QString, QTextToSpeech *> m_engines;
    QTextToSpeech *m_current = nullptr;
};

} // namespace pm::sound
