#pragma once

#include <atomic>
#include <memory>

namespace pm {

// A cancellation flag shared between a job that runs off the interface thread and whoever may stop
// it; the job looks at it between steps. A default-made flag is never cancelled unless cancel() is
// called on it or a copy.
class JobCancel {
public:
    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }
    // The flag itself, for code that looks at a plain atomic; valid while a copy of this lives.
    const std::atomic<bool> *flag() const { return m_flag.get(); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag = std::make_shared<std::atomic<bool>>(false);
};

} // namespace pm
