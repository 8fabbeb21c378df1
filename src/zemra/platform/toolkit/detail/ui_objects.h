// The toolkit's ownership of display objects: the live list, the disposed objects waiting to be
// freed at the next frame pump, and the reset that frees everything without callbacks.
#pragma once

#include <memory>

namespace zemra {
class UIObject;
namespace detail {

void AdoptUIObject(std::unique_ptr<UIObject> object, size_t &slot);
// Moves a disposed object to the list freed by FreeDisposedUIObjects.
void BuryUIObject(size_t slot);
void FreeDisposedUIObjects();
size_t LiveUIObjectCount();

} // namespace detail
} // namespace zemra
