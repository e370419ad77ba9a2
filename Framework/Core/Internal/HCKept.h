#pragma once

#include "Framework/Core/Internal/HCCoreState.h"

#include <mutex>
#include <utility>

namespace hccore {

/// A value made on first use under a lock and then kept; `reset` (tests only) forgets it. Kept
/// values live in function-local statics, which register their reset when first made.
template <class T> class Kept {
public:
    Kept()
    {
        addStateReset([this] { reset(); });
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    template <class Make> T get(Make&& make)
    {
        std::lock_guard lock(m_mutex);
        if (!m_made) {
            m_value = make();
            m_made = true;
        }
        return m_value;
    }
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_value = T {};
        m_made = false;
    }

private:
    std::mutex m_mutex;
    T m_value {};
    bool m_made {};
};

} // namespace hccore
