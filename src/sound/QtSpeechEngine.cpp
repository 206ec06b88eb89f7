/*
 * Lists and speaks voices through QTextToSpeech. voices() builds ids such as "speechd/en-US/Alan";
 * say() takes the engine name back out of the id and finds the voice by its language and name. The
 * engine last spoken on is remembered, and it is the one that stopNow() stops and whose state
 * changes are passed on.
 */
#include "sound/QtSpeechEngine.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

namespace pm::sound {

namespace {

// QLocale names a locale "en_US". Both voices() and say() convert through here, so the tags they
// compare have the same form.
QString languageTag(const QLocale &locale) { return locale.name().replace(u'_', u'-'); }

SpeechEngine::State stateOf(QTextToSpeech::State s)
{
    switch (s) {
    case QTextToSpeech::Ready: return SpeechEngine::State::ready;
    case QTextToSpeech::Speaking: return SpeechEngine::State::speaking;
    case QTextToSpeech::Paused: return SpeechEngine::State::paused;
    case QTextToSpeech::Error: return SpeechEngine::State::error;
    }
    return SpeechEngine::State::error;
}

} // namespace

const QStringList &QtSpeechEngine::shippedEngines()
{
    static const QStringList engines{QStringLiteral("speechd"), QStringLiteral("flite")};
    return engines;
}

QtSpeechEngine::QtSpeechEngine(QObject *parent) : SpeechEngine(parent) {}

QtSpeechEngine::~QtSpeechEngine() = default;

QTextToSpeech *QtSpeechEngine::engine(const QString &name)
{
    if (QTextToSpeech *tts = m_engines.value(name))
        return tts;
    // Owned by this object as its QObject parent; the hash holds plain pointers.
    auto *tts = new QTextToSpeech(name, this);
    connect(tts, &QTextToSpeech::stateChanged, this, [this, tts](QTextToSpeech::State s) {
        // After a switch of engine, late reports of the previous one are dropped, so they are not
        // taken for the state of the new line.
        if (tts == m_current)
            emit stateChanged(stateOf(s));
    });
    m_engines.insert(name, tts);
    return tts;
}

QList<SpeechVoice> QtSpeechEngine::voices()
{
    QList<SpeechVoice> out;
    const QStringList available = QTextToSpeech::availableEngines();
    for (const QString &name : shippedEngines()) {
        if (!available.contains(name))
            continue;
        QTextToSpeech lister(name);
        // An engine can be listed as available and still fail to start; its voices are left out.
        if (lister.state() == QTextToSpeech::Error)
            continue;
        for (const QLocale &locale : lister.availableLocales()) {
            lister.setLocale(locale);
            const QString tag = languageTag(locale);
            for (const QVoice &voice : lister.availableVoices())
                out.append({name + u'/' + tag + u'/' + voice.name(), voice.name(), tag});
        }
    }
    return out;
}

void QtSpeechEngine::say(const SpeechUtterance &utterance)
{
    const QString name = utterance.voice.id.section(u'/', 0, 0);
    if (!shippedEngines().contains(name)) {
        emit stateChanged(State::error);
        return;
    }
    QTextToSpeech *tts = engine(name);
    // Set before the calls below, because the state handler drops reports from an engine that is
    // not current.
    m_current = tts;
    const QString tag = utterance.voice.language;
    for (const QLocale &locale : tts->availableLocales()) {
        if (languageTag(locale) != tag)
            continue;
        // Comes before the voice search, because availableVoices() covers only the current locale.
        // When no locale or voice matches, the line is still spoken, with the voice the engine
        // has.
        if (tts->locale() != locale)
            tts->setLocale(locale);
        for (const QVoice &voice : tts->availableVoices()) {
            if (voice.name() == utterance.voice.name) {
                tts->setVoice(voice);
                break;
            }
        }
        break;
    }
    tts->setVolume(double(utterance.volume));
    tts->setRate(utterance.rate);
    tts->say(utterance.text);
}

void QtSpeechEngine::stopNow()
{
    if (m_current)
        m_current->stop(QTextToSpeech::BoundaryHint::Immediate);
}

} // namespace pm::sound
