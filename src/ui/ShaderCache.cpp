#include "ui/ShaderCache.h"

#include "base/FileRead.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <optional>

namespace pm::ui {

namespace {

// The builder's shaders are 2 to 4 kB as kept and 7 to 29 kB whole (a blur's vertex and fragment
// shaders in six languages). A kept file beyond 256 kB, or one that announces more than 4 MB
// whole, is none of them; neither cap is ever read past.
constexpr qint64 keptCap = 256 << 10;
constexpr quint32 wholeCap = 4u << 20;

// A kept shader is compressed as qCompress does it: the length of the data whole (4 bytes,
// big-endian), then a zlib stream. The data whole when that stream ends at exactly the length it
// announces; nothing otherwise. Inflated into a buffer of that length, so a damaged stream never
// takes more.
std::optional<QByteArray> inflated(const QByteArray &kept)
{
    if (kept.size() <= 4)
        return std::nullopt;
    const quint32 announced = qFromBigEndian<quint32>(kept.constData());
    if (announced == 0 || announced > wholeCap)
        return std::nullopt;
    QByteArray whole(qsizetype(announced), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(kept.constData() + 4));
    stream.avail_in = uInt(kept.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(whole.data());
    stream.avail_out = uInt(announced);
    const int result = inflate(&stream, Z_FINISH);
    const bool ends = result == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!ends)
        return std::nullopt;
    return whole;
}

// Walks a shader whole as Qt 6.4 writes it (QShader's serialisation, version 6, a QDataStream in
// Qt 5.10's format: big-endian 32-bit numbers, byte arrays and UTF-16 strings after their length)
// from its first byte to its last, as the effects read it. Every count is weighed against the
// bytes left, and nested members go at most 16 deep, so a damaged count is never followed far.
class ShaderWalk
{
public:
    explicit ShaderWalk(const QByteArray &whole)
        : m_at(reinterpret_cast<const uchar *>(whole.constData())), m_end(m_at + whole.size())
    {
    }

    // Whether the data is one shader of a known stage with at least one version of its code,
    // with nothing after it.
    bool shader()
    {
        qint32 version = 0, stage = 0;
        if (!number(&version) || version != 6 || !number(&stage) || stage < 0 || stage > 5 || !description())
            return false;
        qint32 codes = 0;
        if (!count(&codes) || codes == 0)
            return false;
        for (qint32 i = 0; i < codes; ++i)
            if (!key() || !bytes() || !bytes())
                return false;
        // The native bindings of each version of the code: three numbers each.
        if (!listOf([this] { return key() && listOf([this] { return numbers(3); }); }))
            return false;
        // The combined image samplers of each version: a name and two bindings each.
        if (!listOf([this] { return key() && listOf([this] { return bytes() && numbers(2); }); }))
            return false;
        return m_at == m_end;
    }

private:
    bool take(qsizetype n)
    {
        if (n < 0 || m_end - m_at < n)
            return false;
        m_at += n;
        return true;
    }
    bool number(qint32 *value = nullptr)
    {
        if (m_end - m_at < 4)
            return false;
        if (value)
            *value = qFromBigEndian<qint32>(m_at);
        m_at += 4;
        return true;
    }
    bool numbers(int n)
    {
        return take(4 * qsizetype(n));
    }
    // A byte array or a string: its length in bytes, all ones for none, then the bytes.
    bool bytes()
    {
        if (m_end - m_at < 4)
            return false;
        const quint32 length = qFromBigEndian<quint32>(m_at);
        m_at += 4;
        return length == 0xffffffffu || take(qsizetype(length));
    }
    // A count of elements, each of which takes at least 4 bytes.
    bool count(qint32 *n)
    {
        return number(n) && *n >= 0 && *n <= (m_end - m_at) / 4;
    }
    template<typename Element>
    bool listOf(Element element)
    {
        qint32 n = 0;
        if (!count(&n))
            return false;
        for (qint32 i = 0; i < n; ++i)
            if (!element())
                return false;
        return true;
    }
    // Which version of the code: its language, the language's version and flags, the variant.
    bool key()
    {
        return numbers(4);
    }
    // Location, binding, set, image format and flags, then the array's dimensions.
    bool decorations()
    {
        return numbers(5) && listOf([this] { return number(); });
    }
    // A variable: its name and type, then its decorations.
    bool variable()
    {
        return bytes() && number() && decorations();
    }
    // A block's member: name, type, offset, size, array dimensions, array and matrix strides,
    // row-major (one byte), then the members of its struct.
    bool member(int depth)
    {
        if (depth >= 16)
            return false;
        return bytes() && numbers(3) && listOf([this] { return number(); }) && numbers(2) && take(1)
            && listOf([this, depth] { return member(depth + 1); });
    }
    bool members()
    {
        return listOf([this] { return member(0); });
    }
    // The shader's interface: inputs and outputs, uniform blocks (block and struct names, size,
    // binding, set, members), push constant blocks (name, size, members), storage blocks (block
    // and instance names, known size, binding, set, members), combined image samplers and
    // storage images (variables), the compute shader's local size, separate images and samplers.
    bool description()
    {
        const auto variables = [this] { return listOf([this] { return variable(); }); };
        return variables() && variables()
            && listOf([this] { return bytes() && bytes() && numbers(3) && members(); })
            && listOf([this] { return bytes() && number() && members(); })
            && listOf([this] { return bytes() && bytes() && numbers(3) && members(); })
            && variables() && variables() && numbers(3) && variables() && variables();
    }

    const uchar *m_at;
    const uchar *m_end;
};

// Whether the file at `path` is a whole kept shader; `known`: of the Qt release whose shaders
// ShaderWalk reads, so that its content is judged too, not only its compression.
bool wholeShader(const QString &path, bool known)
{
    // A regular file of its own: no link is followed, and a FIFO is not waited on.
    const FileRead kept = readFile(path, keptCap, Links::refuse);
    if (!kept.ok())
        return false;
    const std::optional<QByteArray> whole = inflated(kept.bytes);
    return whole && (!known || ShaderWalk(*whole).shader());
}

} // namespace

int dropUnfinishedShaders(const QString &cacheFolder)
{
    int dropped = 0;
    // The builder keeps its shaders in "_qt_QGfxShaderBuilder_<Qt version>".
    const QString prefix = QStringLiteral("_qt_QGfxShaderBuilder_");
    const QStringList builders = QDir(cacheFolder).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &builder : builders) {
        const bool known = builder.startsWith(prefix + QLatin1String("6.4."));
        // Every entry with a shader's name, whatever it is: a link or a FIFO is no shader either.
        QDirIterator shaders(QDir(cacheFolder).filePath(builder), {QStringLiteral("*.qsb")},
                             QDir::Files | QDir::System);
        while (shaders.hasNext()) {
            const QString path = shaders.next();
            if (!wholeShader(path, known) && QFile::remove(path))
                ++dropped;
        }
    }
    return dropped;
}

} // namespace pm::ui
