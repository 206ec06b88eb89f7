#pragma once

#include "base/TextList.h"

// The fixed texts of the garage: the screen, its editors and their rules, in one list (see
// base/TextList.h) so tests can check them byte for byte.
#define PM_GARAGE_TEXTS(X) \
    /* The Garage screen. */ \
    X(title, "Garage") \
    X(back, "Back to career") \
    X(close, "Close Garage") \
    X(looks, "Looks") \
    X(levelSeparator, "  ·  LV ") \
    X(bikes, "Bikes") \
    X(paintAndFork, "Paint & fork") \
    X(studio, " studio") \
    X(flip, "Flip") \
    X(bikeOnly, "Bike only") \
    X(showRider, "Show rider") \
    X(pause, "Pause") \
    X(spin, "Spin") \
    X(pedal, "Pedal") \
    X(pedalHelp, "Preview the pedal stroke. Drag anywhere on the model to rotate.") \
    X(cadenceHelp, "Preview cadence only. Leaves the trainer unchanged.") \
    X(cadence, "Cadence") \
    X(rpm, "%1 rpm") \
    X(coasting, "Coasting at %1 km/h") \
    X(dragHelp, "Drag to rotate") \
    X(previewOf, "Rotatable 3D preview of ") \
    X(andKit, " and kit") \
    X(rotateLeft, "Rotate left") \
    X(rotateRight, "Rotate right") \
    X(levelRequired, "Level %1 required") \
    X(checkBody, "Check body") \
    X(unsaved, "Unsaved") \
    X(equipped, "Equipped") \
    X(undo, "Undo edit") \
    X(redo, "Redo edit") \
    X(reset, "Reset") \
    X(revert, "Revert to equipped") \
    X(resetPrefix, "Reset ") \
    X(factory, "Factory defaults") \
    X(saveRider, "Save rider") \
    X(saveKit, "Save kit") \
    X(share, "Share design online") \
    X(shareHelp, "Send your equipped appearance, including printed names and logos, to nearby riders when riding online.") \
    X(mcp, "MCP") \
    X(mcpReady, "MCP ready") \
    X(helpTitle, "Design with Codex") \
    X(helpReady, "Leave this Garage open. Ask Codex to read the design, change parts and preview them. It can also equip the result.") \
    X(helpUnavailable, "The local designer connection is unavailable. Reopen the Garage to retry.") \
    X(helpExample, "Try “Give me a violet kit with my initials, Zipp wheels and a matching frame. Show me before saving.”") \
    X(singleSpeed, "This frame has a single-speed drivetrain. Rear derailleur and cassette options are visible on multi-speed frames.") \
    X(groupset, "Crankset, derailleur and cassette selections override the groupset. Reset each part to follow the groupset.") \
    X(originals, "Classic finishes and level rewards. Choosing one replaces the corresponding custom option.") \
    /* The logo studio. */ \
    X(badgeTitle, "Logo studio") \
    X(badgeImport, "Import\u2026") \
    X(badgeImportTitle, "Import logo") /* the file dialog's title and its accept button */ \
    X(onThisKit, "On this kit") \
    X(reuseHelp, "Reuse artwork") \
    X(badgeHint, "Draw or import a 32 \u00d7 32 single-color mark. Transparent backgrounds work best.") \
    X(badgeFailedHint, "Try a transparent or high-contrast PNG or JPEG up to 16 MB.") \
    /* What the file dialog handed back and is no picture file that can be read. */ \
    X(badgeChosenFolder, "That’s a folder. Choose a picture.") \
    X(badgeChosenUnreadable, "That file can’t be read. Choose a picture.") \
    X(useLogo, "Use logo") \
    X(removeLogo, "Remove logo") \
    X(imageFilter, "Images (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff)") \
    /* The design rows and the jersey style strip. */ \
    X(autoText, "Auto") \
    X(defaultTitle, "Default") \
    X(hexHelp, "Enter a hex color") \
    X(hexPlaceholder, "#RRGGBB") \
    X(textPlaceholder, "Add text") \
    X(addLogo, "Add logo") \
    X(myArtwork, "My artwork") \
    X(stylesHeading, "JERSEY STYLES") \
    /* The club-frame picker. */ \
    X(restoreStock, "Restore stock") \
    X(frameNote, "Selecting a frame restores its stock parts and paint. Save a look to keep this build.") \
    /* The look shelf. */ \
    X(lookShelfTitle, "Complete looks") \
    X(savedHeading, "SAVED ON THIS PROFILE") \
    X(lookNamePlaceholder, "New look name") \
    X(lookShelfNote, "Saved looks include the rider, jersey and bike. Load one to preview it, then use Save kit to equip it.") \
    /* The body editor form (its fields' titles are the library's body list, the draft's */ \
    /* messages and hints are in ride/BodyDraft.h). */ \
    X(sexTitle, "SEX FOR FORMULA") \
    X(chooseSex, "Choose") \
    X(bodyNote, "Measurements stay on this computer. Weight affects climbing speed. Body fat only changes the model.") \
    X(equationLink, "Deurenberg et al. \u00b7 Adult equation") \
    /* The publication of the adult body-fat equation (Br J Nutr 1991;65(2):105-114). */ \
    X(equationURL, "https://doi.org/10.1079/BJN19910073") \
    /* Names for assistive technology and the hex field's button. */ \
    X(bodyFatName, "Body fat") \
    X(sexName, "Sex for formula") \
    X(applyHex, "Apply") \
    /* The logo studio's tools. */ \
    X(drawTool, "Draw") \
    X(eraseTool, "Erase") \
    X(invertTool, "Invert") \
    X(clearTool, "Clear") \
    X(cancel, "Cancel")

namespace pm::garagetext {
PM_GARAGE_TEXTS(PM_TEXT_CONSTANT)

// A picture file that can't be read, named with why in the system's words ("“logo.png” can’t
// be read: Permission denied. Choose a picture.").
inline QString badgeUnreadable(const QString &name, const QString &reason)
{
    return QStringLiteral("“") + name + QStringLiteral("” can’t be read: ") + reason + QStringLiteral(". Choose a picture.");
}
} // namespace pm::garagetext
