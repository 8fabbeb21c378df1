// UIInput: taps and clicks as a player (or a test) makes them. A tap at a screen point reaches the
// topmost shown, touchable object under it (sorting order, then child order; a component's empty
// area only when it is opaque) and bubbles from there. ClickPath clicks the object at a path from
// the root ("Main/DownloadDialog/btn") and refuses, with ZemraException naming the path, one that
// is missing or not shown. Main thread only.
#pragma once

#include <string>

namespace zemra {

class UIObject;

class UIInput {
public:
    // (x, y) in screen pixels from the top-left corner. Returns the object that took the tap, or
    // null when none did (it may be disposed by the time this returns: compare only).
    static const UIObject *TapAt(float x, float y);
    // The topmost object under a point in the root's units, or null.
    static UIObject *HitTest(float x, float y);
    // The object at a path from the root, or null.
    static UIObject *Find(const std::string &path);
    // Finds the object and clicks it.
    static void ClickPath(const std::string &path);
};

} // namespace zemra
