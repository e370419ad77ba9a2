#include "Platform/UI/Nib.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Records every awakeFromNib, in order, with what its outlets held at the time.
std::vector<std::string>& awakenings()
{
    static std::vector<std::string> s_awakenings;
    return s_awakenings;
}

class Part : public Object {
    PLAT_OBJECT(Part, Object)
public:
    static Ref<Part> create(std::string name = "part") { return makeObject<Part>(std::move(name)); }
    // Connecting by name needs this property on the class, so SetUp calls it before a builder
    // runs. It is called again for each test, and initializeOnce keeps the property from being
    // added twice.
    static void declareOutlets()
    {
        staticClass().initializeOnce([] { staticClass().addProperty("partner", &Part::partner, &Part::setPartner); });
    }

    // Answers null both when no partner was set and when the partner has since been freed; the
    // lifetime test relies on the second case.
    Ref<Part> partner() const { return m_partner.lock(); }
    void setPartner(Ref<Part> partner)
    {
        m_partner = partner;
        ++partnerSets;
    }
    // Logs "first->second" when the partner is set and a bare "first" when it is not, so an object
    // awakened before its connections were made would show up as a missing arrow.
    void awakeFromNib() override
    {
        Ref<Part> p = partner();
        awakenings().push_back(m_name + (p ? "->" + p->m_name : ""));
    }
    int partnerSets {};

protected:
    explicit Part(std::string name)
        : m_name(std::move(name))
    {
    }

private:
    std::string m_name;
    // Weak because the parts point at each other: strong references would form a cycle that is
    // never freed, and the owner would keep the top-level part alive past the end of the event.
    Weak<Part> m_partner;
};
PLAT_DEFINE_CLASS(Part)

class NibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Part::declareOutlets();
        awakenings().clear();
        // Each plist is written before its bundle is opened below, and the two identifiers differ
        // so that the bundles can be told apart.
        m_host.write(
            "Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>test.host</string></dict></plist>");
        m_other.write(
            "Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>test.other</string></dict></plist>");
        host = Bundle::bundleWithPath(m_host.str());
        other = Bundle::bundleWithPath(m_other.str());
        // A null bundle in the calls below means this one.
        Bundle::setMainBundle(host);
    }
    void TearDown() override
    {
        Nib::unregisterAllBuilders();
        Bundle::setMainBundle(nullptr);
        // Loads made outside a ReleaseQueue::Scope can leave objects waiting here, which would
        // upset the pendingCount check of a later test.
        ReleaseQueue::drainUnscoped();
    }

    test::TempDir m_host;
    test::TempDir m_other;
    Ref<Bundle> host;
    Ref<Bundle> other;
    test::LogCapture m_log;
};

// A nib of two parts that point at each other, the second inside the first, the owner pointing at
// the first.
void twoParts(NibLoading& nib)
{
    auto first = nib.addTopLevelObject(Part::create("first"));
    // Added as a plain object, so it is connected and awakened like the first but is not in the
    // list given to the caller.
    auto second = nib.addObject(Part::create("second"));
    nib.connect(first, "partner", second);
    nib.connect(second, "partner", first);
    nib.connect(nib.owner(), "partner", first);
}

TEST_F(NibTest, ABuilderMakesConnectsAwakensAndAnswersTheTopLevel)
{
    Nib::registerBuilder(nullptr, "Pair", twoParts);
    auto owner = Part::create("owner");
    std::vector<Ref<Object>> top;
    Error error;
    ASSERT_TRUE(Nib::loadNibNamed("Pair", nullptr, owner, &top, &error)) << error.localizedDescription();

    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0], owner->partner());
    EXPECT_EQ(owner->partnerSets, 1) << "outlets go through the declared setter";
    // Objects awaken in the order they were added, and the arrows show that both ends were
    // connected by then.
    const std::vector<std::string> expected { "first->second", "second->first", "owner->first" };
    EXPECT_EQ(awakenings(), expected) << "every object, then the owner, once everything is connected";
}

