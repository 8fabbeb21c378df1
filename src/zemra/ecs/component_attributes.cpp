/*
 * Splits a group path into its parts when the attribute is built: "Gameplay/Move" gives "Gameplay"
 * and "Move", and an empty name gives one empty group.
 */
#include "zemra/ecs/component_attributes.h"

namespace zemra {

GroupAttribute::GroupAttribute(std::string name) : Name(std::move(name)) {
    size_t start = 0;
    while (true) {
        // Works on the member Name, as the parameter has been moved from.
        size_t slash = Name.find('/', start);
        Groups.push_back(Name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

} // namespace zemra
