// Leaf tasks for the container tests: each attempt reports the next outcome of its script (the last
// one repeats), not inside Start but when the test delivers, as HttpManager's timer would; and
// the fixture the container tests share.
#pragma once

#include "zemra/core/logger.h"
#include "zemra/net/net_task_container.h"

#include "support/recording_logger.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra::test {

struct Outcome {
    bool error = false; // OnChildError instead of OnChildComplete
    bool succeed = true;
    NetErrorType type = NetErrorType::None;

    static Outcome Ok() { return {}; }
    static Outcome ServerCode() { return {false, false, NetErrorType::None}; }
    static Outcome Transport() { return {true, false, NetErrorType::Retry}; }
    static Outcome Error(NetErrorType type) { return {true, false, type}; }
    static Outcome Complete(bool succeed, NetErrorType type) { return {false, succeed, type}; }
};

// Reports waiting to be delivered, in the order the tasks were started.
struct Deliveries {
    std::deque<std::function<void()>> queue;
    std::vector<std::string> started; // task names, one per attempt
    // Delivers one report; false when none waits.
    bool One() {
        if (queue.empty()) return false;
        auto report = std::move(queue.front());
        queue.pop_front();
        report();
        return true;
    }
    void All() {
        while (One()) {
        }
    }
};

class ScriptedTask : public INetTask, public std::enable_shared_from_this<ScriptedTask> {
public:
    ScriptedTask(std::string name, std::vector<Outcome> script, Deliveries &deliveries)
        : _name(std::move(name)), _script(std::move(script)), _deliveries(deliveries) {}

    std::shared_ptr<NetTaskContainer> Container() const override { return _container.lock(); }
    std::string Name() const override { return _name; }
    void Start(const std::shared_ptr<NetTaskContainer> &container) override {
        _container = container;
        Outcome outcome = _script[std::min<size_t>(attempts, _script.size() - 1)];
        ++attempts;
        _deliveries.started.push_back(_name);
        _deliveries.queue.push_back([self = shared_from_this(), outcome] {
            auto container = self->Container();
            if (!container) return;
            if (outcome.error)
                container->OnChildError(self, outcome.type);
            else
                container->OnChildComplete(outcome.succeed, self, outcome.type);
        });
    }

    int attempts = 0;

private:
    std::string _name;
    std::vector<Outcome> _script;
    Deliveries &_deliveries;
    std::weak_ptr<NetTaskContainer> _container;
};

// The base of the container tests: scripted tasks, containers that record "<Name>:true|false"
// when they finish, and a recording logger.
class FlowTest : public testing::Test {
protected:
    void SetUp() override { Logger::SetLogger(logger); }
    void TearDown() override { Logger::SetLogger(nullptr); }

    std::shared_ptr<ScriptedTask> Task(std::string name, std::vector<Outcome> script = {Outcome::Ok()}) {
        return std::make_shared<ScriptedTask>(std::move(name), std::move(script), deliveries);
    }
    template <typename C> std::shared_ptr<C> Make(NetTaskContainer::TaskList tasks) {
        auto container = std::make_shared<C>(std::move(tasks));
        container->Complete = [this, raw = container.get()](bool succeed) {
            results.push_back(raw->Name() + (succeed ? ":true" : ":false"));
        };
        return container;
    }

    Deliveries deliveries;
    std::vector<std::string> results;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

} // namespace zemra::test
