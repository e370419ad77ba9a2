#pragma once

#include <functional>

namespace plat {

/// Groups layer changes. Transactions nest; settings belong to the innermost one and the completion
/// of each runs when it commits. A change made outside any transaction opens an implicit one that
/// `flush` (or the next commit) closes. Main thread only.
class Transaction {
public:
    Transaction() = delete;

    static constexpr double DefaultAnimationDuration = 0.25;

    static void begin();
    /// Commits the innermost transaction; without one, closes the implicit one if open.
    static void commit();
    /// Commits the implicit transaction, if any.
    static void flush();
    /// Nesting depth of explicit transactions.
    static int depth();

    /// Whether property changes run no implicit actions; NO by default. Set inside a transaction,
    /// the setting lasts until its commit.
    static bool disableActions();
    static void setDisableActions(bool disable);
    /// Duration implicit actions take; 0.25 s by default.
    static double animationDuration();
    static void setAnimationDuration(double seconds);
    /// Runs once the innermost transaction commits.
    static void setCompletionBlock(std::function<void()> completion);

    /// Opens the implicit transaction when none is open; layers call it before a change.
    static void ensureOpen();
};

/// Begins a transaction for the life of the object and commits it after, also when an exception
/// passes.
class ScopedTransaction {
public:
    explicit ScopedTransaction(bool disableActions = false);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;
};

} // namespace plat
