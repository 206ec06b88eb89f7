/*
 * Keeps one body draft for the form and turns every edit into a comparison of whole drafts. A
 * setter copies the current draft, replaces one field and hands the copy to edit(), which stores
 * it and signals only when it differs. A binding that writes back the value it has just read
 * therefore ends there instead of looping.
 */
#include "garage/BodyDraftModel.h"

#include "garage/GarageTexts.h"
#include "ui/QmlArguments.h"

#include <QVariantMap>

namespace pm {

BodyDraftModel::BodyDraftModel(QObject *parent)
    : QObject(parent)
{
    QList<QVariantMap> sources;
    for (BodyProfile::Source s : BodyProfile::allSources())
        sources << QVariantMap{{"source", int(s)}, {"title", BodyProfile::sourceKey(s)}};
    m_sources.setRows(sources);
}

void BodyDraftModel::setDraft(const BodyDraft &draft) { edit(draft); }

void BodyDraftModel::edit(const BodyDraft &next)
{
    if (next == m_draft)
        return;
    m_draft = next;
    emit changed();
}

// The member pointer picks the field to replace, so the four text setters share one path. The text
// is stored as typed, unchecked.
void BodyDraftModel::editText(QString BodyDraft::*field, const QString &v)
{
    BodyDraft d = m_draft;
    d.*field = v;
    edit(d);
}

void BodyDraftModel::setHeight(const QString &v) { editText(&BodyDraft::height, v); }

void BodyDraftModel::setWeight(const QString &v) { editText(&BodyDraft::weight, v); }

void BodyDraftModel::setPercent(const QString &v) { editText(&BodyDraft::percent, v); }

void BodyDraftModel::setAge(const QString &v) { editText(&BodyDraft::age, v); }

void BodyDraftModel::setSource(BodyProfile::Source source)
{
    if (ui::refused(source, Q_FUNC_INFO, this))
        return;
    BodyDraft d = m_draft;
    d.source = source;
    edit(d);
}

// An absent sex reads as the same text that opens sexes(), so sexIndex() finds it at 0.
QString BodyDraftModel::sex() const { return m_draft.sex ? BodyProfile::sexKey(*m_draft.sex) : garagetext::chooseSex; }

void BodyDraftModel::setSex(const QString &key)
{
    BodyDraft d = m_draft;
    d.sex = BodyProfile::sexFromKey(key);
    edit(d);
}

QString BodyDraftModel::readout() const { return m_draft.readout(); }

QStringList BodyDraftModel::sexes()
{
    using S = BodyProfile::Sex;
    return {garagetext::chooseSex, BodyProfile::sexKey(S::female), BodyProfile::sexKey(S::male)};
}

void BodyDraftModel::openEquationLink() { emit openLinkRequested(garagetext::equationURL); }

} // namespace pm
