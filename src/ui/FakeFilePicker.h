#pragma once

#include "ui/FilePicker.h"

#include <QPointer>
#include <QWindow>

#include <optional>

namespace pm::ui {

// A file dialog for tests: it records each request and waits for `choose` or `cancel`.
class FakeFilePicker : public FilePicker
{
public:
    void open(const FileRequest &request, QWindow *window, QObject *owner, std::function<void(const QUrl &)> done) override
    {
        ++opened;
        last = request;
        over = window;
        m_owner = owner;
        m_done = std::move(done);
    }
    // Whether a dialog is waiting for the rider.
    bool showing() const { return m_done && m_owner; }
    void choose(const QUrl &file) { finish(file); }
    void cancel() { finish({}); }

    int opened = 0;
    FileRequest last;
    QPointer<QWindow> over;

private:
    void finish(const QUrl &file)
    {
        auto done = std::move(m_done);
        m_done = nullptr;
        if (done && m_owner)
            done(file);
    }
    QPointer<QObject> m_owner;
    std::function<void(const QUrl &)> m_done;
};

} // namespace pm::ui
