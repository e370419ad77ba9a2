#pragma once

namespace plat {

/// Registers the foundation classes that archives and hosts make by name. Idempotent; hosts and
/// tests call it (or the framework's start-up does) before reading archives.
void registerFoundationClasses();

} // namespace plat
