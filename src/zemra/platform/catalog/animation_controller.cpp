/*
 * Decodes a state graph and answers which state a trigger leads to. Decode collects the state
 * names first, then checks the default state and the transitions against them, so a transition may
 * name a state listed anywhere in the array. Next keeps no current state; the caller passes it in
 * and stores the result.
 */
#include "zemra/platform/catalog/animation_controller.h"

#include "zemra/platform/catalog/detail/json_decode.h"

#include <unordered_set>

namespace zemra {

std::string AnimationController::Next(const std::string &state, const std::string &trigger) const {
    // The first match in file order wins, so a "*" transition listed before one from "Idle" with
    // the same trigger hides it.
    for (const auto &t : _transitions)
        if ((t.from == state || t.from == "*") && t.trigger == trigger) return t.to;
    return {};
}

std::shared_ptr<Asset> AnimationController::Decode(const AssetDecodeContext &ctx, std::string *error) {
    return detail::DecodeJson(
        ctx, "AnimationController", error, [&](const nlohmann::json &doc) -> std::shared_ptr<Asset> {
            std::vector<AnimatorState> states;
            std::unordered_set<std::string> names;
            for (const auto &s : doc.at("states")) {
                // A state without a clip is accepted and gets a reference with an empty key.
                AnimatorState state{s.at("name").get<std::string>(), {s.value("clip", std::string()), "AnimationClip"}};
                if (!names.insert(state.name).second) detail::ThrowDecode("state " + state.name + " appears twice");
                states.push_back(std::move(state));
            }
            std::string def = doc.value("defaultState", states.empty() ? std::string() : states.front().name);
            // Also rejects a controller without states, since no name can then be found.
            if (!names.count(def)) detail::ThrowDecode("default state " + def + " is not a state");
            std::vector<AnimatorTransition> transitions;
            for (const auto &t : doc.value("transitions", nlohmann::json::array())) {
                AnimatorTransition tr{t.at("from").get<std::string>(), t.at("to").get<std::string>(),
                                      t.value("trigger", std::string())};
                // "*" is a wildcard for the source only; as a target it must be the name of a
                // declared state.
                if ((tr.from != "*" && !names.count(tr.from)) || !names.count(tr.to))
                    detail::ThrowDecode("transition " + tr.from + " -> " + tr.to + " names an unknown state");
                transitions.push_back(std::move(tr));
            }
            return std::make_shared<AnimationController>(def, std::move(states), std::move(transitions));
        });
}

} // namespace zemra
