#pragma once

// Counts the QObjects alive in this process, through the hooks Qt Core keeps for debugging tools
// (qtHookData: a QObject reports itself when it is made and when it goes). One instance at a
// time; it chains to a hook set before it. Objects of every thread count.
#include <QByteArray>
#include <QMap>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <cstdint>

// Exported by Qt Core (qhooks_p.h); its layout is versioned and has been the same since Qt 5.
extern quintptr qtHookData[];

namespace pm::bench {

class LiveObjects
{
public:
    LiveObjects()
    {
        s_self = this;
        m_previousAdd = reinterpret_cast<Hook>(qtHookData[addIndex]);
        m_previousRemove = reinterpret_cast<Hook>(qtHookData[removeIndex]);
        qtHookData[addIndex] = reinterpret_cast<quintptr>(&added);
        qtHookData[removeIndex] = reinterpret_cast<quintptr>(&removed);
    }
    ~LiveObjects()
    {
        qtHookData[addIndex] = reinterpret_cast<quintptr>(m_previousAdd);
        qtHookData[removeIndex] = reinterpret_cast<quintptr>(m_previousRemove);
        s_self = nullptr;
    }
    LiveObjects(const LiveObjects &) = delete;
    LiveObjects &operator=(const LiveObjects &) = delete;

    qsizetype count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_objects.size();
    }

    // The live objects by class name. Only for objects whose construction has ended (their
    // class is known once it has): call it from the thread that makes them, between events.
    QMap<QByteArray, int> byClass() const
    {
        QMutexLocker lock(&m_mutex);
        QMap<QByteArray, int> out;
        for (QObject *o : m_objects)
            ++out[QByteArray(o->metaObject()->className())];
        return out;
    }

private:
    using Hook = void (*)(QObject *);
    static constexpr int addIndex = 3;    // QHooks::AddQObject
    static constexpr int removeIndex = 4; // QHooks::RemoveQObject

    static void added(QObject *o)
    {
        if (LiveObjects *self = s_self) {
            {
                QMutexLocker lock(&self->m_mutex);
                self->m_objects.insert(o);
            }
            if (self->m_previousAdd)
                self->m_previousAdd(o);
        }
    }
    static void removed(QObject *o)
    {
        if (LiveObjects *self = s_self) {
            {
                QMutexLocker lock(&self->m_mutex);
                self->m_objects.remove(o);
            }
            if (self->m_previousRemove)
                self->m_previousRemove(o);
        }
    }

    static inline LiveObjects *s_self = nullptr;
    mutable QMutex m_mutex;
    QSet<QObject *> m_objects;
    Hook m_previousAdd = nullptr;
    Hook m_previousRemove = nullptr;
};

} // namespace pm::bench
