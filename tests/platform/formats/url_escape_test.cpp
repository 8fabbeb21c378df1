#include "zemra/platform/formats/url_escape.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(UrlEscapeTest, EscapesOnlyWhatAUrlMayNotHold) {
    struct Case {
        const char *url, *escaped;
    } cases[] = {
        {"http://127.0.0.1:8080/api/login", "http://127.0.0.1:8080/api/login"},
        // reserved characters stay: they give the URL its structure
        {"http://h/p?a=1&b=2;c=3#frag", "http://h/p?a=1&b=2;c=3#frag"},
        {"http://u:pw@h/[x]!$'()*+,=~-._", "http://u:pw@h/[x]!$'()*+,=~-._"},
        {"http://h/a b", "http://h/a%20b"},
        {"http://h/\"<>\\^`{|}", "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"http://h/line\nbreak\ttab", "http://h/line%0Abreak%09tab"},
        // non-ASCII: each UTF-8 byte, upper-case hex
        {"http://h/中文", "http://h/%E4%B8%AD%E6%96%87"},
        {"http://h/é", "http://h/%C3%A9"},
        // existing escapes are kept, so escaping twice changes nothing
        {"http://h/a%20b%2Fc%e4", "http://h/a%20b%2Fc%e4"},
        // a "%" that starts no escape is escaped itself
        {"http://h/100%", "http://h/100%25"},
        {"http://h/%zz%4", "http://h/%25zz%254"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EscapeUrl(c.url), c.escaped) << c.url;
        EXPECT_EQ(EscapeUrl(EscapeUrl(c.url)), c.escaped) << c.url;
    }
}

TEST(UrlEscapeTest, NulAndHighBytesAreEscaped) {
    EXPECT_EQ(EscapeUrl(std::string("a\0b", 3)), "a%00b");
    EXPECT_EQ(EscapeUrl("\x7f\xff"), "%7F%FF");
}

} // namespace
} // namespace zemra
