#pragma once

// What a rider keeps beside a file the app writes, as a table of names: copies with the names
// riders give them, folders, links, a pipe, a file another program is writing, and what a write
// of this program that a kill stopped left behind. Only that last one may go; everything else
// stays byte for byte. A folder holds the rows of each file the app writes there.

#include "support/FolderContents.h"
#include "support/Waits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace pm::test {

enum class BesideKind {
    file,
    folder,           // with a file inside
    link,             // to notes.txt in the same folder
    pipe,             // a named pipe, which nobody writes
    writtenElsewhere, // a file another process holds open for writing
    killedWrite,      // what a write killed part way left (its name is the app's, found once made)
};

struct BesideFile
{
    QString name;
    BesideKind kind;
    bool kept;
};

// Every row beside a file named `target` that the app writes.
inline QList<BesideFile> besideTarget(const QString &target)
{
    using enum BesideKind;
    const QString own = u'.' + target + QStringLiteral(".pedalmoor-unfinished-");
    return {
        // The target of the links, and a name that has nothing to do with the app.
        {QStringLiteral("notes.txt"), file, true},
        // Six letters after the target's name: the copies riders make, and the leftover of an
        // earlier version's writer, which is the rider's business now.
        {target + QStringLiteral(".backup"), file, true},
        {target + QStringLiteral(".broken"), file, true},
        {target + QStringLiteral(".before"), file, true},
        {target + QStringLiteral(".latest"), file, true},
        {target + QStringLiteral(".Notes1"), file, true},
        {target + QStringLiteral(".ABCDEF"), file, true},
        {target + QStringLiteral(".QkWzrT"), file, true},
        // Other lengths and digits.
        {target + QStringLiteral(".bak"), file, true},
        {target + QStringLiteral(".backups"), file, true},
        {target + QStringLiteral(".123456"), file, true},
        {target + QStringLiteral(".2026-01-05"), file, true},
        {QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000.csv.QkWzrT"), file, true},
        // Close to the app's own name but not it.
        {target + QStringLiteral(".pedalmoor-unfinished-QkWzrT"), file, true},
        {own + QStringLiteral("QkWzr1"), file, true},
        {own + QStringLiteral("QkWzrTx"), file, true},
        {own + QStringLiteral("QkWzr"), file, true},
        {QStringLiteral(".other.json.pedalmoor-unfinished-QkWzrT"), file, true},
        // Not a regular file, whatever the name.
        {target + QStringLiteral(".folder"), folder, true},
        {own + QStringLiteral("Folder"), folder, true},
        {target + QStringLiteral(".linked"), link, true},
        {own + QStringLiteral("Linked"), link, true},
        {own + QStringLiteral("Piping"), pipe, true},
        // Being written by another program.
        {target + QStringLiteral(".Writer"), writtenElsewhere, true},
        // The app's own: a write of an earlier run stopped by a kill.
        {QStringLiteral("a write of ") + target + QStringLiteral(" killed part way"), killedWrite, false},
    };
}

// A file the app writes in the folder, and how a write of it that a kill stops is run: it returns
// what it said, empty when it was killed (killedAtFileSizeLimit).
struct WrittenFile
{
    QString target;
    std::function<QByteArray()> killedWrite;
};

// The rows planted in a folder, and what became of them.
class BesideFiles
{
public:
    // Plants the rows of each of `written` in `folder` (a name two of them share once), and
    // `others`, kept too: what another program writes there.
    BesideFiles(const QString &folder, const QList<WrittenFile> &written, const QList<BesideFile> &others = {})
        : m_folder(folder)
    {
        QSet<QString> planted;
        for (const WrittenFile &file : written) {
            QList<BesideFile> rows = besideTarget(file.target);
            if (&file == &written.first())
                rows += others;
            for (const BesideFile &row : rows) {
                if (row.kind != BesideKind::killedWrite && planted.contains(row.name))
                    continue;
                planted.insert(row.name);
                if (!plant(row, file))
                    return;
                m_rows.append(row);
                if (row.kind == BesideKind::killedWrite)
                    m_rows.last().name = m_leftovers.value(file.target);
            }
        }
        m_before = folderContents(folder);
    }
    // The rows of one file, `target`, whose write `killedSave` is.
    BesideFiles(const QString &folder, const std::function<QByteArray()> &killedSave,
                const QString &target = QStringLiteral("library.json"))
        : BesideFiles(folder, {{target, killedSave}})
    {
    }
    ~BesideFiles()
    {
        for (const auto &writer : m_writers) {
            writer->closeWriteChannel();
            writer->waitForFinished(waitLimitMs);
        }
    }
    BesideFiles(const BesideFiles &) = delete;
    BesideFiles &operator=(const BesideFiles &) = delete;

    // Why a row could not be planted; empty once all are.
    const QString &failure() const { return m_failure; }
    // The name of the killed write's leftover, of the first file or of `target`.
    QString leftover(const QString &target = {}) const
    {
        return target.isEmpty() ? m_leftovers.value(m_first) : m_leftovers.value(target);
    }

    // Each row that is not as it should be now: a kept one changed or gone (a folder with what
    // is inside it), a removed one still there; and anything new in the folder but the files
    // named in `made`. Empty when all are right.
    QStringList wrong(const QStringList &made = {}) const
    {
        const QMap<QString, QByteArray> now = folderContents(m_folder);
        QStringList wrong;
        for (auto it = now.constBegin(); it != now.constEnd(); ++it)
            if (!m_before.contains(it.key()) && !made.contains(it.key()))
                wrong << it.key() + QStringLiteral(" is new");
        for (const BesideFile &row : m_rows) {
            if (!row.kept) {
                if (now.contains(row.name))
                    wrong << row.name + QStringLiteral(" (a write killed part way) was kept");
                continue;
            }
            for (auto it = m_before.constBegin(); it != m_before.constEnd(); ++it) {
                if (it.key() != row.name && !it.key().startsWith(row.name + u'/'))
                    continue;
                if (!now.contains(it.key()))
                    wrong << it.key() + QStringLiteral(" was removed");
                else if (now.value(it.key()) != it.value())
                    wrong << it.key() + QStringLiteral(" was changed");
            }
        }
        return wrong;
    }

private:
    bool plant(const BesideFile &row, const WrittenFile &file)
    {
        const QDir dir(m_folder);
        const QString path = dir.filePath(row.name);
        const QByteArray bytes = "the rider's " + row.name.toUtf8() + "\n";
        switch (row.kind) {
        case BesideKind::file:
        case BesideKind::writtenElsewhere:
            if (!put(path, bytes))
                return false;
            return row.kind != BesideKind::writtenElsewhere || holdOpen(path);
        case BesideKind::folder:
            if (!dir.mkdir(row.name) || !put(QDir(path).filePath(QStringLiteral("inside.txt")), bytes)) {
                fail(row.name + QStringLiteral(": not made"));
                return false;
            }
            return true;
        case BesideKind::link:
            if (!QFile::link(dir.filePath(QStringLiteral("notes.txt")), path)) {
                fail(row.name + QStringLiteral(": not linked"));
                return false;
            }
            return true;
        case BesideKind::pipe:
            if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
                fail(row.name + QStringLiteral(": no pipe made"));
                return false;
            }
            return true;
        case BesideKind::killedWrite: {
            const QStringList before = names();
            if (const QByteArray said = file.killedWrite(); !said.isEmpty()) {
                fail(QStringLiteral("the killed write of ") + file.target + QStringLiteral(": ") + QString::fromUtf8(said));
                return false;
            }
            QStringList left = names();
            for (const QString &name : before)
                left.removeAll(name);
            if (left.size() != 1) {
                fail(QStringLiteral("the killed write of ") + file.target + QStringLiteral(" left ") + left.join(u' '));
                return false;
            }
            if (m_leftovers.isEmpty())
                m_first = file.target;
            m_leftovers.insert(file.target, left.first());
            return true;
        }
        }
        return false;
    }
    QStringList names() const
    {
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    void fail(const QString &why) { m_failure = why; }
    bool put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            return true;
        fail(path + QStringLiteral(": not written"));
        return false;
    }
    // A shell holds the file open for appending (nothing written) until its input ends.
    bool holdOpen(const QString &path)
    {
        m_writers.push_back(std::make_unique<QProcess>());
        QProcess *writer = m_writers.back().get();
        writer->start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$0\" && echo open && read line"), path});
        while (writer->state() != QProcess::NotRunning && !writer->readAllStandardOutput().contains("open"))
            writer->waitForReadyRead(waitLimitMs);
        if (writer->state() == QProcess::Running)
            return true;
        fail(path + QStringLiteral(": not held open"));
        return false;
    }

    QString m_folder;
    QString m_failure;
    QList<BesideFile> m_rows; // as planted, a killed write's under its leftover's name
    QMap<QString, QString> m_leftovers; // by target
    QString m_first;
    QMap<QString, QByteArray> m_before;
    std::vector<std::unique_ptr<QProcess>> m_writers;
};

} // namespace pm::test
