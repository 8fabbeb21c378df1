// A finite-state machine over an enumeration, one behaviour per state, ticked by its owner with
// Update (and FixedUpdate). A behaviour asks for a transition by returning the next state from
// Tick(); ChangeState() forces one and wins over the tick. Transitions happen only inside Update;
// a request made from OnLeave/OnEnter waits for the next Update. A state without a behaviour throws
// ZemraException when needed, before anything changes. Main thread only.
#pragma once

#include "zemra/core/zemra_exception.h"

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace zemra {

template <typename T> class OptionalEnum {
public:
    constexpr OptionalEnum() = default;
    constexpr OptionalEnum(T value) : _value(value), _hasValue(true) {}

    static constexpr OptionalEnum None() { return OptionalEnum(); }
    static constexpr OptionalEnum Create(T value) { return OptionalEnum(value); }

    constexpr T Value() const { return _value; }
    constexpr bool HasValue() const { return _hasValue; }

private:
    T _value{};
    bool _hasValue = false;
};

template <typename T> class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;

    // The state to switch to, or None to stay.
    virtual OptionalEnum<T> Tick() { return OptionalEnum<T>::None(); }
    virtual bool IsNeedFixedUpdate() { return false; }
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void OnDispose() {}
    virtual void OnFixedUpdate() {}
};

template <typename T> class StateMachine {
    static_assert(std::is_enum_v<T>, "a state machine runs over an enumeration");

public:
    // The default state is entered on the first Update, not here.
    explicit StateMachine(T defaultState) : _currentState(defaultState) {}

    // Replaces any behaviour registered for the state before.
    void RegisterStateBehaviour(T stateType, std::shared_ptr<StateBehaviour<T>> stateBehaviour) {
        _stateDictionary[stateType] = std::move(stateBehaviour);
    }

    T CurrentState() const { return _currentState; }

    // Takes effect on the next Update, which then skips the tick; a later call replaces the target.
    void ChangeState(T stateType) {
        _nextState = OptionalEnum<T>(stateType);
        _changed = true;
    }

    void Update() {
        if (_isFirstFrame) {
            Behaviour(_currentState).OnEnter();
            _isFirstFrame = false;
        }
        if (!_changed) {
            auto next = Behaviour(_currentState).Tick();
            // A ChangeState made during the tick wins over what the tick returned.
            if (!_changed) {
                if (!next.HasValue()) return;
                _nextState = next;
            }
        }
        auto target = _nextState.Value();
        Behaviour(target); // a missing target throws before the current state is left
        auto leaving = BehaviourPtr(_currentState);
        _changed = false;
        leaving->OnLeave();
        // Looked up after OnLeave, which may have registered the target's behaviour anew.
        auto entering = BehaviourPtr(target);
        _currentState = target;
        entering->OnEnter();
    }

    void FixedUpdate() {
        auto &behaviour = Behaviour(_currentState);
        if (behaviour.IsNeedFixedUpdate()) behaviour.OnFixedUpdate();
    }

    // Only the current state's behaviour is disposed.
    void Dispose() { Behaviour(_currentState).OnDispose(); }

private:
    StateBehaviour<T> &Behaviour(T state) const { return *BehaviourPtr(state); }
    // Shared, so a behaviour replaced while its own callback runs lives until the callback returns.
    std::shared_ptr<StateBehaviour<T>> BehaviourPtr(T state) const {
        auto it = _stateDictionary.find(state);
        if (it == _stateDictionary.end() || !it->second)
            throw ZemraException("StateMachine: no behaviour registered for state " +
                                 std::to_string(static_cast<long long>(state)));
        return it->second;
    }

    std::unordered_map<T, std::shared_ptr<StateBehaviour<T>>> _stateDictionary;
    T _currentState;
    bool _isFirstFrame = true;
    OptionalEnum<T> _nextState;
    bool _changed = false;
};

} // namespace zemra
