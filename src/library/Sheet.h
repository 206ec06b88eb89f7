#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace pm {

namespace sheets {
Q_NAMESPACE
// The sheets that can be shown over the ride. QML reaches the values through the types that
// extend this namespace (`Game.Online`, `SetupModel.Riders`); the titles are only shown. None is
// no sheet: what a misspelt name in QML arrives as, which the calls that take a sheet refuse.
enum class Sheet { None, Setup, Devices, Workouts, Riders, Friends, History, Coach, Speed, Career, Worlds, Online, RealLife };
Q_ENUM_NS(Sheet)
} // namespace sheets
using sheets::Sheet;

// One row of the sheet table (Sheet.cpp): every sheet has exactly one.
struct SheetRow
{
    Sheet sheet;
    const QString *title; // from the library's text list
    const char *symbol;   // the symbol beside the title on its button (a key of the icon map)
    bool slot;            // the setup panel shows it in the slot its folder registers (ScreenSlots)
    int order;            // the place of its button among the setup panel's sections; -1: none
};

// Every sheet, in the order of the enumeration (None is none).
const QList<Sheet> &allSheets();
// The sheet's row; none for None and a value outside the enumeration.
const SheetRow *sheetRow(Sheet sheet);
// "Ride setup", "Builder", "AI Trainer", ...
QString sheetTitle(Sheet sheet);
QString sheetSymbol(Sheet sheet);
// The sheets with a button among the setup panel's sections, in the buttons' order.
QList<Sheet> sectionSheets();

} // namespace pm
