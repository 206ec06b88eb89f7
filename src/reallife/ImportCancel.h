#pragma once

#include <atomic>
#include <memory>

namespace pm {

// A cancellation flag shared between the task that imports a route and whoever may stop it.
// A default-made token is never cancelled unless cancel() is called on it or a copy.
class ImportCancel {
public:
    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag = std::make_shared<std::atomic<bool>>(false);
};

} // namespace pm
