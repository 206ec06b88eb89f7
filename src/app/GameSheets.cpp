/*
 * Holds the shown sheet, the career tab and the bikes flag, and signals only real changes. Opening
 * and closing both pass through setPanel(), with the session's hooks around it.
 */
#include "app/GameSheets.h"

#include "ui/QmlArguments.h"

namespace pm::app {

GameSheets::GameSheets(Session &session, QObject *parent) : QObject(parent), m_session(session) {}

void GameSheets::setPanel(std::optional<Sheet> panel)
{
    if (m_panel == panel)
        return;
    m_panel = panel;
    emit panelChanged();
    m_session.sheetChanged();
}

void GameSheets::openPanel(Sheet panel)
{
    if (ui::refused(panel, Q_FUNC_INFO, this))
        return;
    // Read before setPanel() changes it: none to Online passes true, Online to Friends false.
    m_session.sheetOpening(panel, !m_panel);
    setPanel(panel);
}

void GameSheets::closePanel()
{
    // The closing hooks run even when no sheet is shown.
    m_session.sheetClosing();
    setPanel(std::nullopt);
    m_session.sheetClosed();
}

void GameSheets::setCareerTab(CareerTab tab)
{
    if (tab == m_careerTab || ui::refused(tab, Q_FUNC_INFO, this))
        return;
    m_careerTab = tab;
    emit careerTabChanged();
}

void GameSheets::openCareer(CareerTab tab)
{
    setShowBikes(false);
    setCareerTab(tab);
    openPanel(Sheet::Career);
}

void GameSheets::setShowBikes(bool on)
{
    if (on == m_showBikes)
        return;
    m_showBikes = on;
    emit showBikesChanged();
}

} // namespace pm::app
