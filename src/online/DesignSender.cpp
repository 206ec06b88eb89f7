/*
 * Converts a rider's kit to a design text and back, and works out whether a tick has to carry one.
 * nextDesign() compares the ride's kit with `sent`, the only state kept between calls, and calls
 * designText() just when they differ. designText() goes from dictionary to JSON to Base64, and
 * decodeDesign() takes the same steps backwards with a check at each one.
 */
#include "online/DesignSender.h"

#include "kit/DesignFieldCatalogue.h"
#include "ride/Ride.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pm {

namespace {

// Standard Base64 with "=" padding only at the end and no other characters.
bool isStrictBase64(const QByteArray &text)
{
    // Base64 writes each 3 bytes as 4 characters, so a padded text has a length divisible by 4.
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0)
            return false; // "=" inside the text
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!ok)
            return false;
    }
    // "AA==" passes with two padding characters; "A===" has a valid length but three, and fails.
    return padding <= 2;
}

} // namespace

std::optional<QString> DesignSender::nextDesign(const Ride &ride)
{
    if (ride.rider.shareDesign.value_or(false)) {
        // A rider who shares without a kit is treated as wearing the default one, which is then
        // sent once like any other.
        const RiderKit kit = ride.rider.kit.value_or(RiderKit());
        if (sent && *sent == kit)
            return std::nullopt;
        // Remembered before the text is built, so a kit without a text is not tried again.
        sent = kit;
        return designText(kit).value_or(QString());
    }
    if (!sent)
        return std::nullopt;
    // Clearing this makes the next call return none, and lets the same kit be sent again if
    // sharing resumes.
    sent.reset();
    return QString();
}

std::optional<QString> DesignSender::designText(const RiderKit &kit)
{
    const RiderKit::Design design = DesignFieldCatalogue::designSnapshot(kit);
    // decodeDesign() ends with the same call on a default kit, so a dictionary refused there gets
    // no text here.
    if (!std::holds_alternative<RiderKit>(DesignFieldCatalogue::applyDesign(design, RiderKit())))
        return std::nullopt;
    QJsonObject object;
    for (auto it = design.begin(); it != design.end(); ++it)
        object.insert(it.key(), it.value());
    // QJsonDocument writes the keys sorted, compact, with "/" unescaped.
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The two limits match: 4608 bytes give 4608 / 3 × 4 = 6144 Base64 characters, exactly
    // maxTextBytes. Change them together.
    if (json.size() > maxJsonBytes)
        return std::nullopt;
    return QString::fromLatin1(json.toBase64());
}

std::optional<RiderKit> DesignSender::decodeDesign(const QString &text, const QString &bike)
{
    const QByteArray bytes = text.toUtf8();
    // The size is tested before decoding, which bounds the work spent on a long text.
    if (bytes.isEmpty() || bytes.size() > maxTextBytes || !isStrictBase64(bytes))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.isEmpty())
        return std::nullopt;
    RiderKit::Design design;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a string refuses the whole design.
        if (!it.value().isString())
            return std::nullopt;
        design.insert(it.key(), it.value().toString());
    }
    // The contains() test matters when `bike` is empty: a missing key then yields an equal empty
    // string and would pass the comparison.
    if (design.value(QStringLiteral("clubBike"), QString()) != bike || !design.contains(QStringLiteral("clubBike")))
        return std::nullopt;
    if (design.size() > DesignFieldCatalogue::all().size())
        return std::nullopt;
    auto applied = DesignFieldCatalogue::applyDesign(design, RiderKit());
    if (auto *kit = std::get_if<RiderKit>(&applied))
        return *kit;
    return std::nullopt;
}

} // namespace pm
