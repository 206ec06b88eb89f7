#pragma once

#include "library/LibrarySession.h"
#include "ride/BodyDraft.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm::library {

// The footer of the rider editor: nothing, the muted switch notice, the amber rule or the mint
// power-to-weight ratio.
struct ProfileStatus
{
    enum class Kind { none, muted, amber, ratio };
    Kind kind = Kind::none;
    QString text;
    bool operator==(const ProfileStatus &) const = default;
};

// What the editor's footer shows for a draft while the session is (or is not) in its preview.
ProfileStatus profileStatus(const Rider &draft, const BodyDraft &body, bool preview, const QUuid &active);
// Whether "Save and use" is enabled.
bool profileCanSave(const Rider &draft, const BodyDraft &body, bool preview, const QUuid &active);
// The rider "New rider" starts: a fresh id, no name, 220 W, 75 kg, nothing optional.
Rider newRiderTemplate();

class ProfilesScreen;

// The rider list of the profiles screen, in library order.
class RiderRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { NameRole = Qt::UserRole + 1, JerseyRole, SelectedRole, ActiveRole };
    explicit RiderRows(ProfilesScreen *screen);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class ProfilesScreen;
    ProfilesScreen *m_screen;
};

// The rider profiles screen: the rider being edited and its body measurements as typed.
class ProfilesScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host with its session")
    Q_PROPERTY(pm::library::RiderRows *rows READ rows CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString ftpText READ ftpText WRITE setFtpText NOTIFY changed)
    Q_PROPERTY(QString height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(QString weight READ weight WRITE setWeight NOTIFY changed)
    Q_PROPERTY(QString bodyMessage READ bodyMessage NOTIFY changed)
    Q_PROPERTY(QString bodyHint READ bodyHint NOTIFY changed)
    Q_PROPERTY(QString bodyFat READ bodyFat NOTIFY changed)
    Q_PROPERTY(QStringList sources READ sources CONSTANT)
    Q_PROPERTY(int source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QString age READ age WRITE setAge NOTIFY changed)
    Q_PROPERTY(QString percent READ percent WRITE setPercent NOTIFY changed)
    Q_PROPERTY(QStringList sexes READ sexes CONSTANT)
    Q_PROPERTY(int sex READ sex WRITE setSex NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(bool statusIsRatio READ statusIsRatio NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    explicit ProfilesScreen(LibrarySession *session, QObject *parent = nullptr);

    RiderRows *rows() { return &m_rows; }
    const Rider &draft() const { return m_draft; }
    const BodyDraft &measurements() const { return m_body; }

    QString name() const { return m_draft.name; }
    void setName(const QString &name);
    QString ftpText() const { return m_ftpText; }
    // The draft's FTP changes only when the text is a whole number.
    void setFtpText(const QString &text);
    QString height() const { return m_body.height; }
    void setHeight(const QString &text);
    QString weight() const { return m_body.weight; }
    void setWeight(const QString &text);
    QString bodyMessage() const { return m_body.validationMessage().value_or(QString()); }
    QString bodyHint() const { return m_body.hint(); }
    QString bodyFat() const { return m_body.readout(); }
    // "Height & weight", "Estimate", "Enter %".
    static QStringList sources();
    // The body-fat source's place in `sources`.
    int source() const;
    void setSource(int index);
    QString age() const { return m_body.age; }
    void setAge(const QString &text);
    QString percent() const { return m_body.percent; }
    void setPercent(const QString &text);
    // "Choose", "Female", "Male": index 0 is no sex.
    static QStringList sexes();
    int sex() const { return m_body.sex ? int(*m_body.sex) + 1 : 0; }
    void setSex(int index);
    ProfileStatus status() const;
    QString statusText() const { return status().text; }
    QColor statusColor() const;
    bool statusIsRatio() const { return status().kind == ProfileStatus::Kind::ratio; }
    bool canSave() const;

    // The screen is shown: edit the active rider.
    Q_INVOKABLE void loadActiveRider();
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void newRider();
    Q_INVOKABLE void saveAndUse();

signals:
    void changed();

private:
    friend class RiderRows;
    void edit(const Rider &rider);
    void refresh();
    bool preview() const;
    QUuid active() const;
    QPointer<LibrarySession> m_session;
    RiderRows m_rows;
    QList<Rider> m_riders;
    Rider m_draft;
    BodyDraft m_body;
    QString m_ftpText;
};

} // namespace pm::library
