#pragma once

#include "garage/BodyDraftModel.h"
#include "garage/DesignerSession.h"
#include "garage/GarageHost.h"
#include "garage/KitDraftModel.h"
#include "garage/LookShelfModel.h"
#include "kit/StudioFocus.h"
#include "ride/BodyDraft.h"
#include "rider/RiderBody.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>

namespace pm {

// The garage's three sections; the raw value is also the catalogue's section index.
enum class DesignSection : int { jersey = 0, rider = 1, bike = 2 };

// How a garage starts: on the bike section for the session's showBikes flag, or on an explicit
// section and group (previews).
struct GarageOptions {
    bool bikes = false;
    std::optional<DesignSection> section;
    std::optional<QString> group;
};

// The garage screen's state: the live design session with its draft, the section and group
// shown, the studio preview's view (turn, framing, motion), the body measurements, the draft's
// undo and redo histories and the save bar's rules. The screen binds to it; every rule lives
// here. One garage per showing and rider; nothing of it is stored. Main thread only.
class Garage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ride session makes the garage")
    Q_PROPERTY(pm::KitDraftModel *kit READ kit CONSTANT)
    Q_PROPERTY(pm::BodyDraftModel *measurements READ measurements CONSTANT)
    Q_PROPERTY(pm::LookShelfModel *lookShelf READ lookShelf CONSTANT)
    Q_PROPERTY(QString riderLine READ riderLine NOTIFY changed)
    // --- sections and groups
    Q_PROPERTY(int section READ sectionIndex NOTIFY changed)
    Q_PROPERTY(QStringList sectionTitles READ sectionTitles CONSTANT)
    Q_PROPERTY(QStringList sectionSymbols READ sectionSymbols CONSTANT)
    Q_PROPERTY(QString group READ group NOTIFY changed)
    Q_PROPERTY(QStringList groups READ groupList NOTIFY changed)
    Q_PROPERTY(QStringList groupTitles READ groupTitles NOTIFY changed)
    Q_PROPERTY(int groupColumns READ groupColumns NOTIFY changed)
    // --- the editor column
    Q_PROPERTY(QStringList fieldKeys READ fieldKeys NOTIFY changed)
    Q_PROPERTY(bool showFramePicker READ showFramePicker NOTIFY changed)
    Q_PROPERTY(bool showStyleStrip READ showStyleStrip NOTIFY changed)
    Q_PROPERTY(bool showBody READ showBody NOTIFY changed)
    Q_PROPERTY(bool showHubs READ showHubs NOTIFY changed)
    Q_PROPERTY(QString driveNote READ driveNote NOTIFY changed)
    Q_PROPERTY(bool showOriginalsNote READ showOriginalsNote NOTIFY changed)
    // --- the studio preview
    Q_PROPERTY(double rotation READ rotation NOTIFY changed)
    Q_PROPERTY(double drag READ drag NOTIFY changed)
    Q_PROPERTY(double angle READ angle NOTIFY changed)
    Q_PROPERTY(QString focus READ focusKey WRITE setFocusKey NOTIFY changed)
    // The focus chips of the section and group, by key: key, title, chosen.
    Q_PROPERTY(QAbstractItemModel *focusChoices READ focusChoiceList CONSTANT)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(int rpm READ rpm WRITE setRpm NOTIFY changed)
    Q_PROPERTY(QStringList cadenceTitles READ cadenceTitles CONSTANT)
    Q_PROPERTY(QString rpmTitle READ rpmTitle NOTIFY changed)
    Q_PROPERTY(bool showRider READ showRider NOTIFY changed)
    Q_PROPERTY(bool bikeOnly READ bikeOnly NOTIFY changed)
    Q_PROPERTY(QString studioTitle READ studioTitle NOTIFY changed)
    Q_PROPERTY(QString riderButtonText READ riderButtonText NOTIFY changed)
    Q_PROPERTY(QString riderButtonSymbol READ riderButtonSymbol NOTIFY changed)
    Q_PROPERTY(QString pedalText READ pedalText NOTIFY changed)
    Q_PROPERTY(QString pedalSymbol READ pedalSymbol NOTIFY changed)
    Q_PROPERTY(bool coasting READ coasting NOTIFY changed)
    Q_PROPERTY(QString coastingText READ coastingText NOTIFY changed)
    Q_PROPERTY(QString previewName READ previewName NOTIFY changed)
    // --- popovers
    Q_PROPERTY(bool showLooks READ showLooks WRITE setShowLooks NOTIFY changed)
    Q_PROPERTY(bool showHelp READ showHelp WRITE setShowHelp NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString mcpText READ mcpText NOTIFY changed)
    Q_PROPERTY(QString helpText READ helpText NOTIFY changed)
    // --- the save bar
    Q_PROPERTY(int status READ statusValue NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool showsStatusSymbol READ showsStatusSymbol NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)
    Q_PROPERTY(bool canRevert READ canRevert NOTIFY changed)
    Q_PROPERTY(QString resetSectionTitle READ resetSectionTitle NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(bool shareDesign READ shareDesign WRITE setShareDesign NOTIFY changed)

public:
    enum Status { LevelRequired, CheckBody, Unsaved, Equipped };
    Q_ENUM(Status)

    static constexpr int historyCap = 80;
    static constexpr double dragThreshold = 10;   // points before a drag turns the model
    static constexpr double pointsPerRadian = 80; // horizontal drag points per radian

    // The garage for the host's active rider; `link` reaches the design tools (none: the session
    // is never available).
    Garage(GarageHost &host, std::unique_ptr<DesignerLink> link, GarageOptions options = {}, QObject *parent = nullptr);
    ~Garage() override;

    // --- pure rules
    static std::optional<DesignSection> sectionFromRaw(int raw);
    static QString sectionTitle(DesignSection section);
    static QString sectionSymbol(DesignSection section);
    static std::pair<StudioFocus, double> presetView(DesignSection section, const QString &group);
    static QStringList groups(DesignSection section);
    static QString groupTitle(const QString &group);
    static QList<StudioFocus> focusChoices(DesignSection section, const QString &group, const RiderKit &kit);
    // The keys of the design rows of a group (the freehub's "hubs" never has one).
    static QStringList groupFieldKeys(DesignSection section, const QString &group);
    static QString driveNote(const RiderKit &kit);
    static bool singleSpeed(ClubBike frame);
    // The preview body of the measurements, else of the rider's saved body.
    static RiderBody previewBody(const BodyDraft &measurements, const Rider &rider);
    static RiderBody savedBody(const Rider &rider);
    // The section reset: every field of the section back to its default (the bike keeps its
    // club frame); absent when the catalogue refuses.
    static std::optional<RiderKit> resetSection(const RiderKit &kit, DesignSection section);
    static const QList<int> &cadenceOptions();

    // --- state
    DesignerSession &session() { return *m_session; }
    const DesignerSession &session() const { return *m_session; }
    KitDraftModel *kit() const { return m_kit; }
    BodyDraftModel *measurements() const { return m_body; }
    LookShelfModel *lookShelf() const { return m_looks; }
    DesignSection section() const { return m_section; }
    int sectionIndex() const { return int(m_section); }
    QString group() const { return m_group; }
    QStringList groupList() const { return groups(m_section); }
    QStringList groupTitles() const;
    int groupColumns() const { return m_section == DesignSection::jersey ? 5 : 3; }
    static QStringList sectionTitles();
    static QStringList sectionSymbols();
    QString riderLine() const;

    QStringList fieldKeys() const { return groupFieldKeys(m_section, m_group); }
    bool showFramePicker() const { return m_group == u"Frames"; }
    bool showStyleStrip() const { return m_section == DesignSection::jersey && m_group == u"Colors"; }
    bool showBody() const { return m_group == u"Body"; }
    bool showHubs() const { return m_group == u"Hubs"; }
    QString driveNote() const { return m_group == u"Drive" ? driveNote(draft()) : QString(); }
    bool showOriginalsNote() const { return m_group == u"Originals"; }

    double rotation() const { return m_rotation; }
    double drag() const { return m_drag; }
    double angle() const { return m_rotation + m_drag; }
    StudioFocus focus() const { return m_focus; }
    QString focusKey() const { return m_focus.key(); }
    void setFocusKey(const QString &key);
    RowListModel *focusChoiceList() { return &m_focusChoices; }
    bool playing() const { return m_playing; }
    int rpm() const { return m_rpm; }
    void setRpm(int rpm);
    static QStringList cadenceTitles();
    QString rpmTitle() const;
    bool showRider() const { return m_showRider; }
    bool bikeOnly() const { return m_section == DesignSection::bike && !m_showRider; }
    QString studioTitle() const;
    QString riderButtonText() const;
    QString riderButtonSymbol() const;
    QString pedalText() const;
    QString pedalSymbol() const;
    bool coasting() const;
    QString coastingText() const;
    QString previewName() const;

    bool showLooks() const { return m_showLooks; }
    void setShowLooks(bool on);
    bool showHelp() const { return m_showHelp; }
    void setShowHelp(bool on);
    bool available() const { return m_session->available(); }
    QString mcpText() const;
    QString helpText() const;

    const RiderKit &draft() const { return m_session->draft(); }
    const QList<RiderKit> &undoList() const { return m_undo; }
    const QList<RiderKit> &redoList() const { return m_redo; }
    RiderKit equippedKit() const;
    bool bodyEdited() const;
    RiderBody previewBody() const;
    Status status() const;
    int statusValue() const { return int(status()); }
    // The status line's lock (level required) or check mark (equipped).
    bool showsStatusSymbol() const { return status() == LevelRequired || status() == Equipped; }
    QString statusText() const;
    bool unchanged() const;
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    bool canRevert() const { return !unchanged(); }
    QString resetSectionTitle() const;
    bool canSave() const;
    QString saveTitle() const;
    bool shareDesign() const;
    void setShareDesign(bool on);

    // --- operations
    void selectSection(DesignSection section);
    Q_INVOKABLE void selectSection(int raw);
    Q_INVOKABLE void selectGroup(const QString &group);
    Q_INVOKABLE void rotateLeft();
    Q_INVOKABLE void rotateRight();
    Q_INVOKABLE void flip();
    // The drag surface: the pointer's translation from where it went down.
    Q_INVOKABLE void dragMoved(double dx, double dy);
    Q_INVOKABLE void dragEnded(double dx, double dy);
    Q_INVOKABLE void togglePlaying();
    Q_INVOKABLE void toggleShowRider();
    Q_INVOKABLE void toggleLooks() { setShowLooks(!m_showLooks); }
    Q_INVOKABLE void toggleHelp() { setShowHelp(!m_showHelp); }
    Q_INVOKABLE void undoEdit();
    Q_INVOKABLE void redoEdit();
    Q_INVOKABLE void revertToEquipped();
    Q_INVOKABLE void resetSection();
    Q_INVOKABLE void factoryDefaults();
    Q_INVOKABLE bool save();
    Q_INVOKABLE void checkBody();
    Q_INVOKABLE void backToCareer();
    Q_INVOKABLE void close();

    // Appearing and disappearing.
    void startSession();
    void stopSession();
    // The ride session changed (rider stored, level, sound): re-read the derived values.
    void refresh();

    // The services lent to the design session.
    bool agentSave(const RiderKit &kit);
    std::optional<QByteArray> agentPreview(const RiderKit &kit, const QString &view);

signals:
    void changed();

private:
    void recordDraftChange(const RiderKit &previous);
    void stopSoundPreview();
    void updateFocusChoices();

    RowListModel m_focusChoices{{"key", "title", "chosen"}, "key"};

    GarageHost *m_host;
    DesignerSession *m_session = nullptr;
    KitDraftModel *m_kit = nullptr;
    BodyDraftModel *m_body = nullptr;
    LookShelfModel *m_looks = nullptr;
    DesignSection m_section = DesignSection::jersey;
    QString m_group;
    double m_rotation = 0;
    StudioFocus m_focus;
    bool m_playing = false;
    int m_rpm = 90;
    bool m_showRider = false;
    bool m_showLooks = false;
    bool m_showHelp = false;
    double m_drag = 0;
    bool m_dragging = false;
    QList<RiderKit> m_undo;
    QList<RiderKit> m_redo;
    bool m_replaying = false;
    std::optional<QUuid> m_startedRider;
};

} // namespace pm
