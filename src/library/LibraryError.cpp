/*
 * Builds the exceptions the library code throws, pairing a code with a finished text for the user:
 * fixed texts come from librarytext, the others are filled in here.
 */
#include "library/LibraryError.h"

#include <QFileInfo>

namespace pm {

// m_utf8 is encoded from m_message, so m_message has to stay declared before it. The bytes are
// kept as a member because what() returns a pointer into them.
LibraryError::LibraryError(Code code, QString message)
    : m_code(code), m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

LibraryError LibraryError::corrupt() { return {Code::corruptFile, librarytext::corruptFile}; }

LibraryError LibraryError::missingTrack() { return {Code::missingTrack, librarytext::missingTrack}; }

LibraryError LibraryError::mismatchedTrack()
{
    return {Code::mismatchedTrack, librarytext::mismatchedTrack};
}

LibraryError LibraryError::readFailed(const QString &path, const QString &reason)
{
    // Both values go into one arg() call, so a “%2” inside a file name is not taken for a
    // placeholder.
    return {Code::readFailed, QStringLiteral("The file “%1” couldn’t be read: %2")
                                  .arg(QFileInfo(path).fileName(), reason)};
}

LibraryError LibraryError::writeFailed(const QString &path, const QString &reason)
{
    return {Code::writeFailed, QStringLiteral("The file “%1” couldn’t be saved: %2")
                                   .arg(QFileInfo(path).fileName(), reason)};
}

LibraryError LibraryError::folderFailed(const QString &path)
{
    return {Code::folderFailed, QStringLiteral("The folder “%1” couldn’t be created.").arg(path)};
}

LibraryError LibraryError::folderFailed(const QString &path, const QString &reason)
{
    return {Code::folderFailed, QStringLiteral("The folder “%1” couldn’t be created: %2").arg(path, reason)};
}

LibraryError LibraryError::decodeFailed(const QString &reason)
{
    return {Code::decodeFailed, reason};
}

LibraryError LibraryError::encodeFailed() { return {Code::encodeFailed, librarytext::encodeFailed}; }

} // namespace pm
