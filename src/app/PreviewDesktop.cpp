/*
 * Draws the desktop HUD and its controls to PNG files from a preview ride. renderDesktopPreviews
 * advances a preview game, takes one picture of the scene as the shared background, then has
 * renderItem load a small QML source on the stage for each image and writes the results in order.
 * The HUD images share the game's models and settings, so the settings changed before a call are
 * what make one image differ from the next.
 */
#include "app/PreviewDesktop.h"

#include "app/Game.h"
#include "desktop/DesktopHudModel.h"
#include "desktop/DesktopSettings.h"
#include "hud/HudModel.h"
#include "scene/gl/RideSceneView.h"

#include <QDir>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <cmath>
#include <memory>

namespace pm::app {

namespace {

// One QML item drawn on the stage once it has settled, on a transparent background.
QImage renderItem(PreviewStage &stage, const QByteArray &source, const QVariantMap &properties, QSize size,
                  bool fitContent)
{
    QString error;
    QQmlEngine *engine = stage.engine(&error);
    if (!engine)
        throw PreviewError(QStringLiteral("The desktop HUD could not be rendered. %1").arg(error));
    QQmlComponent component(engine);
    // The source comes from the bytes; the URL only serves as its base address and its name in
    // error texts.
    component.setData(source, QUrl(QStringLiteral("qrc:/desktop/Preview.qml")));
    QQuickItem *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
    if (!item)
        throw PreviewError(QStringLiteral("The desktop HUD could not be loaded. %1").arg(component.errorString()));
    // Rounded up, so a width of 300.2 becomes 301 and the last fraction of a pixel is not cut off.
    if (fitContent)
        size = QSize(int(std::ceil(item->implicitWidth())), int(std::ceil(item->implicitHeight())));
    const QImage image = stage.render(item, size, &error);
    // The item goes before the image is checked, so a failed render does not leave it on the
    // stage.
    stage.discard(item);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QStringList desktopPreviewFiles()
{
    return {QStringLiteral("desktop-minimal.png"), QStringLiteral("desktop-medium.png"),
            QStringLiteral("desktop-full.png"), QStringLiteral("desktop-transparent.png"),
            QStringLiteral("desktop-controls.png")};
}

QStringList renderDesktopPreviews(const QString &folder, const SceneRender &renderScene)
{
    makePreviewFolder(folder);
    const QDir dir(folder);
    QStringList written;
    // A name joins the list once its file is written, so the returned list holds just what this
    // run wrote.
    auto write = [&](const QImage &image, const QString &name) {
        const QString file = QStringLiteral("desktop-") + name + QStringLiteral(".png");
        writePreviewImage(image, dir.filePath(file), "PNG");
        written << file;
    };

    GameServices services;
    services.previewOnly = true;
    services.runDeviceTimer = false;
    Game game(std::move(services));
    game.setMode(pm::Mode::workout);
    game.startRide();
    game.stepDemo(923);
    game.setDesktopActive(true);
    emit game.changed();
    pm::desktop::DesktopSettings &settings = *game.desktopSettings();

    // The scene behind: the preview ride seen from the third camera.
    QImage background;
    {
        pm::RideSceneView view;
        view.setSize(QSizeF(desktopPreviewSize));
        game.setSceneView(&view);
        view.setCameraMode(2);
        game.syncScene(true);
        background = renderScene(view, desktopPreviewSize.width(), desktopPreviewSize.height());
        // The view dies at the end of this block; the game must not keep a pointer to it.
        game.setSceneView(nullptr);
    }
    // A scene that cannot be drawn is not an error: the HUD images then get a transparent
    // background.
    if (background.isNull()) {
        background = QImage(desktopPreviewSize, QImage::Format_ARGB32);
        background.fill(Qt::transparent);
    }

    PreviewStage stage;
    const QVariantMap hudProperties{{"model", QVariant::fromValue(game.desktopHud())},
                                    {"source", QVariant::fromValue(game.hud())}};
    const QByteArray hudSource = "import Pedalmoor.Desktop\nDesktopHUD {}";
    for (const pm::desktop::DesktopPreset value : pm::desktop::allPresets()) {
        settings.setPreset(value);
        const QString preset = pm::desktop::rawValue(value);
        const QImage hud = renderItem(stage, hudSource, hudProperties, desktopPreviewSize, false);
        if (hud.isNull() || isBlankImage(hud))
            throw PreviewError(QStringLiteral("The %1 desktop HUD could not be rendered.").arg(preset));
        QImage out(desktopPreviewSize, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.drawImage(QRect(QPoint(), desktopPreviewSize), background);
        // Black bars across the top and bottom, 106 pixels each; the lower one starts at 850 - 106
        // = 744.
        painter.fillRect(QRect(0, 0, desktopPreviewSize.width(), desktopPreviewBar), Qt::black);
        painter.fillRect(QRect(0, desktopPreviewSize.height() - desktopPreviewBar, desktopPreviewSize.width(),
                               desktopPreviewBar),
                         Qt::black);
        // The painter has to let go first, because drawOver converts the image and writes to its
        // pixels directly.
        painter.end();
        drawOver(out, hud);
        write(out, preset.toLower());
    }

    // The HUD alone, in a changed layout.
    using Item = pm::desktop::DesktopItem;
    // These changes start from the last preset of the loop, whose settings are still in force.
    settings.setCorner(pm::desktop::DesktopCorner::bottomRight);
    settings.setScale(0.8);
    settings.setOpacity(0.55);
    for (const Item item : {Item::terrain, Item::heart, Item::heartGraph})
        settings.toggle(item);
    const QImage alone = renderItem(stage, hudSource, hudProperties, desktopPreviewSize, false);
    // A null image is skipped without an error; its name is then absent from the returned list,
    // though desktopPreviewFiles still gives it.
    if (!alone.isNull())
        write(alone, QStringLiteral("transparent"));

    // The controls for the default layout, on their first page.
    settings.setPreferences(pm::desktop::DesktopPreferences{});
    const QImage controls =
        renderItem(stage, "import Pedalmoor.Desktop\nDesktopControls {}",
                   {{"settings", QVariant::fromValue(game.desktopSettings())}}, QSize(), true);
    if (controls.isNull() || isBlankImage(controls))
        throw PreviewError(QStringLiteral("The desktop controls could not be rendered."));
    write(controls, QStringLiteral("controls"));
    return written;
}

} // namespace pm::app
