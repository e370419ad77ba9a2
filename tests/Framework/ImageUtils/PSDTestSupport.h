#pragma once

#include "Framework/ImageUtils/HCPSDFile.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace psdtest {

/// A fixture file opened read-only for the life of the object.
class OpenFile {
public:
    explicit OpenFile(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

inline std::string fixture(const std::string& name)
{
    return test::fixturePath("psd/" + name);
}

/// The outcome of a reader operation: its answer, or the code it threw.
struct Outcome {
    bool threw {};
    long code {};
    bool answer {};
    bool operator==(const Outcome&) const = default;
};

inline Outcome answered(bool value)
{
    return { false, 0, value };
}
inline Outcome threw(long code)
{
    return { true, code, false };
}

inline std::string describe(const Outcome& o)
{
    return o.threw ? "threw " + std::to_string(o.code) : (o.answer ? "true" : "false");
}

inline Outcome run(const std::function<bool()>& f)
{
    try {
        return answered(f());
    } catch (CStdException& e) {
        return threw(e.ErrorCode());
    }
}

} // namespace psdtest
