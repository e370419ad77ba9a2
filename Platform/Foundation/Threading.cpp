#include "Platform/Foundation/Threading.h"

#include "Platform/Foundation/AssertionHandler.h"

#include <atomic>
#include <string>
#include <unistd.h>

namespace plat {

namespace {

    std::atomic<pid_t> s_mainThread { 0 };

    // A thread's id never changes, and asking the kernel costs more than the check it serves.
    pid_t currentThread()
    {
        thread_local const pid_t t_thread = ::gettid();
        return t_thread;
    }

    // The source path from the top of the tree ("Platform/UI/Window.cpp"), not where it was built.
    std::string_view sourcePath(std::string_view file)
    {
        for (std::string_view top : { "/Platform/", "/Framework/" }) {
            if (std::size_t at = file.rfind(top); at != std::string_view::npos)
                return file.substr(at + 1);
        }
        return file;
    }

} // namespace

bool isMainThread()
{
    pid_t marked = s_mainThread.load(std::memory_order_relaxed);
    return currentThread() == (marked ? marked : ::getpid());
}

void setMainThread()
{
    s_mainThread.store(currentThread(), std::memory_order_relaxed);
}

void mainThreadAssertionFailure(std::string_view function, std::string_view file, int line)
{
    assertionFailureInFunction(function, sourcePath(file), line,
        std::string(function) + " must be called on the main thread: the user interface lives there");
}

} // namespace plat
