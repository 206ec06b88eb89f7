#pragma once

#include <QString>

namespace pm::garagetext {
inline const QString title = QStringLiteral("Garage");
inline const QString back = QStringLiteral("Back to career");
inline const QString close = QStringLiteral("Close Garage");
inline const QString looks = QStringLiteral("Looks");
inline const QString levelSeparator = QStringLiteral("  ·  LV ");
inline const QString bikes = QStringLiteral("Bikes");
inline const QString paintAndFork = QStringLiteral("Paint & fork");
inline const QString studio = QStringLiteral(" studio");
inline const QString flip = QStringLiteral("Flip");
inline const QString bikeOnly = QStringLiteral("Bike only");
inline const QString showRider = QStringLiteral("Show rider");
inline const QString pause = QStringLiteral("Pause");
inline const QString spin = QStringLiteral("Spin");
inline const QString pedal = QStringLiteral("Pedal");
inline const QString pedalHelp = QStringLiteral("Preview the pedal stroke. Drag anywhere on the model to rotate.");
inline const QString cadenceHelp = QStringLiteral("Preview cadence only. Leaves the trainer unchanged.");
inline const QString cadence = QStringLiteral("Cadence");
inline const QString rpm = QStringLiteral("%1 rpm");
inline const QString coasting = QStringLiteral("Coasting at %1 km/h");
inline const QString dragHelp = QStringLiteral("Drag to rotate");
inline const QString previewOf = QStringLiteral("Rotatable 3D preview of ");
inline const QString andKit = QStringLiteral(" and kit");
inline const QString rotateLeft = QStringLiteral("Rotate left");
inline const QString rotateRight = QStringLiteral("Rotate right");
inline const QString levelRequired = QStringLiteral("Level %1 required");
inline const QString checkBody = QStringLiteral("Check body");
inline const QString unsaved = QStringLiteral("Unsaved");
inline const QString equipped = QStringLiteral("Equipped");
inline const QString undo = QStringLiteral("Undo edit");
inline const QString redo = QStringLiteral("Redo edit");
inline const QString reset = QStringLiteral("Reset");
inline const QString revert = QStringLiteral("Revert to equipped");
inline const QString resetPrefix = QStringLiteral("Reset ");
inline const QString factory = QStringLiteral("Factory defaults");
inline const QString saveRider = QStringLiteral("Save rider");
inline const QString saveKit = QStringLiteral("Save kit");
inline const QString share = QStringLiteral("Share design online");
inline const QString shareHelp = QStringLiteral(
    "Send your equipped appearance, including printed names and logos, to nearby riders when riding online.");
inline const QString mcp = QStringLiteral("MCP");
inline const QString mcpReady = QStringLiteral("MCP ready");
inline const QString helpTitle = QStringLiteral("Design with Codex");
inline const QString helpReady = QStringLiteral(
    "Leave this Garage open. Ask Codex to read the design, change parts and preview them. It can also equip the result.");
inline const QString helpUnavailable =
    QStringLiteral("The local designer connection is unavailable. Reopen the Garage to retry.");
inline const QString helpExample = QStringLiteral(
    "Try “Give me a violet kit with my initials, Zipp wheels and a matching frame. Show me before saving.”");
inline const QString singleSpeed = QStringLiteral(
    "This frame has a single-speed drivetrain. Rear derailleur and cassette options are visible on multi-speed frames.");
inline const QString groupset = QStringLiteral(
    "Crankset, derailleur and cassette selections override the groupset. Reset each part to follow the groupset.");
inline const QString originals =
    QStringLiteral("Classic finishes and level rewards. Choosing one replaces the corresponding custom option.");
} // namespace pm::garagetext
