// The engine's shared state: the behaviour lists the passes walk, the objects, the destroy queue
// and the scene roots. Engine internals only (engine.cpp and engine_core.cpp); main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/scene_object.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zemra::detail {

enum ListKind { AllList = 0, FixedList = 1, UpdateList = 2, LateList = 3, FirstFrameList = 4, ListCount = 5 };

struct DestroyRequest {
    SceneObject *object = nullptr;
    Behaviour *behaviour = nullptr;
};

struct EngineState {
    std::vector<Behaviour *> lists[ListCount];
    // Beside each list, whether its entry runs: the passes test these without touching the
    // behaviours, whose memory only the call itself reads (as a plain loop of virtual calls does).
    std::vector<uint8_t> runs[ListCount];
    // While a pass walks its list, behaviours added to it wait here (they are not started anyway),
    // so that the walk can keep the list's storage in registers.
    int passing = -1;
    std::vector<Behaviour *> deferred;
    size_t nulls[ListCount] = {};
    std::vector<SceneObject *> objects;
    size_t objectNulls = 0;
    std::vector<DestroyRequest> destroyQueue;
    std::map<int, std::vector<SceneObject *>> roots;
    int activeScene = 1;
    int nextScene = 2;
    float fixedAccumulator = 0;
    bool inFrame = false;
};

// The one state, registered for reset on first use.
EngineState &TheEngineState();

} // namespace zemra::detail
