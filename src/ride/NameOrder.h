#pragma once

#include <QCollator>
#include <QLocale>
#include <QStringView>

namespace pm {

// Names in the order a file manager lists them: case-insensitive, the text in the locale's
// collation, and runs of decimal digits compared by their value ("Rider 2" before "Rider 10") in
// every locale. QCollator's numeric mode alone does not do it: under the C locale it compares
// code points. The C locale has no collation rules of its own; its text sorts as English.
class NameOrder
{
public:
    explicit NameOrder(const QLocale &locale = QLocale());

    // < 0, 0 or > 0.
    int compare(QStringView a, QStringView b) const;
    bool operator()(QStringView a, QStringView b) const { return compare(a, b) < 0; }

private:
    QCollator m_collator;
};

} // namespace pm
