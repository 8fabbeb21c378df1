/*
 * Checks the process-wide Application settings: their defaults, the values a host sets, and the
 * way ResetForTests brings the defaults back. The default folders depend on environment variables
 * that are read when the state is built, so the folder test changes the variables first and resets
 * afterwards. Further tests follow a folder path through its file URL into WebRequest, and cover
 * the mapping from locale to language, the replaceable OpenURL handler and the exit code.
 */
#include "zemra/platform/engine/application.h"

#include "support/temp_dir.h"
#include "support/web_steps.h"
#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/web_request.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace zemra {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Passing null as the value removes the variable for the duration of the scope.
    ScopedEnv(const char *name, const char *value) : _name(name) {
        // The old value is copied into a string before the variable changes, since the pointer
        // from getenv may stop being valid after setenv or unsetenv.
        if (const char *old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty optional means the variable did not exist, which is different from an empty value,
    // so it is removed again and not set to "".
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // below do.
    const char *_name;
    std::optional<std::string> _old;
};

TEST(ApplicationTest, DefaultsDescribeAHeadlessDesktop) {
    EXPECT_EQ(Application::Version(), "");
    EXPECT_EQ(Application::Platform(), RuntimePlatform::Other);
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Unknown);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(Application::QuitRequested());
}

TEST(ApplicationTest, HostSettingsHoldUntilTheReset) {
    Application::SetVersion("1.2.9");
    Application::SetPlatform(RuntimePlatform::Android);
    Application::SetSystemLanguage(SystemLanguage::Japanese);
    Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    Application::SetPersistentDataPath("/tmp/p");
    EXPECT_EQ(Application::Version(), "1.2.9");
    EXPECT_EQ(Application::Platform(), RuntimePlatform::Android);
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Japanese);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);

    ResetForTests();
    EXPECT_EQ(Application::Version(), "");
    EXPECT_EQ(Application::Platform(), RuntimePlatform::Other);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // The default folder depends on the environment of the machine, so the test can only say that
    // the host's value is gone.
    EXPECT_NE(Application::PersistentDataPath(), "/tmp/p");
}

TEST(ApplicationTest, DefaultFoldersLieUnderTheUserDataDirectory) {
    // A null xdg or home means that the variable is unset; data is the expected user data
    // directory.
    struct Case {
        const char *xdg;
        const char *home;
        std::string data;
    };
    // An absolute XDG_DATA_HOME wins and a relative one is ignored in favour of HOME. In the third
    // row the trailing slash of "/home/u/" must not be doubled, giving "/home/u/.local/share".
    // With neither variable there is no directory at all.
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data"},
        {"relative/ignored", "/home/u", "/home/u/.local/share"},
        {nullptr, "/home/u/", "/home/u/.local/share"},
        {nullptr, nullptr, ""},
    };
    for (const auto &c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        ResetForTests(); // the defaults are taken when the state is (re)built
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Application::UserDataDirectory(), c.data);
        // Without a data directory the folder stays empty; simply appending would give
        // "/zemra/persistent" at the root of the file system.
        EXPECT_EQ(Application::PersistentDataPath(), c.data.empty() ? "" : c.data + "/zemra/persistent");
        EXPECT_EQ(Application::StreamingAssetsPath(), c.data.empty() ? "" : c.data + "/zemra/streaming-assets");
    }
    // The ScopedEnv objects of the last case are already gone here, so this rebuilds the defaults
    // from the real environment. Without it the empty folders of that case would remain in the
    // shared state.
    ResetForTests();
}

TEST(ApplicationTest, FoldersDropTrailingSeparatorsAndGiveFileUrls) {
    Application::SetStreamingAssetsPath("/pkg/my game/");
    Application::SetPersistentDataPath("/data/存档");
    EXPECT_EQ(Application::StreamingAssetsPath(), "/pkg/my game");
    EXPECT_EQ(Application::StreamingAssetsUrl(), "file:///pkg/my game");
    EXPECT_EQ(Application::PersistentDataUrl(), "file:///data/存档");

    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::PersistentDataPath(), "");
    EXPECT_EQ(Application::PersistentDataUrl(), "");
}

TEST(ApplicationTest, TheWebLayerReadsFilesAtTheFolderUrls) {
    test::TempDir dir;
    // The space and the non-ASCII character show that the web layer accepts the unescaped URLs
    // which Application builds.
    std::string folder = (dir / "my game 包").string();
    test::WriteFile(folder + "/addressable/bundleList.json", "[]");
    Application::SetStreamingAssetsPath(folder);
    auto request = WebRequest::Get(Application::StreamingAssetsUrl() + "/addressable/bundleList.json");
    request->Send();
    // Send does not wait for the result, so the error and the text are read only once the request
    // reports that it is done.
    ASSERT_TRUE(test::StepUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Text(), "[]");
}

TEST(ApplicationTest, LanguageFromLocaleMapsLanguageScriptAndRegion) {
    // Both "_" and "-" separate the parts, and suffixes such as ".UTF-8" or "@euro" are ignored. A
    // script outranks the region: "zh-Hant-CN" is Traditional although "zh_CN" is Simplified. A
    // bare "zh" stays the general Chinese value, and a real locale without a mapping, such as
    // "it_IT", gives Unknown.
    const std::pair<const char *, SystemLanguage> cases[] = {
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh-Hant-CN", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"fr_FR@euro", SystemLanguage::French},
        {"de", SystemLanguage::German},
        {"ja_JP", SystemLanguage::Japanese},
        {"ko_KR", SystemLanguage::Korean},
        {"pt_BR", SystemLanguage::Portuguese},
        {"ru_RU", SystemLanguage::Russian},
        {"es_MX", SystemLanguage::Spanish},
        {"vi_VN", SystemLanguage::Vietnamese},
        {"C", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"it_IT", SystemLanguage::Unknown},
    };
    for (const auto &[locale, language] : cases) EXPECT_EQ(Application::LanguageFromLocale(locale), language) << locale;
}

TEST(ApplicationTest, OpenURLLogsByDefaultAndGoesToAReplacedHandler) {
    LogCapture log;
    Application::OpenURL("https://example.invalid/store");
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"OpenURL: https://example.invalid/store"});

    std::vector<std::string> opened;
    // The handler refers to the local vector; passing null further down removes it before the
    // vector goes out of scope.
    Application::SetOpenURLHandler([&](const std::string &url) { opened.push_back(url); });
    Application::OpenURL("market://details");
    EXPECT_EQ(opened, std::vector<std::string>{"market://details"});
    // Still one entry: a handler takes the place of the logging and does not run in addition to
    // it.
    EXPECT_EQ(log.Entries().size(), 1u);

    // Null brings the default logging back, so the next call adds the second entry.
    Application::SetOpenURLHandler(nullptr);
    Application::OpenURL("x");
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST(ApplicationTest, QuitKeepsTheFirstExitCode) {
    Application::Quit(3);
    // A later ordinary quit must not hide the earlier failure code 3.
    Application::Quit(0);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 3);
}

} // namespace
} // namespace zemra
