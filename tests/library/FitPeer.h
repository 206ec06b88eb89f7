#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Decodes FIT bytes with the FIT SDK (fitdecode.mjs) and returns its JSON answer:
// { isFIT, integrity, errors, messages }. Empty object when node or the SDK is unavailable;
// `problem` then says why.
namespace pm::test {

QJsonObject decodeFit(const QByteArray &bytes, QString *problem = nullptr);
QJsonObject decodeFitFile(const QString &path, QString *problem = nullptr);

} // namespace pm::test
