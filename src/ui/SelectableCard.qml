import QtQuick
import Pedalmoor.Ui as Ui

// The tile of a choice. The border is drawn inside the edge, so selecting a card never changes
// its size. Put content inside and give the card its size (it adds no padding).
Rectangle {
    property bool selected: false
    radius: Math.min(12, width / 2, height / 2)
    color: selected ? Ui.Palette.tint(Ui.Palette.accent, 0.14) : Ui.Palette.tint(Ui.Palette.light, 0.055)
    border.width: selected ? 1.5 : 1
    border.color: selected ? Ui.Palette.tint(Ui.Palette.accent, 0.9) : Ui.Palette.line
}
