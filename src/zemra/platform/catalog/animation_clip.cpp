/*
 * Decodes key-frame curves from JSON and samples them. Decode rejects keys that go back in time,
 * and Evaluate relies on that order when it scans for the first key at or after the requested
 * time. Curves built by hand must keep the same order.
 */
#include "zemra/platform/catalog/animation_clip.h"

#include "zemra/platform/catalog/detail/json_decode.h"

namespace zemra {

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].first) {
            // The time lies after key i-1 and no later than key i. Keys (0, 0) and (2, 10) at time
            // 0.5 give 0 + 10 * 0.5 / 2 = 2.5.
            auto [t0, v0] = keys[i - 1];
            auto [t1, v1] = keys[i];
            return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
        }
    }
    return keys.back().second;
}

std::shared_ptr<Asset> AnimationClip::Decode(const AssetDecodeContext &ctx, std::string *error) {
    return detail::DecodeJson(ctx, "AnimationClip", error, [&](const nlohmann::json &doc) -> std::shared_ptr<Asset> {
        float frameRate = doc.value("frameRate", 30.0f);
        if (!(frameRate > 0)) detail::ThrowDecode("frameRate must be positive");
        std::vector<AnimationCurve> curves;
        // Latest key time over all curves: curves ending at 1.5 and 2 give a default length of 2.
        // Starting at 0 keeps that default from going negative.
        float last = 0;
        for (const auto &c : doc.at("curves")) {
            AnimationCurve curve{c.value("path", std::string()), c.at("property").get<std::string>(), {}};
            for (const auto &k : c.at("keys")) {
                auto pair = k.get<std::vector<float>>();
                if (pair.size() != 2) detail::ThrowDecode("a key is [time, value]");
                // Equal times pass and make a step: with keys (0, 0), (1, 5), (1, 9), time 1 gives
                // 5 and later times start from 9.
                if (!curve.keys.empty() && pair[0] < curve.keys.back().first)
                    detail::ThrowDecode("keys of " + curve.property + " are not in time order");
                curve.keys.emplace_back(pair[0], pair[1]);
                last = std::max(last, pair[0]);
            }
            curves.push_back(std::move(curve));
        }
        float length = doc.value("length", last);
        if (length < 0) detail::ThrowDecode("negative length");
        return std::make_shared<AnimationClip>(frameRate, length, std::move(curves));
    });
}

} // namespace zemra
