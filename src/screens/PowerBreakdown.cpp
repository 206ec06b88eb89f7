/*
 * Rebuilds the row model from a fresh breakdown whenever the session signals a change, and leaves
 * it without a session's figures once the session is gone.
 */
#include "screens/PowerBreakdown.h"

#include <QVariantMap>

namespace pm::screens {

PowerBreakdown::PowerBreakdown(SheetSession *session, QObject *parent) : QObject(parent), m_session(session)
{
    // Connected first, so the rows are already new when listeners that connect later hear changed.
    connect(this, &PowerBreakdown::changed, this, &PowerBreakdown::updateRows);
    if (session)
        connect(session, &SheetSession::changed, this, &PowerBreakdown::changed);
    updateRows();
}

Breakdown PowerBreakdown::breakdown() const
{
    return m_session ? speedBreakdown(m_session->ride()) : Breakdown{};
}

void PowerBreakdown::updateRows()
{
    QList<QVariantMap> rows;
    for (const BreakdownRow &row : breakdown().rows)
        rows << QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("text"), row.text},
                            {QStringLiteral("mint"), row.mint}};
    m_rows.setRows(rows);
}

} // namespace pm::screens
