// Sequence adapters for code that walks loosely typed sequences: Convert turns each element into a
// T through a converter, lazily and in order (nothing is converted until the result is walked).
// The result refers to `source`, which must outlive it.
#pragma once

#include <ranges>
#include <utility>

namespace zemra::LinqExtensions {

template <typename T, std::ranges::viewable_range Source, typename Converter>
auto Convert(Source &&source, Converter converter) {
    return std::views::transform(
        std::forward<Source>(source),
        [converter = std::move(converter)](const auto &element) -> T { return converter(element); });
}

} // namespace zemra::LinqExtensions
