#pragma once

#include <QByteArray>
#include <QString>

namespace pm {

// A number as C's printf("%.<decimals>f") writes it in the C locale, whatever the user's locale:
// the exact binary value rounded to `decimals` places, an exact tie to the even digit (1.125 →
// "1.12", 0.375 → "0.38"), a point, no grouping, a minus sign on negative values ("-0.00"), and
// "inf" or "nan" for non-finite values. Every "%.Nf" text of files and screens goes through here.
QString fixedText(double value, int decimals);
void appendFixedText(QByteArray &out, double value, int decimals);
// The same with the sign always written, as printf("%+.<decimals>f") does: "+" before zero and
// positive values, "-" before negative ones, negative zero and values that round to zero included
// ("-0" for −0.4), "+inf", "+nan".
QString signedFixedText(double value, int decimals);

} // namespace pm
