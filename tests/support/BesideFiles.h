#pragma once

// What a rider keeps beside the library file, as a table of names: copies with the names riders
// give them, folders, links, a file another program is writing, and what a save of this program
// that a kill stopped left behind. Only that last one may go; everything else stays byte for byte.

#include "support/FolderContents.h"
#include "support/Waits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pm::test {

enum class BesideKind {
    file,
    folder,           // with a file inside
    link,             // to notes.txt in the same folder
    writtenElsewhere, // a file another process holds open for writing
    killedSave,       // what a save killed part way left (its name is the app's, found once made)
};

struct BesideFile
{
    QString name;
    BesideKind kind;
    bool kept;
};

// Every row, beside a library file named library.json.
inline QList<BesideFile> besideLibrary()
{
    using enum BesideKind;
    return {
        // The target of the links, and a name that has nothing to do with the library.
        {QStringLiteral("notes.txt"), file, true},
        // Six letters after the library's name: the copies riders make, and the leftover of an
        // earlier version's writer, which is the rider's business now.
        {QStringLiteral("library.json.backup"), file, true},
        {QStringLiteral("library.json.broken"), file, true},
        {QStringLiteral("library.json.before"), file, true},
        {QStringLiteral("library.json.latest"), file, true},
        {QStringLiteral("library.json.Notes1"), file, true},
        {QStringLiteral("library.json.ABCDEF"), file, true},
        {QStringLiteral("library.json.QkWzrT"), file, true},
        // Other lengths and digits.
        {QStringLiteral("library.json.bak"), file, true},
        {QStringLiteral("library.json.backups"), file, true},
        {QStringLiteral("library.json.123456"), file, true},
        {QStringLiteral("library.json.2026-01-05"), file, true},
        {QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000.csv.QkWzrT"), file, true},
        // Close to the app's own name but not it.
        {QStringLiteral("library.json.pedalmoor-unfinished-QkWzrT"), file, true},
        {QStringLiteral(".library.json.pedalmoor-unfinished-QkWzr1"), file, true},
        {QStringLiteral(".library.json.pedalmoor-unfinished-QkWzrTx"), file, true},
        {QStringLiteral(".library.json.pedalmoor-unfinished-QkWzr"), file, true},
        {QStringLiteral(".other.json.pedalmoor-unfinished-QkWzrT"), file, true},
        // Not a regular file, whatever the name.
        {QStringLiteral("library.json.folder"), folder, true},
        {QStringLiteral(".library.json.pedalmoor-unfinished-Folder"), folder, true},
        {QStringLiteral("library.json.linked"), link, true},
        {QStringLiteral(".library.json.pedalmoor-unfinished-Linked"), link, true},
        // Being written by another program.
        {QStringLiteral("library.json.Writer"), writtenElsewhere, true},
        // The app's own: a save of an earlier run stopped by a kill.
        {QStringLiteral("a save killed part way"), killedSave, false},
    };
}

// The rows planted in a folder, and what became of them.
class BesideFiles
{
public:
    // Plants every row in `folder`. `killedSave` runs a save of the library in that folder that
    // a kill stops (killedAtFileSizeLimit) and returns what it said, empty when it was killed.
    BesideFiles(const QString &folder, const std::function<QByteArray()> &killedSave)
        : m_folder(folder)
    {
        const QDir dir(folder);
        for (const BesideFile &row : besideLibrary()) {
            const QString path = dir.filePath(row.name);
            const QByteArray bytes = "the rider's " + row.name.toUtf8() + "\n";
            switch (row.kind) {
            case BesideKind::file:
            case BesideKind::writtenElsewhere:
                if (!put(path, bytes))
                    return;
                if (row.kind == BesideKind::writtenElsewhere && !holdOpen(path))
                    return;
                break;
            case BesideKind::folder:
                if (!dir.mkdir(row.name) || !put(QDir(path).filePath(QStringLiteral("inside.txt")), bytes)) {
                    fail(row.name + QStringLiteral(": not made"));
                    return;
                }
                break;
            case BesideKind::link:
                if (!QFile::link(dir.filePath(QStringLiteral("notes.txt")), path)) {
                    fail(row.name + QStringLiteral(": not linked"));
                    return;
                }
                break;
            case BesideKind::killedSave: {
                const QStringList before = names();
                if (const QByteArray said = killedSave(); !said.isEmpty()) {
                    fail(QStringLiteral("the killed save: ") + QString::fromUtf8(said));
                    return;
                }
                QStringList left = names();
                for (const QString &name : before)
                    left.removeAll(name);
                if (left.size() != 1) {
                    fail(QStringLiteral("the killed save left ") + left.join(u' '));
                    return;
                }
                m_leftover = left.first();
                break;
            }
            }
        }
        m_before = folderContents(folder);
    }
    ~BesideFiles()
    {
        if (m_writer) {
            m_writer->closeWriteChannel();
            m_writer->waitForFinished(waitLimitMs);
        }
    }
    BesideFiles(const BesideFiles &) = delete;
    BesideFiles &operator=(const BesideFiles &) = delete;

    // Why a row could not be planted; empty once all are.
    const QString &failure() const { return m_failure; }
    // The name of the killed save's leftover.
    const QString &leftover() const { return m_leftover; }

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
        for (const BesideFile &row : besideLibrary()) {
            const QString name = row.kind == BesideKind::killedSave ? m_leftover : row.name;
            if (!row.kept) {
                if (now.contains(name))
                    wrong << name + QStringLiteral(" (") + row.name + QStringLiteral(") was kept");
                continue;
            }
            for (auto it = m_before.constBegin(); it != m_before.constEnd(); ++it) {
                if (it.key() != name && !it.key().startsWith(name + u'/'))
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
        m_writer = std::make_unique<QProcess>();
        m_writer->start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$0\" && echo open && read line"), path});
        while (m_writer->state() != QProcess::NotRunning && !m_writer->readAllStandardOutput().contains("open"))
            m_writer->waitForReadyRead(waitLimitMs);
        if (m_writer->state() == QProcess::Running)
            return true;
        fail(path + QStringLiteral(": not held open"));
        return false;
    }

    QString m_folder;
    QString m_failure;
    QString m_leftover;
    QMap<QString, QByteArray> m_before;
    std::unique_ptr<QProcess> m_writer;
};

} // namespace pm::test
