/*
 * Renders the design presets to PNG files with a sample rider. renderDesignPreviews sets up a
 * preview game, lays the shared base design over a preset, turns the result into a kit and draws
 * the studio stills from it; for Aurora it goes on to the garage pages, drawn through the overlay,
 * and two road scenes. One game, one studio and one overlay serve the whole run, so a kit equipped
 * in one step carries over to the next. designPreviewFiles lists the names without drawing and has
 * to be kept in step with the drawing order.
 */
#include "app/PreviewDesigns.h"

#include "app/Game.h"
#include "app/GameGarage.h"
#include "app/SceneDressing.h"
#include "garage/Garage.h"
#include "kit/DesignFieldCatalogue.h"
#include "scene/gl/RideSceneView.h"
#include "screens/KitStudio.h"
#include "sound/HubAudition.h"

#include <QDir>

#include <variant>

namespace pm::app {

namespace {

const QString sampleFirstName = QStringLiteral("Maya");
const QString sampleSurname = QStringLiteral("RIVERA");
const QStringList stillViews{QStringLiteral("jersey"), QStringLiteral("rider"), QStringLiteral("bike")};
constexpr QSize roadSize(1440, 850);

// One garage page to draw: the file name without its ending, the section and group to select, and
// the smaller page size when compact is set.
struct GaragePage
{
    const char *file;
    pm::DesignSection section;
    const char *group;
    bool compact;
};
constexpr GaragePage fullPages[] = {
    {"Garage", pm::DesignSection::jersey, "Colors", false}, {"Wheels", pm::DesignSection::bike, "Wheels", false},
    {"Drive", pm::DesignSection::bike, "Drive", false},     {"Freehubs", pm::DesignSection::bike, "Hubs", false},
    {"Body", pm::DesignSection::rider, "Body", false},
};
constexpr GaragePage characterPage{"Character", pm::DesignSection::rider, "Face", false};
constexpr GaragePage compactPages[] = {
    {"Print", pm::DesignSection::jersey, "Print", true},
    {"Frames", pm::DesignSection::bike, "Frames", true},
};

QString fileIn(const QDir &dir, const QString &name) { return dir.filePath(name + QStringLiteral(".png")); }

// An image of a single colour counts as failed, just like a null one, so an empty render stops the
// run instead of leaving a useless file.
void writeChecked(const QImage &image, const QString &path, const QString &what)
{
    if (image.isNull() || isBlankImage(image))
        throw PreviewError(QStringLiteral("%1 could not be rendered.").arg(what));
    writePreviewImage(image, path, "PNG");
}

// The result holds either a kit or an error; the error is thrown first, which leaves std::get with
// a kit to take.
pm::RiderKit applied(const pm::RiderKit::Design &design, const pm::RiderKit &kit)
{
    auto result = pm::DesignFieldCatalogue::applyDesign(design, kit);
    if (const auto *error = std::get_if<pm::DesignError>(&result))
        throw PreviewError(error->message());
    return std::get<pm::RiderKit>(result);
}

// The garage of the preview game on one section and group, cut from the overlay that shows it.
void renderGaragePage(Game &game, OverlayRenderer &overlay, const GaragePage &page, const QDir &dir)
{
    const QSize pageSize = page.compact ? QSize(908, 604) : QSize(1220, 774);
    game.sheets().openPanel(Sheet::Career);
    game.sheets().setCareerTab(CareerTab::Garage);
    pm::Garage *garage = game.garage()->screen();
    if (!garage)
        throw PreviewError(QStringLiteral("The garage could not be opened."));
    garage->selectSection(page.section);
    garage->selectGroup(QString::fromLatin1(page.group));
    QString error;
    // The overlay is drawn with a margin of 16 at the sides and 14 above and below: a full page of
    // 1220 by 774 needs a canvas of 1252 by 802, and the cut at (16, 14) takes the page back out.
    const QSize canvas = pageSize + QSize(32, 28);
    // Settled: the page laid out and the studio still for its preview area drawn.
    const QImage whole = overlay.render(game, canvas, &error);
    if (whole.isNull())
        throw PreviewError(error);
    const QImage cut = whole.copy(QRect(QPoint(16, 14), pageSize));
    writeChecked(cut, fileIn(dir, QString::fromLatin1(page.file)),
                 QStringLiteral("The garage page “%1”").arg(QString::fromLatin1(page.file)));
    game.sheets().closePanel();
}

// Draws one moment of the ride from two cameras: the ride is advanced once, before the loop, and
// the loop changes only the camera mode. A rider without a body profile gets a default one.
void renderRoad(const pm::RiderKit &kit, const pm::Rider &rider, const QDir &dir)
{
    pm::RideSceneView view;
    view.setSize(QSizeF(roadSize));
    const pm::BodyProfile profile = rider.bodyProfile.value_or(pm::BodyProfile{});
    dressSceneView(view, SceneOutfit{kit, pm::RiderBody::make(183, rider.weight, profile.bodyFatPercent(rider.weight)), false});
    view.setCameraMode(0);
    view.advanceRide(176, 0.92f, 0.5f, 9.0f, 88.0f, 0.01);
    for (const int mode : {0, 4}) {
        view.setCameraMode(mode);
        const QString name = QStringLiteral("Road-") + QString::number(mode);
        QImage image = renderSceneView(view, roadSize.width(), roadSize.height());
        writeChecked(image, fileIn(dir, name), QStringLiteral("The road scene “%1”").arg(name));
    }
}

} // namespace

pm::RiderKit::Design designPreviewBase()
{
    return {
        {"frameName", "pedalmoor"},
        {"topTubeName", sampleFirstName.left(1).toUpper() + QStringLiteral(". ") + sampleSurname},
        {"decalColor", "#FFFCF1"},
        {"jerseyName", sampleSurname},
        {"jerseyNumber", "27"},
        {"printPanel", "Dark"},
        {"printColor", "#FFFCF1"},
        {"hair", "Curls"},
        {"beard", "Stubble"},
        {"glasses", "Shield"},
        {"lensColor", "#1DE8D2"},
        {"expression", "Smile"},
        {"sleeveLogo", "Bolt"},
        {"tape", "Chevron"},
        {"cuffStyle", "Twin"},
        {"hubs", pm::sound::HubAudition::storedValue(pm::sound::HubVoice::chrisKing)},
        {"computer", "Garmin Edge"},
        {"tapeColor", "#262034"},
    };
}

// Aurora stands for thirteen files: three stills, five full pages, the character page, two compact
// pages and two road scenes. Any other preset gives three.
QStringList designPreviewFiles()
{
    QStringList out;
    for (const QString &preset : pm::DesignFieldCatalogue::presets().keys()) {
        for (const QString &view : stillViews)
            out << preset + u'-' + view + QStringLiteral(".png");
        if (preset == u"Aurora") {
            for (const GaragePage &p : fullPages)
                out << QString::fromLatin1(p.file) + QStringLiteral(".png");
            out << QString::fromLatin1(characterPage.file) + QStringLiteral(".png");
            for (const GaragePage &p : compactPages)
                out << QString::fromLatin1(p.file) + QStringLiteral(".png");
            out << QStringLiteral("Road-0.png") << QStringLiteral("Road-4.png");
        }
    }
    return out;
}

void renderDesignPreviews(const QString &folder)
{
    makePreviewFolder(folder);
    const QDir dir(folder);
    GameServices services;
    services.previewOnly = true;
    services.runDeviceTimer = false;
    Game game(std::move(services));

    // The rider is changed as a copy, so nothing reaches the game until saveRider; renderRoad
    // later reads the weight and body profile back from the game.
    pm::Rider rider = game.activeRider();
    rider.name = sampleFirstName;
    pm::BodyProfile profile;
    profile.height = 183;
    profile.source = pm::BodyProfile::Source::Estimate;
    profile.age = 32;
    profile.sex = pm::BodyProfile::Sex::male;
    rider.bodyProfile = profile;
    game.saveRider(rider);

    pm::KitStudio studio;
    // Declared after the game and so destroyed before it, since its overlay item holds a pointer
    // to the game.
    OverlayRenderer overlay;
    const auto &presets = pm::DesignFieldCatalogue::presets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        pm::RiderKit::Design design = it.value();
        const pm::RiderKit::Design base = designPreviewBase();
        // The base wins over the preset: a field that both of them set takes the base's value.
        for (auto b = base.cbegin(); b != base.cend(); ++b)
            design.insert(b.key(), b.value());
        const pm::RiderKit kit = applied(design, pm::RiderKit{});
        game.equipKit(kit); // worn when the rider's level allows it

        for (const QString &view : stillViews) {
            const KitStudio::StillView v = KitStudio::stillView(view);
            // The stills take the kit directly, so they show it even if the game did not equip it.
            const QImage still = studio.render(kit, pm::RiderBody::standard(), v.bikeOnly, v.focus, v.azimuth, 1.0);
            const QString name = it.key() + u'-' + view;
            writeChecked(still, fileIn(dir, name), QStringLiteral("The still “%1”").arg(name));
        }
        if (it.key() != u"Aurora")
            continue;
        for (const GaragePage &page : fullPages)
            renderGaragePage(game, overlay, page, dir);
        // Only the character page goes without glasses; the kit is put back after it for the
        // compact pages.
        game.equipKit(applied({{QStringLiteral("glasses"), QStringLiteral("None")}}, kit));
        renderGaragePage(game, overlay, characterPage, dir);
        game.equipKit(kit);
        for (const GaragePage &page : compactPages)
            renderGaragePage(game, overlay, page, dir);
        renderRoad(kit, game.activeRider(), dir);
    }
}

} // namespace pm::app
