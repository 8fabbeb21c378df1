// The engine's sprite renderer: a behaviour that shows one sprite on its scene object (headless:
// it only holds the sprite shown). Registered as the behaviour type "SpriteRenderer", so object
// templates can carry one. Main thread only.
#pragma once

#include "zemra/platform/catalog/sprite.h"
#include "zemra/platform/engine/behaviour.h"

#include <memory>

namespace zemra {

class SpriteRenderer : public Behaviour {
public:
    // The sprite shown, or null.
    const std::shared_ptr<zemra::Sprite> &Sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<zemra::Sprite> sprite) { _sprite = std::move(sprite); }

private:
    std::shared_ptr<zemra::Sprite> _sprite;
};

} // namespace zemra
