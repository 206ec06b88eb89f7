#include "screens/PowerBreakdown.h"

#include <QVariantMap>

namespace pm::screens {

PowerBreakdown::PowerBreakdown(SheetSession *session, QObject *parent) : QObject(parent), m_session(session)
{
    if (session)
        connect(session, &SheetSession::changed, this, &PowerBreakdown::changed);
}

Breakdown PowerBreakdown::breakdown() const
{
    return m_session ? speedBreakdown(m_session->ride()) : Breakdown{};
}

QVariantList PowerBreakdown::rows() const
{
    QVariantList out;
    for (const BreakdownRow &row : breakdown().rows) {
        out.append(QVariantMap{{QStringLiteral("label"), row.label},
                               {QStringLiteral("text"), row.text},
                               {QStringLiteral("mint"), row.mint}});
    }
    return out;
}

} // namespace pm::screens
