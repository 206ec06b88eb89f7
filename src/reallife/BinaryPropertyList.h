#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace pm {

// A small codec for the published binary property-list format, version 00 ("bplist00"), limited
// to what a saved route needs: one top-level dictionary whose keys are strings and whose values
// are integers, reals, strings or data.
//
// The reader trusts nothing in the bytes: the header, the trailer, every offset, every object
// reference and every length are checked against the body before they are used, and anything the
// writer would not produce in that shape is refused. Only the top object may be a container, so no
// chain of references can loop or nest; a reference from the dictionary back to itself (or to any
// other container) is refused.
namespace bplist {

// integer, real, string, data
using Value = std::variant<std::int64_t, double, QString, QByteArray>;
// Entries in the order they are written; the reader gives them in the file's order.
using Dictionary = std::vector<std::pair<QString, Value>>;

// The dictionary as a binary property list: the top object, then its keys, then its values, the
// offset table and the 32-byte trailer. Strings are written as ASCII when they are, else as UTF-16.
QByteArray write(const Dictionary &top);

// The top dictionary of a binary property list, or nothing when the bytes are not one of the shape
// above. A dictionary of more than maxEntries entries, or with a key twice, is refused.
std::optional<Dictionary> read(QByteArrayView bytes, std::size_t maxEntries);

} // namespace bplist

} // namespace pm
