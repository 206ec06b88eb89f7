#pragma once

#include "base/RowListModel.h"
#include "ride/BodyDraft.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm {

// A body draft for QML: the host's draft, edited in place by the body editor form. Every text
// and state the form shows is derived here; `changed` fires only when the draft really changes.
class BodyDraftModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The sources' values: `BodyDraftModel.Estimate`, ...
    QML_EXTENDED_NAMESPACE(pm::bodyfat)
    Q_PROPERTY(QString height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(QString weight READ weight WRITE setWeight NOTIFY changed)
    Q_PROPERTY(QString percent READ percent WRITE setPercent NOTIFY changed)
    Q_PROPERTY(QString age READ age WRITE setAge NOTIFY changed)
    Q_PROPERTY(pm::bodyfat::BodyFatSource source READ source WRITE setSource NOTIFY changed)
    // "Choose" for no sex, "Female", "Male".
    Q_PROPERTY(QString sex READ sex WRITE setSex NOTIFY changed)
    Q_PROPERTY(QString readout READ readout NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool hintIsProblem READ hintIsProblem NOTIFY changed)
    // The source picker's segments, by source: source, title ("Height & weight", "Estimate",
    // "Enter %").
    Q_PROPERTY(QAbstractItemModel *sources READ sources CONSTANT)
    Q_PROPERTY(QStringList sexes READ sexes CONSTANT)
    // Where `sex` stands in `sexes`.
    Q_PROPERTY(int sexIndex READ sexIndex NOTIFY changed)

public:
    explicit BodyDraftModel(QObject *parent = nullptr);

    const BodyDraft &draft() const { return m_draft; }
    void setDraft(const BodyDraft &draft);

    QString height() const { return m_draft.height; }
    void setHeight(const QString &v);
    QString weight() const { return m_draft.weight; }
    void setWeight(const QString &v);
    QString percent() const { return m_draft.percent; }
    void setPercent(const QString &v);
    QString age() const { return m_draft.age; }
    void setAge(const QString &v);
    BodyProfile::Source source() const { return m_draft.source; }
    // None or a value outside the enumeration changes nothing but warn.
    void setSource(BodyProfile::Source source);
    QString sex() const;
    void setSex(const QString &key);
    QString readout() const;
    QString hint() const { return m_draft.hint(); }
    bool hintIsProblem() const { return m_draft.validationMessage().has_value(); }
    RowListModel *sources() { return &m_sources; }
    static QStringList sexes();
    int sexIndex() const { return int(sexes().indexOf(sex())); }

    // The link under the estimate: asks the host to open the equation's publication.
    Q_INVOKABLE void openEquationLink();

signals:
    void changed();
    void openLinkRequested(const QString &url);

private:
    void edit(const BodyDraft &next);
    void editText(QString BodyDraft::*field, const QString &v);
    BodyDraft m_draft;
    RowListModel m_sources{{"source", "title"}, "source"};
};

} // namespace pm
