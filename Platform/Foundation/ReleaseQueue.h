#pragma once

#include "Platform/Foundation/Forward.h"

#include <cstddef>

namespace plat {

/// Keeps objects alive until the end of the current event, so what a call hands out without an
/// owner (the top-level objects of a nib, a module's old nib objects) stays valid for the rest of
/// the event although nobody keeps it. Scopes stack: the application opens one around each event
/// it handles and the run loop one around each turn, so a nested loop lets go of what its own
/// turns queued while what the outer event queued waits for that event to end. Objects queued
/// outside every scope wait for the end of the next outermost scope. Main thread only.
class ReleaseQueue {
public:
    /// Holds the object until the innermost open scope ends; null does nothing.
    static void releaseLater(Ref<Object> object);
    /// Objects waiting, in every scope and outside them.
    static std::size_t pendingCount();
    /// Open scopes.
    static std::size_t depth();
    /// Releases what was queued outside every scope, and nothing of an open scope.
    static void drainUnscoped();

    /// One level of the queue, open for the life of the object.
    class Scope {
    public:
        Scope();
        /// Releases what the scope holds; the outermost scope also releases what was queued outside
        /// every scope.
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        /// Releases what the scope holds so far and keeps it open.
        void drain();

    private:
        std::size_t m_level {};
    };
};

} // namespace plat
