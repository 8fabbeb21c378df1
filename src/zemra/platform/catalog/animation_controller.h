// Animation controllers (".controller", JSON {"defaultState": "Idle", "states": [{"name": "Idle",
// "clip": "<key of an animation clip>"}], "transitions": [{"from": "Idle", "to": "Run",
// "trigger": "run"}]}): a state graph whose names are checked at load (a transition to an unknown
// state or a missing default state is a decode error). Clips are references, loaded by the user.
#pragma once

#include "zemra/platform/catalog/asset.h"

#include <vector>

namespace zemra {

struct AnimatorState {
    std::string name;
    AssetReference clip;
};

struct AnimatorTransition {
    std::string from, to, trigger;
};

class AnimationController : public Asset {
public:
    AnimationController(std::string defaultState, std::vector<AnimatorState> states,
                        std::vector<AnimatorTransition> transitions)
        : _default(std::move(defaultState)), _states(std::move(states)), _transitions(std::move(transitions)) {}
    const std::string &DefaultState() const { return _default; }
    const std::vector<AnimatorState> &States() const { return _states; }
    const std::vector<AnimatorTransition> &Transitions() const { return _transitions; }
    // The state a trigger leads to from `state`, or empty when no transition matches.
    std::string Next(const std::string &state, const std::string &trigger) const;

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    std::string _default;
    std::vector<AnimatorState> _states;
    std::vector<AnimatorTransition> _transitions;
};

} // namespace zemra
