// A behaviour that writes each callback it receives into a shared journal ("Name.Callback"), and
// can be told to throw from one of them. Shared by the engine tests.
#pragma once

#include "zemra/platform/engine/behaviour.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace zemra::test {

inline std::vector<std::string> &Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Recorder : public Behaviour {
public:
    explicit Recorder(std::string tag = "R") : tag(std::move(tag)) {}
    Recorder(const Recorder &) = default;

    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnFirstFrame() override { Note("OnFirstFrame"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    std::string tag;
    std::string throwIn; // callback name that throws
    bool quietFixed = false;

private:
    void Note(const std::string &callback) {
        if (callback == "FixedUpdate" && quietFixed) return;
        Journal().push_back(tag + "." + callback);
        if (callback == throwIn) throw std::runtime_error(tag + " failed in " + callback);
    }
};

} // namespace zemra::test
