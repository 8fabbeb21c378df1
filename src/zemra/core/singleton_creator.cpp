#include "zemra/core/singleton_creator.h"

#include "zemra/core/zemra_exception.h"

#include <fmt/format.h>

#include <unordered_map>

namespace zemra {
namespace {

// Registrations come from static initialisers of the framework and of loaded code images, so they
// are never reset.
std::unordered_map<std::string, std::function<std::unique_ptr<ISingleton>()>> &Factories() {
    static std::unordered_map<std::string, std::function<std::unique_ptr<ISingleton>()>> factories;
    return factories;
}

} // namespace

bool SingletonCreator::RegisterFactory(const std::string &fullTypeName,
                                       std::function<std::unique_ptr<ISingleton>()> factory) {
    Factories()[fullTypeName] = std::move(factory);
    return true;
}

std::unique_ptr<ISingleton> SingletonCreator::Create(const std::string &fullTypeName) {
    auto found = Factories().find(fullTypeName);
    if (found == Factories().end()) throw ZemraException(fmt::format("未在({0})找到无参构造方法", fullTypeName));
    return found->second();
}

} // namespace zemra
