// A Logger sink that keeps every line as "level:message" ("log:", "warn:", "error:",
// "assert:" for failed assertions only), so a test can compare what was logged with EXPECT_EQ.
#pragma once

#include "zemra/core/logger.h"

#include <string>
#include <vector>

namespace zemra::test {

class RecordingLogger : public ILogger {
public:
    void Log(const std::string &message) override { lines.push_back("log:" + message); }
    void Warn(const std::string &message) override { lines.push_back("warn:" + message); }
    void Error(const std::string &message) override { lines.push_back("error:" + message); }
    void Assert(bool condition, const std::string &message) override {
        if (!condition) lines.push_back("assert:" + message);
    }
    // The lines that contain `part`.
    std::vector<std::string> Matching(const std::string &part) const {
        std::vector<std::string> found;
        for (const auto &line : lines)
            if (line.find(part) != std::string::npos) found.push_back(line);
        return found;
    }
    std::vector<std::string> lines;
};

} // namespace zemra::test
