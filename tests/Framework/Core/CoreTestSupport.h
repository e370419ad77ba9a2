#pragma once

#include "Framework/Core/HCCoreClasses.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Graphics/Forward.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <string>
#include <utility>

namespace coretest {

/// Every core test starts from the first-use state with the real framework and main bundles, and
/// leaves it so: whatever a test swaps (bundles, registered classes) is put back at teardown.
class CoreTest : public ::testing::Test {
protected:
    test::LogCapture log;

    void SetUp() override
    {
        registerCoreClasses();
        hccore::resetStateForTesting();
    }
    void TearDown() override
    {
        plat::Bundle::setFrameworkBundle(nullptr);
        plat::Bundle::setMainBundle(nullptr);
        plat::registerGraphicsClasses();
        hccore::resetStateForTesting();
    }

    /// A bundle in a fresh folder with that identifier and files (relative path, contents).
    plat::Ref<plat::Bundle> makeBundle(
        const std::string& identifier, std::initializer_list<std::pair<std::string, std::string>> files = {})
    {
        const test::TempDir& dir = m_dirs.emplace_back();
        dir.write("Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
            "version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
                + identifier + "</string></dict></plist>\n");
        for (const auto& [path, contents] : files)
            dir.write(path, contents);
        return plat::Bundle::bundleWithPath(dir.str());
    }
    /// Makes a bundle the framework bundle, as a host's installation would.
    plat::Ref<plat::Bundle> useFrameworkBundle(std::initializer_list<std::pair<std::string, std::string>> files)
    {
        auto bundle = makeBundle(std::string(plat::Bundle::FrameworkIdentifier), files);
        plat::Bundle::setFrameworkBundle(bundle);
        hccore::resetStateForTesting();
        return bundle;
    }

private:
    std::list<test::TempDir> m_dirs;
};

} // namespace coretest
