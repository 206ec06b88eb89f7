#pragma once

// The QML warnings a Qt Quick test fails on, gathered one way for every test that shows QML:
// while its windows live, the warnings of each engine it watches; while a teardown step destroys
// the windows and the engines, also the QML lines of the program's log, since an engine destroyed
// with a creation unfinished says so only there. A warning that comes at teardown, after the
// test's own checks, still fails it: the test function running then, or, after the last one, the
// program, which ends with a failure.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMessageLogContext>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>
#include <QString>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pm::test {

// Whether a line of the program's log is a warning of the QML engine: it names a QML or
// JavaScript file, comes from a QML logging category, or is one of the engine's own complaints.
inline bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    const QByteArray file(context.file ? context.file : "");
    const QByteArray category(context.category ? context.category : "");
    static const QRegularExpression qmlLocation(QStringLiteral(R"((qrc|file):/\S*\.(qml|js):\d+)"));
    return file.endsWith(".qml") || file.endsWith(".js") || category == "qml" || category == "js"
        || category.startsWith("qt.qml") || message.startsWith(QLatin1String("QML "))
        || message.startsWith(QLatin1String("QQml")) || message.contains(QLatin1String("at engine destruction"))
        || qmlLocation.match(message).hasMatch();
}

// The warnings seen and not yet verified, oldest first; a test may also look at them itself.
class QuickWarnings : public QList<QQmlError>
{
public:
    QuickWarnings() = default;
    QuickWarnings(const QuickWarnings &) = delete;
    QuickWarnings &operator=(const QuickWarnings &) = delete;
    ~QuickWarnings()
    {
        for (Watched &w : m_watched)
            QObject::disconnect(w.connection);
    }

    // Collects the warnings `engine` reports from now on.
    void watch(QQmlEngine *engine)
    {
        if (engine)
            m_watched.append({engine, listen(engine)});
    }

    // One text for a failure message.
    QString text() const
    {
        QStringList lines;
        for (const QQmlError &e : *this)
            lines << e.toString();
        return lines.join(QLatin1Char('\n'));
    }

    // Fails the test function running now when a warning is waiting (and forgets it); with no
    // function running, after the last one, ends the program with a failure.
    bool verify(const char *file, int line)
    {
        if (isEmpty())
            return true;
        const QByteArray message = "QML warnings:\n" + text().toUtf8();
        clear();
        if (QTest::currentTestFunction()) {
            QTest::qFail(message.constData(), file, line);
            return false;
        }
        std::fflush(stdout);
        std::fprintf(stderr, "FAIL!  : after the last test function, %s\n   Loc: [%s(%d)]\n", message.constData(), file,
                     line);
        std::fflush(stderr);
        std::_Exit(1);
    }

    // Runs `step`, which destroys windows, items or engines, with the QML lines of the log
    // collected too, deletes what waits to be deleted, and verifies.
    template <typename Step>
    bool teardown(Step &&step, const char *file, int line)
    {
        // The log has the warnings of an engine that prints them: its signal would count each twice.
        for (Watched &w : m_watched)
            if (w.engine && w.engine->outputWarningsToStandardError())
                QObject::disconnect(std::exchange(w.connection, {}));
        {
            const LogCapture capture(*this);
            std::forward<Step>(step)();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (Watched &w : m_watched)
            if (w.engine && !w.connection)
                w.connection = listen(w.engine);
        return verify(file, line);
    }

    // While it lives, the QML lines of the program's log go to `target` as well as on to the
    // handler installed before it (Qt Test's, which prints them). For a test whose engines live
    // and die inside the code it calls: the log is where a warning at their destruction shows.
    class LogCapture
    {
    public:
        explicit LogCapture(QuickWarnings &target)
        {
            const QMutexLocker lock(&s_lock);
            m_outerTarget = std::exchange(s_target, &target);
            m_outerPrevious = s_previous;
            s_previous = qInstallMessageHandler(&LogCapture::onMessage);
        }
        ~LogCapture()
        {
            const QMutexLocker lock(&s_lock);
            qInstallMessageHandler(s_previous);
            s_target = m_outerTarget;
            s_previous = m_outerPrevious;
        }
        LogCapture(const LogCapture &) = delete;
        LogCapture &operator=(const LogCapture &) = delete;

    private:
        static void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
        {
            QtMessageHandler previous = nullptr;
            {
                const QMutexLocker lock(&s_lock);
                previous = s_previous;
                if (s_target && isQmlWarning(type, context, message)) {
                    QQmlError error;
                    error.setMessageType(type);
                    error.setDescription(message);
                    s_target->append(error);
                }
            }
            if (previous)
                previous(type, context, message);
        }

        static inline QMutex s_lock;
        static inline QuickWarnings *s_target = nullptr;
        static inline QtMessageHandler s_previous = nullptr;
        QuickWarnings *m_outerTarget = nullptr;
        QtMessageHandler m_outerPrevious = nullptr;
    };

private:
    QMetaObject::Connection listen(QQmlEngine *engine)
    {
        return QObject::connect(engine, &QQmlEngine::warnings, engine, [this](const QList<QQmlError> &list) { append(list); });
    }

    struct Watched
    {
        QPointer<QQmlEngine> engine;
        QMetaObject::Connection connection;
    };
    QList<Watched> m_watched;
};

} // namespace pm::test
