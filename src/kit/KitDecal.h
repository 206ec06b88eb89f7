#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <variant>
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

    // Lettering for printed names and numbers: the text (its first 24 characters) set in the
    // bundled condensed bold face at 24 px with 0.6 px letter spacing, or at 52 px with 1.8 px
    // for race numbers (fewer than five characters, all numeric), cropped to its glyph
    // outlines (at most 512 × 48 cells, row 0 at the top); a cell is ink where the white-on-
    // black grey raster exceeds 107. An empty text, or one that cannot be rendered (no
    // QGuiApplication), gives one cell without ink.
    // Defined in pm_decaltext (Qt GUI).
    static KitDecal printedText(QStringView text);
    // True when printedText can render: a QGuiApplication exists and the face is loaded.
    static bool canPrintText();

    // Why a picture could not become a logo.
    struct ImportError
    {
        enum class Kind { unreadable, corrupt };
        Kind kind = Kind::corrupt;
        QString message; // the system's reason when the file could not be read
        friend bool operator==(const ImportError &, const ImportError &) = default;
    };
    // A 32 × 32 logo made from a picture file (PNG, JPEG, …): the transparent background's
    // opaque pixels, or the minority tone of an opaque picture. Files over 16 MiB, undecodable
    // pictures and pictures without ink are corrupt; a file that can't be read (missing, without
    // permission, a folder, a pipe or a device in its place) is unreadable, with the reason.
    // Defined in pm_decaltext (Qt GUI).
    static std::variant<KitDecal, ImportError> importImage(const QString &path);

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
