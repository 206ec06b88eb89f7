#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace pm {

// A one-colour bitmap printed on the kit: a 32 × 32 logo (a preset glyph or a drawn mask) or
// raster lettering. Row-major, top row first; true is ink.
struct KitDecal
{
    int width = 32;
    std::vector<bool> pixels = std::vector<bool>(1024, false);

    friend bool operator==(const KitDecal &, const KitDecal &) = default;

    int rows() const { return width > 0 ? int(pixels.size()) / width : 0; }

    // The eight preset glyph names, in the logo fields' order.
    static const std::vector<QString> &presetNames();

    // "mask:" and the base64 text of the 128 bytes of a 32 × 32 decal; absent for other shapes.
    std::optional<QString> maskText() const;
    // The decal of a well-formed mask text; absent for anything else (preset names included).
    static std::optional<KitDecal> parse(QStringView text);
    // The parsed mask, else the preset glyph of that name, else 32 × 32 cells without ink.
    static KitDecal fromText(QStringView text);
    // The rule of one preset glyph for cell 0…1023; false for any other name.
    static bool glyphCell(QStringView name, int cell);

    // A horizontal run of ink: row, first column and one past the last column.
    struct Run
    {
        int row = 0, begin = 0, end = 0;
        friend bool operator==(const Run &, const Run &) = default;
    };
    // Runs of at most five inked cells, row by row from the top, left to right: the cells one
    // quad of the mesh routines covers.
    std::vector<Run> runs() const;
};

} // namespace pm
