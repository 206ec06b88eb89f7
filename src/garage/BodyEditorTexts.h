#pragma once

#include <QString>

// The body editor form's own texts; the draft's messages and hints are in ride/BodyDraft.h.
namespace pm::bodyeditor {
inline const QString heightTitle = QStringLiteral("HEIGHT  /  CM");
inline const QString weightTitle = QStringLiteral("WEIGHT  /  KG");
inline const QString ageTitle = QStringLiteral("AGE  /  YEARS");
inline const QString percentTitle = QStringLiteral("YOUR VALUE  /  %");
inline const QString bodyFatTitle = QStringLiteral("BODY FAT");
inline const QString sexTitle = QStringLiteral("SEX FOR FORMULA");
inline const QString chooseSex = QStringLiteral("Choose");
inline const QString privacyNote = QStringLiteral(
    "Measurements stay on this computer. Weight affects climbing speed. Body fat only changes the model.");
inline const QString equationLink = QStringLiteral("Deurenberg et al. \u00b7 Adult equation");
// The publication of the adult body-fat equation (Br J Nutr 1991;65(2):105-114).
inline const QString equationURL = QStringLiteral("https://doi.org/10.1079/BJN19910073");
} // namespace pm::bodyeditor
