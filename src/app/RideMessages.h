#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pm::devices {
class UptimeClock;
}

namespace pm::app {

// What the ride tells the rider in words: the short feedback text, gone 2.2 s after it was last
// set; the problem banner, kept until dismissed or cleared by the rule that owns it; and the
// click shifter's status on the devices sheet. Main thread only.
class RideMessages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ride's messages belong to the session")
    Q_PROPERTY(QString feedback READ feedbackText NOTIFY feedbackChanged)
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
    Q_PROPERTY(QString clickStatus READ clickStatus NOTIFY clickStatusChanged)

public:
    static constexpr double feedbackLife = 2.2;

    explicit RideMessages(const pm::devices::UptimeClock &clock, QObject *parent = nullptr);

    std::optional<QString> feedback() const { return m_feedback; }
    QString feedbackText() const { return m_feedback.value_or(QString()); }
    // Shows `text` for 2.2 s; returns the new clearing time, or 0 when the text was already shown.
    double showFeedback(const QString &text);
    // Sets the feedback directly and restarts its 2.2 s.
    void setFeedback(const QString &text);
    // Clears the feedback; with a text, only when it shows that text.
    void clearFeedback(const std::optional<QString> &text = std::nullopt);
    // The tick at `now`: feedback past its 2.2 s goes.
    void expire(double now);

    std::optional<QString> problem() const { return m_problem; }
    QString problemText() const { return m_problem.value_or(QString()); }
    void setProblem(std::optional<QString> text);
    // The problem banner's Dismiss: clears the problem.
    Q_INVOKABLE void dismissProblem() { setProblem(std::nullopt); }
    // A lost trainer control is the problem of the ride that had it: control granted again ends it.
    void clearControlProblem();
    // A lost trainer control or power is the problem of the ride that had it: the next ride ends it.
    void clearRideProblem();

    QString clickStatus() const { return m_clickStatus; }
    // A click shifter's press: "+  Harder" for a step up, "−  Easier" otherwise.
    void clickPressed(int delta);

signals:
    void feedbackChanged();
    void problemChanged();
    void clickStatusChanged();

private:
    const pm::devices::UptimeClock &m_clock;
    std::optional<QString> m_feedback;
    double m_clearFeedback = 0;
    std::optional<QString> m_problem;
    QString m_clickStatus;
};

} // namespace pm::app
