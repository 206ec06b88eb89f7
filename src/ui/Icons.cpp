/*
 * Translates symbol names into ligature names through one constant hash table, built on first use
 * and shared by each lookup. A screen asks glyph() for the main mark and badge() for a second mark
 * to lay over it; the two work independently, since badge() reads the name itself and not the
 * table. Nothing here is stored in the object, which exists so that QML can reach the static
 * functions. An unlisted name still gives a drawable glyph, so known() is the way to tell a real
 * entry from the fallback.
 */
#include "ui/Icons.h"

#include <QHash>

namespace pm::ui {

namespace {

// The function-local static is built once, at the first call, and its initialisation is
// thread-safe; callers get a reference and no copy. Several symbols may share one glyph, as
// "clock" and "clock.fill" both give "schedule", so a glyph can't be turned back into its symbol.
// A key holds a single value: if a symbol is listed more than once, the later entry wins.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> map{
        {"bicycle", "directions_bike"},
        {"figure.outdoor.cycle", "directions_bike"},
        {"figure.indoor.cycle", "pedal_bike"},
        {"heart.fill", "favorite"},
        {"plus.forwardslash.minus", "exposure"},
        {"antenna.radiowaves.left.and.right", "settings_input_antenna"},
        {"slider.horizontal.3", "tune"},
        {"person.2.fill", "group"},
        {"person.2", "people_outline"},
        {"person.3.fill", "groups"},
        {"person.2.wave.2.fill", "connect_without_contact"},
        {"person.fill", "person"},
        {"person.crop.circle", "account_circle"},
        {"person.crop.circle.fill", "account_circle"},
        {"person.badge.plus", "person_add"},
        {"clock.arrow.circlepath", "history"},
        {"clock", "schedule"},
        {"clock.fill", "schedule"},
        {"waveform", "graphic_eq"},
        {"waveform.path.ecg", "monitor_heart"},
        {"waveform.circle.fill", "graphic_eq"},
        {"speedometer", "speed"},
        {"gauge.with.needle", "speed"},
        {"gauge.with.dots.needle.67percent", "speed"},
        {"trophy.fill", "emoji_events"},
        {"medal.fill", "military_tech"},
        {"globe", "public"},
        {"globe.americas.fill", "public"},
        {"globe.europe.africa.fill", "public"},
        {"map.fill", "map"},
        {"tshirt.fill", "checkroom"},
        {"flag.checkered", "sports_score"},
        {"flag.fill", "flag"},
        {"mountain.2.fill", "terrain"},
        {"play.fill", "play_arrow"},
        {"play.circle", "play_circle_outline"},
        {"play.circle.fill", "play_circle"},
        {"pause.fill", "pause"},
        {"stop.fill", "stop"},
        {"forward.end.fill", "skip_next"},
        {"checkmark", "check"},
        {"checkmark.circle.fill", "check_circle"},
        {"circle", "radio_button_unchecked"},
        {"checkmark.seal.fill", "verified"},
        {"checkmark.square.fill", "check_box"},
        {"square", "check_box_outline_blank"},
        {"scope", "gps_fixed"},
        {"circle", "radio_button_unchecked"},
        {"speaker.slash.fill", "volume_off"},
        {"speaker.wave.2.fill", "volume_up"},
        {"speaker.badge.exclamationmark.fill", "volume_mute"},
        {"lock.fill", "lock"},
        {"chevron.right", "chevron_right"},
        {"chevron.left", "chevron_left"},
        {"chevron.down", "expand_more"},
        {"chevron.up", "expand_less"},
        {"chevron.up.chevron.down", "unfold_more"},
        {"bolt.fill", "bolt"},
        {"rectangle.on.rectangle", "filter_none"},
        {"plus.square.on.square", "library_add"},
        {"metronome.fill", "av_timer"},
        {"metronome", "av_timer"},
        {"water.waves", "waves"},
        {"sun.max.fill", "wb_sunny"},
        {"moon.stars.fill", "nights_stay"},
        {"wind", "air"},
        {"cloud.fill", "cloud"},
        {"cloud.sun.fill", "wb_cloudy"},
        {"cloud.moon.fill", "nights_stay"},
        {"cloud.rain.fill", "umbrella"},
        {"cloud.snow.fill", "ac_unit"},
        {"cloud.fog.fill", "foggy"},
        {"cloud.bolt.rain.fill", "thunderstorm"},
        {"flame.fill", "local_fire_department"},
        {"exclamationmark.triangle", "warning_amber"},
        {"exclamationmark.triangle.fill", "warning"},
        {"chart.bar.fill", "bar_chart"},
        {"arrow.up", "arrow_upward"},
        {"arrow.up.right", "north_east"},
        {"arrow.down.right", "south_east"},
        {"arrow.up.left", "north_west"},
        {"arrow.down.left", "south_west"},
        {"arrow.clockwise", "refresh"},
        {"arrow.counterclockwise", "replay"},
        {"arrow.triangle.2.circlepath", "sync"},
        {"arrow.uturn.left", "undo"},
        {"arrow.uturn.backward", "undo"},
        {"arrow.uturn.right", "redo"},
        {"arrow.uturn.forward", "redo"},
        {"arrow.up.left.and.arrow.down.right", "open_in_full"},
        {"wifi.exclamationmark", "wifi_off"},
        {"stopwatch", "timer"},
        {"stopwatch.fill", "timer"},
        {"timer", "timer"},
        {"star.fill", "star"},
        {"square.grid.2x2.fill", "grid_view"},
        {"square.and.arrow.down", "download"},
        {"square.stack.3d.up", "layers"},
        {"road.lanes", "add_road"},
        {"point.topleft.down.to.point.bottomright.curvepath", "route"},
        {"pin", "push_pin"},
        {"pin.fill", "push_pin"},
        {"pin.slash", "location_off"},
        {"hands.clap.fill", "celebration"},
        {"car.fill", "directions_car"},
        {"car.rear.fill", "directions_car"},
        {"xmark", "close"},
        {"xmark.circle.fill", "cancel"},
        {"ticket.fill", "confirmation_number"},
        {"sailboat.fill", "sailing"},
        {"pencil", "edit"},
        {"pencil.and.outline", "draw"},
        {"info.circle.fill", "info"},
        {"hexagon.fill", "hexagon"},
        {"gearshape.fill", "settings"},
        {"circle.lefthalf.filled", "contrast"},
        {"camera.fill", "photo_camera"},
        {"calendar.badge.plus", "event"},
        {"calendar.badge.checkmark", "event_available"},
        {"bubble.left.and.bubble.right.fill", "forum"},
        {"bird.fill", "flutter_dash"},
        {"binoculars.fill", "visibility"},
        {"eye", "visibility"},
        {"cube", "view_in_ar"},
        {"ellipsis", "more_horiz"},
        {"eraser", "auto_fix_normal"},
        {"link", "link"},
        {"macwindow", "web_asset"},
        {"minus", "remove"},
        {"plus", "add"},
        {"terminal", "terminal"},
        {"trash", "delete"},
    };
    return map;
}

} // namespace

