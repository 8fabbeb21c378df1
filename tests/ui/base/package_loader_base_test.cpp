/*
 * Drives PackageLoaderBase with packages that finish only when a test says so. LoadPackages hands
 * each package to ManualLoader, which keeps the completion callback; Report then calls it with a
 * result, and the base works out when a run is complete and calls the run's own callback with its
 * id and the combined result. Callbacks stay stored after use, so a package can also report twice.
 */
#include "zemra/ui/base/package_loader_base.h"

#include "support/ui_fakes.h"

#include <gtest/gtest.h>

namespace zemra::test {
namespace {

// Reports each package by hand, in the order the test chooses.
class ManualLoader : public PackageLoaderBase {
public:
    void Report(const std::string &name, bool succeed) {
        // Called through a copy, so the function stays alive even if the call loads the same name
        // again and replaces the stored one. A name that was never loaded makes at() throw.
        auto callback = calls.at(name);
        callback(succeed);
    }
    std::map<std::string, std::function<void(bool)>> calls;
    std::string brackets;

protected:
    void Load(const std::string &packageName, std::function<void(bool)> complete) override {
        // There is one slot per name, so runs that overlap here need different package names.
        calls[packageName] = std::move(complete);
    }
    void BeginLoad() override { brackets += "begin "; }
    void EndLoad() override { brackets += "end "; }
};

TEST(PackageLoaderBaseTest, ARunSucceedsOnlyWhenEveryPackageDid) {
    struct Case {
        std::vector<std::pair<std::string, bool>> reports; // in reporting order
        bool succeed;
    } cases[] = {
        {{{"a", true}, {"b", true}}, true},
        {{{"a", false}, {"b", true}}, false},
        {{{"b", true}, {"a", false}}, false},
        {{{"a", false}, {"b", false}}, false},
    };
    for (const auto &c : cases) {
        ManualLoader loader;
        std::vector<std::pair<int32_t, bool>> completed;
        loader.LoadPackages(7, {"a", "b"}, [&](int32_t id, bool ok) { completed.emplace_back(id, ok); });
        for (size_t i = 0; i < c.reports.size(); ++i) {
            // Checked before each report: a run whose first package failed still waits for the
            // second before it completes.
            EXPECT_TRUE(completed.empty());
            loader.Report(c.reports[i].first, c.reports[i].second);
        }
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0], std::make_pair(7, c.succeed));
        EXPECT_FALSE(loader.Loading());
    }
}

TEST(PackageLoaderBaseTest, OverlappingRunsShareOneBracket) {
    ManualLoader loader;
    std::vector<int32_t> completed;
    auto done = [&](int32_t id, bool) { completed.push_back(id); };
    loader.LoadPackages(0, {"a"}, done);
    loader.LoadPackages(1, {"b"}, done);
    EXPECT_EQ(loader.RemainLoadCount(), 2);
    // The second run finishes first, hence the ids 1, 0 below. The bracket stays open because a is
    // still loading.
    loader.Report("b", true);
    EXPECT_TRUE(loader.Loading());
    loader.Report("a", true);
    EXPECT_EQ(completed, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(loader.brackets, "begin end ");
    EXPECT_EQ(loader.RemainLoadCount(), 0);
}

TEST(PackageLoaderBaseTest, ARunWithoutPackagesReportsAtOnce) {
    ManualLoader loader;
    int completed = 0;
    // Adds one only for the right id together with success, so an empty run has to count as
    // succeeded.
    loader.LoadPackages(3, {}, [&](int32_t id, bool ok) { completed += id == 3 && ok; });
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(loader.brackets, "begin end ");
}

TEST(PackageLoaderBaseTest, APackageReportingTwiceCountsOnce) {
    ManualLoader loader;
    int completed = 0;
    loader.LoadPackages(0, {"a", "b"}, [&](int32_t, bool) { ++completed; });
    loader.Report("a", true);
    // The repeated report of a must not stand in for b, which is still missing.
    loader.Report("a", true);
    EXPECT_EQ(completed, 0);
    loader.Report("b", true);
    // This one arrives after the run has ended; it must neither complete the run again nor push
    // the count below zero.
    loader.Report("b", true);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(loader.RemainLoadCount(), 0);
}

} // namespace
} // namespace zemra::test