TEST_F(NibTest, TopLevelObjectsLiveUntilTheEndOfTheEvent)
{
    Nib::registerBuilder(nullptr, "Pair", twoParts);
    auto owner = Part::create("owner");
    {
        // With no list passed, the scope's queue alone keeps the first part alive; closing the
        // scope releases it and the owner's weak outlet turns null.
        ReleaseQueue::Scope event;
        ASSERT_TRUE(Nib::loadNibNamed("Pair", nullptr, owner, nullptr));
        EXPECT_TRUE(owner->partner()) << "nobody kept the top-level object, yet it lives on for now";
    }
    EXPECT_FALSE(owner->partner());
}

TEST_F(NibTest, NibsBelongToTheirBundle)
{
    Nib::registerBuilder(other, "Pair", twoParts);
    EXPECT_FALSE(Nib::nibNamed("Pair")) << "registered for another bundle";
    EXPECT_TRUE(Nib::nibNamed("Pair", other));

    Nib::registerBuilder(nullptr, "Main", twoParts);
    EXPECT_TRUE(Nib::nibNamed("Main", host)) << "the main bundle, named";
    EXPECT_FALSE(Nib::nibNamed("Main", other));

    Nib::unregisterBuilder(other, "Pair");
    EXPECT_FALSE(Nib::nibNamed("Pair", other));
}

TEST_F(NibTest, ALaterRegistrationReplacesTheEarlierOne)
{
    Nib::registerBuilder(nullptr, "Menu", [](NibLoading& nib) { nib.addTopLevelObject(Part::create("old")); });
    Nib::registerBuilder(nullptr, "Menu", [](NibLoading& nib) { nib.addTopLevelObject(Part::create("new")); });
    ASSERT_TRUE(Nib::loadNibNamed("Menu", nullptr, nullptr, nullptr));
    // Exactly one entry shows that the earlier builder did not run as well.
    EXPECT_EQ(awakenings(), std::vector<std::string> { "new" });
}

TEST_F(NibTest, UnknownNamesFailAndNeverReadAFile)
{
    // A file of the name exists in the bundle; only registered builders count.
    const std::string path = m_host.write("Resources/Window.nib", "not a nib");
    static constexpr const char* names[] = { "Window", "Window.nib", "Resources/Window.nib", "../Window", "" };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Error error;
        // Starts with one part so that a failed load that cleared or extended the list would be
        // noticed.
        std::vector<Ref<Object>> top { Part::create() };
        EXPECT_FALSE(Nib::loadNibNamed(name, nullptr, nullptr, &top, &error));
        EXPECT_EQ(error.domain(), ErrorDomain::Nib);
        EXPECT_EQ(error.code(), NibError::NotFound);
        EXPECT_EQ(top.size(), 1u) << "the caller's list is left alone";
    }
    EXPECT_FALSE(Nib::loadNibNamed(path, nullptr, nullptr, nullptr)) << "nor a full path";
}

TEST_F(NibTest, AFailedBuildAwakensAndAnswersNothing)
{
    struct Row {
        const char* name;
        Nib::Builder builder;
        const char* reason;
    };
    const Row rows[] = {
        { "failed by the builder",
            [](NibLoading& nib) {
                // Added before the failure, to show that an object already in the nib is neither
                // awakened nor answered.
                nib.addTopLevelObject(Part::create());
                // The first reason is the one reported; the second must not appear in the
                // description.
                nib.fail("no window");
                nib.fail("second reason");
            },
            "no window" },
        { "an outlet the class lacks",
            [](NibLoading& nib) {
                auto part = nib.addTopLevelObject(Part::create());
                // Part declares only "partner", so connecting "window" raises the exception whose
                // name the error then carries.
                nib.connect(part, "window", part);
            },
            "UndefinedKeyException" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        awakenings().clear();
        Nib::registerBuilder(nullptr, "Broken", row.builder);
        std::vector<Ref<Object>> top;
        Error error;
        EXPECT_FALSE(Nib::loadNibNamed("Broken", nullptr, Part::create("owner"), &top, &error));
        EXPECT_EQ(error.code(), NibError::BuildFailed);
        EXPECT_NE(error.localizedDescription().find(row.reason), std::string::npos) << error.localizedDescription();
        EXPECT_EQ(error.localizedDescription().find("second reason"), std::string::npos);
        EXPECT_TRUE(top.empty());
        EXPECT_TRUE(awakenings().empty());
    }
    EXPECT_EQ(ReleaseQueue::pendingCount(), 0u) << "nothing of a failed nib is kept";
}

} // namespace
