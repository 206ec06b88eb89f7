#include "ui/ShaderCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

namespace pm::ui {

namespace {

// A kept shader is Qt's serialised shader compressed with qCompress: the length of the data
// uncompressed (4 bytes, big-endian), then a zlib stream. It is whole when that stream
// uncompresses to the length it announces.
bool wholeShader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // not ours to judge: the builder reads it no better than we do
    const QByteArray data = file.readAll();
    if (data.size() <= 4)
        return false;
    // A shader is a few kilobytes: a length beyond 16 MB is a damaged header, not a shader.
    const quint32 announced = qFromBigEndian<quint32>(data.constData());
    return announced > 0 && announced <= (16u << 20) && quint32(qUncompress(data).size()) == announced;
}

} // namespace

int dropUnfinishedShaders(const QString &cacheFolder)
{
    int dropped = 0;
    // The builder keeps its shaders in "_qt_QGfxShaderBuilder_<Qt version>".
    const QStringList builders = QDir(cacheFolder).entryList({QStringLiteral("_qt_QGfxShaderBuilder_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &builder : builders) {
        QDirIterator shaders(QDir(cacheFolder).filePath(builder), {QStringLiteral("*.qsb")}, QDir::Files);
        while (shaders.hasNext()) {
            const QString path = shaders.next();
            if (!wholeShader(path) && QFile::remove(path))
                ++dropped;
        }
    }
    return dropped;
}

} // namespace pm::ui
