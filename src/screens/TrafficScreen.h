#pragma once

#include "screens/SheetSession.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The XP a traffic report earns; the career's award.
inline constexpr int trafficReportXP = 5;

// What decides the traffic prompt.
struct PromptInputs
{
    bool rideShowing = false; // live, not the preview, not held by the start gate
    bool trafficOn = false;
    std::optional<TrafficPass> pass;
};

namespace trafficprompt {
Q_NAMESPACE
// The prompt's face: none (not shown), the report prompt, or the confirmation. QML has the
// values from TrafficScreen (`TrafficScreen.Confirmation`).
enum class PromptFace { None, Prompt, Confirmation };
Q_ENUM_NS(PromptFace)
} // namespace trafficprompt
using trafficprompt::PromptFace;
PromptFace promptFace(const PromptInputs &in);
// The report window's time bar: full at 3.2 s, empty at 15.2 s.
double promptFraction(double age);
// "+5 XP" or "+5 demo XP".
QString rewardText(bool demo);
// "RV Polizei  ·  #<reports>".
QString caseText(int reports);
// The controls' chip: "3D only" in the preview with start-on-desktop, else the reward hint.
QString trafficChip(bool preview, bool startOnDesktop);
QString trafficHelp();

// The traffic prompt over the ride and the traffic row of the ride setup screen.
class TrafficScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host with its session")
    QML_EXTENDED_NAMESPACE(pm::screens::trafficprompt)
    Q_PROPERTY(pm::screens::trafficprompt::PromptFace face READ face NOTIFY changed)
    Q_PROPERTY(int passId READ passId NOTIFY changed)
    Q_PROPERTY(QColor paint READ paint NOTIFY changed)
    Q_PROPERTY(QString plate READ plate NOTIFY changed)
    Q_PROPERTY(QString reward READ reward NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString caseNumber READ caseNumber NOTIFY changed)
    Q_PROPERTY(bool trafficOn READ trafficOn NOTIFY changed)
    Q_PROPERTY(bool hornMuted READ hornMuted NOTIFY changed)
    Q_PROPERTY(QString hornLabel READ hornLabel NOTIFY changed)
    Q_PROPERTY(QString hornSymbol READ hornSymbol NOTIFY changed)
    Q_PROPERTY(QString chip READ chip NOTIFY changed)
    Q_PROPERTY(QString help READ help CONSTANT)

public:
    explicit TrafficScreen(SheetSession *session, QObject *parent = nullptr);

    PromptInputs inputs() const;
    PromptFace face() const { return promptFace(inputs()); }
    int passId() const;
    QColor paint() const;
    QString plate() const;
    QString reward() const;
    double fraction() const;
    QString caseNumber() const;
    bool trafficOn() const { return m_session && m_session->trafficEnabled(); }
    bool hornMuted() const { return m_session && m_session->hornMuted(); }
    QString hornLabel() const;
    QString hornSymbol() const;
    QString chip() const;
    static QString help() { return trafficHelp(); }

    Q_INVOKABLE void report();
    Q_INVOKABLE void setTraffic(bool on);
    Q_INVOKABLE void toggleHorn();

signals:
    void changed();

private:
    QPointer<SheetSession> m_session;
};

} // namespace pm::screens
