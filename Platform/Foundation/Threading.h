#pragma once

#include <string_view>

/// Threads in Halcyon, the one rule:
///
/// - **Main thread only**: the user interface. Everything in Platform/UI (the application, windows,
///   panels, views, responders, menus, cells and controls, screens, layers and transactions, the
///   field editor), the window servers and the event injector of Platform/Display, the run loop
///   (there is one, the main one, which `RunLoop::current()` also answers) with its timers, the
///   release queue and the event queue, the standard user defaults, the default notification centre
///   and key-value observation, the framework's colour catalogue lookups, and the framework's
///   views, controls, windows and panels. They are made, used and released on the main thread;
///   making the application or a window, running the application, sending it or a window an event
///   and installing a window server assert it.
/// - **Made on any thread, used by one at a time**: everything else, unless its class comment says
///   otherwise: values (`Value`, `Data`, dates, media times, geometry), colours, fonts, images and
///   bitmaps, timecode values and formatters, number formatters, archivers and unarchivers, tasks,
///   and the readers and writers of property lists, strings tables, PSD documents and files. An
///   object handed to another thread needs the caller's own synchronisation; none of these locks
///   itself.
/// - **Safe to share**: the registries every thread reads. The class registry is filled at
///   start-up (by the `register...Classes()` functions, on the main thread) and only read after.
///   Selectors, the locale cache, bundles and their string tables, the log, standard paths, the
///   framework's shared cursor cache and its values made once on first use, and objects'
///   identifiers each guard themselves with one lock (or an atomic counter).

namespace plat {

/// True on the main thread: the one the host marked with `setMainThread`, else the process's
/// initial thread (whose thread id is the process id).
bool isMainThread();
/// Marks the calling thread as the main thread, for hosts that run their user interface on
/// another thread than the initial one.
void setMainThread();

/// Reports a call of `function` (in source `file`, at `line`) made off the main thread to the
/// current assertion handler.
void mainThreadAssertionFailure(std::string_view function, std::string_view file, int line);

} // namespace plat

/// Checks that a main-thread-only entry point runs on the main thread.
#define PLAT_ASSERT_MAIN_THREAD()                                                                                      \
    do {                                                                                                               \
        if (!::plat::isMainThread())                                                                                   \
            ::plat::mainThreadAssertionFailure(__func__, __FILE__, __LINE__);                                          \
    } while (0)
