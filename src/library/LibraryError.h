#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace pm {

// A failure of the library, the sample logs or the activity files. `message()` is the text the
// ride session shows the user after its own prefix.
class LibraryError : public std::exception
{
public:
    enum class Code {
        corruptFile,     // content that fails a rule
        readFailed,      // a file could not be read
        decodeFailed,    // library.json is not a valid library
        folderFailed,    // the data folder could not be made
        encodeFailed,    // a value cannot be written (a number that is not finite)
        writeFailed,     // a file could not be written
        missingTrack,    // a Real Life export without its saved route
        mismatchedTrack, // a Real Life export whose distances do not fit the route
    };

    LibraryError(Code code, QString message);

    Code code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    static LibraryError corrupt();
    static LibraryError missingTrack();
    static LibraryError mismatchedTrack();
    static LibraryError readFailed(const QString &path, const QString &reason);
    static LibraryError writeFailed(const QString &path, const QString &reason);
    static LibraryError folderFailed(const QString &path);
    static LibraryError folderFailed(const QString &path, const QString &reason);
    static LibraryError decodeFailed(const QString &reason);
    static LibraryError encodeFailed();

private:
    Code m_code;
    QString m_message;
    QByteArray m_utf8;
};

// The fixed texts of the library and the activity files.
namespace librarytext {
inline const QString corruptFile =
    QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.");
inline const QString missingTrack = QStringLiteral(
    "Reimport the original GPX in the same direction, or choose Virtual cycling without a map.");
inline const QString mismatchedTrack = QStringLiteral(
    "The recorded distances don’t match this route. Choose Virtual cycling to export without a map.");
inline const QString encodeFailed =
    QStringLiteral("The library holds a number that can’t be saved.");
} // namespace librarytext

} // namespace pm
