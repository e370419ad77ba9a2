#pragma once

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class KeyValueChangeKind : std::uint8_t { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

/// What an observer asks to hear. Combine with `|`.
enum class KeyValueObservingOptions : std::uint8_t { None = 0, New = 1, Old = 2, Initial = 4, Prior = 8 };
constexpr KeyValueObservingOptions operator|(KeyValueObservingOptions a, KeyValueObservingOptions b)
{
    return static_cast<KeyValueObservingOptions>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool operator&(KeyValueObservingOptions a, KeyValueObservingOptions b)
{
    return (static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b)) != 0;
}

/// One notice to an observer. `oldValue` and `newValue` are filled only when asked for; for the
/// indexed kinds they hold arrays of the elements at `indexes`.
struct KeyValueChange {
    KeyValueChangeKind kind { KeyValueChangeKind::Setting };
    Value newValue;
    Value oldValue;
    std::vector<std::size_t> indexes;
    /// True for the notice sent before the change (only with the Prior option).
    bool isPrior {};
};

using KeyValueObserverCallback = std::function<void(const std::string& keyPath, const KeyValueChange& change)>;

namespace detail {
    struct KeyValueObservation;
}

/// Keeps a callback observation alive; destroying or resetting it stops the notices.
class KeyValueObservationToken {
public:
    KeyValueObservationToken() = default;
    explicit KeyValueObservationToken(std::shared_ptr<detail::KeyValueObservation> observation);
    KeyValueObservationToken(KeyValueObservationToken&&) noexcept = default;
    KeyValueObservationToken& operator=(KeyValueObservationToken&& other) noexcept;
    ~KeyValueObservationToken();
    void reset();
    explicit operator bool() const { return static_cast<bool>(m_observation); }

private:
    std::shared_ptr<detail::KeyValueObservation> m_observation;
};

} // namespace plat
