#pragma once

// The ride session as the garage sees it, for the garage's tests: a library of two riders, a
// career level, the open screen and a sound preview; and a design link that opens or fails.

#include "garage/DesignerSession.h"
#include "garage/GarageHost.h"

namespace pm::test {

// The ride session as the garage sees it: one library of riders, a level, the open screen.
class FakeHost final : public GarageHost
{
public:
    FakeHost()
    {
        Rider a = Rider::makeDefault();
        a.name = QStringLiteral("Ada");
        Rider b = Rider::makeDefault();
        b.name = QStringLiteral("Bo");
        riders = {a, b};
        active = a.id;
    }
    QList<Rider> riders;
    QUuid active;
    int level = 30;
    bool preview = false;
    bool garageShown = true;
    double rps = 0;
    double kmh = 0;
    int stops = 0;
    int backs = 0;
    int closes = 0;
    QList<std::optional<Rider>> equipCalls;

    Rider &activeMutable()
    {
        for (Rider &r : riders)
            if (r.id == active)
                return r;
        return riders.first();
    }
    const Rider &activeRider() const override { return const_cast<FakeHost *>(this)->activeMutable(); }
    int careerLevel() const override { return level; }
    bool previewOnly() const override { return preview; }
    bool showsGarage(const QUuid &rider) const override { return garageShown && rider == active; }
    bool equipKit(const RiderKit &kit, const std::optional<Rider> &body) override
    {
        equipCalls << body;
        if (level < kit.requiredLevel())
            return false;
        Rider &r = activeMutable();
        if (body) {
            r.weight = body->weight;
            r.bodyProfile = body->bodyProfile;
        }
        r.kit = kit;
        return true;
    }
    bool setShareDesign(bool share) override
    {
        activeMutable().shareDesign = share;
        return true;
    }
    void backToCareer() override { ++backs; }
    void closeGarage() override { ++closes; }
    double soundPreviewRPS() const override { return rps; }
    double soundPreviewKmh() const override { return kmh; }
    void stopSound() override
    {
        ++stops;
        rps = 0;
    }
    std::optional<QByteArray> still(const RiderKit &, const QString &view, const RiderBody &) override
    {
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + view.toUtf8();
    }
};

class FakeLink final : public DesignerLink
{
public:
    explicit FakeLink(bool works = true, int *opens = nullptr, int *closes = nullptr)
        : m_works(works), m_opens(opens), m_closes(closes) {}
    bool open(DesignerSession &, const QUuid &) override
    {
        if (m_opens)
            ++*m_opens;
        return m_works;
    }
    void close() override
    {
        if (m_closes)
            ++*m_closes;
    }

private:
    bool m_works;
    int *m_opens;
    int *m_closes;
};

} // namespace pm::test
