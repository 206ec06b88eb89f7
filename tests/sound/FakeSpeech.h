#pragma once

#include "sound/SpeechEngine.h"

#include <QList>

namespace pm::sound::test {

// A speech engine with scripted voices that records what it is asked; tests drive its state.
class FakeSpeechEngine final : public SpeechEngine
{
public:
    QList<SpeechVoice> voices() override { return scripted; }
    void say(const SpeechUtterance &u) override { said.append(u); }
    void stopNow() override { ++stops; }
    void report(State s) { emit stateChanged(s); }

    QList<SpeechVoice> scripted;
    QList<SpeechUtterance> said;
    int stops = 0;
};

} // namespace pm::sound::test
