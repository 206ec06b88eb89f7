#pragma once

#include "base/JobCancel.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace pm {

// What a background job came to: the value it returned, or the exception it threw instead.
template <typename T>
struct JobOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

// The worker thread of one owner on the interface thread (a pane, a control): jobs queue up and
// run one at a time, off the interface thread; each outcome comes back to the thread that made the
// jobs. The owner keeps this as a member, so its jobs end with it:
// - a job cancelled (by its flag, by cancelAll or by the destructor) delivers nothing, also when
//   it had already ended and its outcome waits in the event queue;
// - the destructor cancels every job, waits for the one running to return and joins the thread,
//   so no job outlives its owner or the objects the program tears down after it;
// - an exception a job lets out becomes its outcome's error; it never reaches the thread.
// A job that runs long looks at its flag between steps.
class BackgroundJobs
{
public:
    enum class Priority : std::uint8_t { inherit, low };

    // `name` names the thread (for debuggers); the thread starts with the first job, at `priority`.
    // `atThreadEnd`, when given, runs on the thread as its last act, when the destructor stops it:
    // whatever the jobs keep for the thread's life is released there.
    explicit BackgroundJobs(const QString &name, Priority priority = Priority::inherit,
                            std::function<void()> atThreadEnd = {});
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs &) = delete;
    BackgroundJobs &operator=(const BackgroundJobs &) = delete;

    // Queues `work` (called with the job's flag, returns a value); when it ends uncancelled,
    // `done` gets its JobOutcome on this object's thread. Returns the job's flag.
    template <typename Work, typename Done>
    JobCancel post(Work work, Done done)
    {
        using T = std::invoke_result_t<Work &, const JobCancel &>;
        JobCancel cancel;
        auto outcome = std::make_shared<JobOutcome<T>>();
        enqueue(
            cancel,
            [work = std::move(work), cancel, outcome] {
                try {
                    outcome->value.emplace(work(cancel));
                } catch (...) {
                    outcome->error = std::current_exception();
                }
            },
            [done = std::move(done), outcome] { done(std::move(*outcome)); });
        return cancel;
    }

    // Cancels every job queued or running.
    void cancelAll();

private:
    class Worker;
    void enqueue(JobCancel cancel, std::function<void()> run, std::function<void()> deliver);

    std::unique_ptr<Worker> m_worker;
};

} // namespace pm
