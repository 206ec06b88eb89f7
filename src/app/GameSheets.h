#pragma once

#include "career/CareerTab.h"
#include "library/Sheet.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm::app {

// The sheet shown over the ride, the career sheet's tab and whether the garage opens on the
// bikes; opening the first sheet holds the ride and closing brings back the pause it had. Main
// thread only.
class GameSheets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sheets belong to the session")
    // The sheet shown: a Sheet value (`Game.Online`), -1 with none; its label and symbol.
    Q_PROPERTY(int panel READ panelValue NOTIFY panelChanged)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY panelChanged)
    Q_PROPERTY(QString panelSymbol READ panelSymbol NOTIFY panelChanged)
    // The career sheet's tab (`CareerSession.Garage`); its label. None, or a number that is no
    // tab's value, is refused with a warning.
    Q_PROPERTY(pm::careerpanel::CareerTab careerTab READ careerTab WRITE setCareerTab NOTIFY careerTabChanged)
    Q_PROPERTY(QString careerTabTitle READ careerTabRaw NOTIFY careerTabChanged)
    Q_PROPERTY(bool showBikes READ showBikes WRITE setShowBikes NOTIFY showBikesChanged)

public:
    // What showing and closing a sheet does to the ride under it.
    class Session
    {
    public:
        // Before `sheet` shows; `first`: no sheet showed, so the ride is held.
        virtual void sheetOpening(pm::sheets::Sheet sheet, bool first) = 0;
        // The sheet shown was opened, closed or replaced.
        virtual void sheetChanged() = 0;
        // Before and after the sheet goes on a close.
        virtual void sheetClosing() = 0;
        virtual void sheetClosed() = 0;

    protected:
        ~Session() = default;
    };

    explicit GameSheets(Session &session, QObject *parent = nullptr);

    std::optional<Sheet> panel() const { return m_panel; }
    int panelValue() const { return m_panel ? int(*m_panel) : -1; }
    QString panelTitle() const { return m_panel ? sheetTitle(*m_panel) : QString(); }
    QString panelSymbol() const { return m_panel ? sheetSymbol(*m_panel) : QString(); }
    Q_INVOKABLE void openPanel(pm::sheets::Sheet panel);
    Q_INVOKABLE void closePanel();
    // Assigns the sheet directly (the two-way binding of the screens), with the change observer.
    void setPanel(std::optional<Sheet> panel);

    CareerTab careerTab() const { return m_careerTab; }
    QString careerTabRaw() const { return rawValue(m_careerTab); }
    void setCareerTab(CareerTab tab);
    // The career sheet on `tab`, the garage on its own section.
    void openCareer(CareerTab tab);

    bool showBikes() const { return m_showBikes; }
    void setShowBikes(bool on);

signals:
    void panelChanged();
    void careerTabChanged();
    void showBikesChanged();

private:
    Session &m_session;
    std::optional<Sheet> m_panel;
    CareerTab m_careerTab = CareerTab::Overview;
    bool m_showBikes = false;
};

} // namespace pm::app