Icons::Icons(QObject *parent) : QObject(parent) {}

// Not itself a value in the table, so a glyph equal to this one means that the symbol had no
// entry.
QString Icons::fallback() { return QStringLiteral("help_outline"); }

// The name must match a key exactly, letter case and suffixes included: "heart.fill" gives
// "favorite", but plain "heart" has no entry and gives "help_outline", as does an empty name. No
// shorter form of the name is tried.
QString Icons::glyph(const QString &symbol) { return table().value(symbol, fallback()); }

// Looks for the text anywhere in the name, so "speaker.badge.exclamationmark.fill" gets "error"
// over its "volume_mute" glyph. Other badges, such as "person.badge.plus", give an empty string
// because their glyph ("person_add") already shows the addition. A name without a table entry
// still gets the mark if it contains the text.
QString Icons::badge(const QString &symbol)
{
    return symbol.contains(u".badge.exclamationmark") ? QStringLiteral("error") : QString();
}

// Asks the table directly and does not compare glyphs, so the answer stays right even if an entry
// is ever mapped to the fallback glyph.
bool Icons::known(const QString &symbol) { return table().contains(symbol); }

QStringList Icons::symbols()
{
    // QHash returns its keys in no fixed order, which can differ from one run to the next; sorting
    // the copy makes the result repeatable and leaves the table alone.
    QStringList out = table().keys();
    out.sort();
    return out;
}

} // namespace pm::ui
