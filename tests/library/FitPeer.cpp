/*
 * Hands a FIT file to a Node script and parses the JSON it prints, so exports are judged by a
 * decoder outside the program. The variant for bytes stores them in a temporary folder and goes
 * through the variant for paths.
 */
#include "FitPeer.h"

#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QFile>

namespace pm::test {

QJsonObject decodeFitFile(const QString &path, QString *problem)
{
    if (nodeModules().isEmpty()) {
        if (problem)
            *problem = "PM_NODE_MODULES is not set or missing";
        return {};
    }
    QByteArray out, err;
    const int rc = runNode(sourcePath("tests/library/fitdecode.mjs"), {path}, &out, &err);
    if (rc != 0) {
        if (problem)
            *problem = QString("node exited with %1: %2").arg(rc).arg(QString::fromUtf8(err));
        return {};
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &pe);
    if (!doc.isObject()) {
        if (problem)
            *problem = "decoder output is not JSON: " + pe.errorString();
        return {};
    }
    return doc.object();
}

QJsonObject decodeFit(const QByteArray &bytes, QString *problem)
{
    // The folder is deleted when this object goes out of scope, so decoding has to finish before
    // the return.
    QTemporaryDir dir;
    const QString path = dir.filePath("x.fit");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        if (problem)
            *problem = "cannot write temporary file";
        return {};
    }
    // Closing flushes the buffered bytes; the decoder is another process and could otherwise see a
    // short file.
    f.close();
    return decodeFitFile(path, problem);
}

} // namespace pm::test
