// Sequence adapters for code that walks loosely typed sequences: Convert turns each element into a
// T through a converter, lazily and in order (nothing is converted until the result is walked, and
// each walk converts again). The result refers to `source`, which must outlive it.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace zemra::LinqExtensions {

template <typename T, typename Source, typename Converter> class ConvertedSequence {
public:
    using SourceIterator = decltype(std::begin(std::declval<const Source &>()));

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T;

        Iterator(SourceIterator at, const Converter *converter) : _at(at), _converter(converter) {}
        T operator*() const { return (*_converter)(*_at); }
        Iterator &operator++() {
            ++_at;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++_at;
            return before;
        }
        bool operator==(const Iterator &other) const { return _at == other._at; }
        bool operator!=(const Iterator &other) const { return _at != other._at; }

    private:
        SourceIterator _at;
        const Converter *_converter;
    };

    ConvertedSequence(const Source &source, Converter converter) : _source(&source), _converter(std::move(converter)) {}
    Iterator begin() const { return Iterator(std::begin(*_source), &_converter); }
    Iterator end() const { return Iterator(std::end(*_source), &_converter); }

private:
    const Source *_source;
    Converter _converter;
};

template <typename T, typename Source, typename Converter>
ConvertedSequence<T, Source, Converter> Convert(const Source &source, Converter converter) {
    return ConvertedSequence<T, Source, Converter>(source, std::move(converter));
}

} // namespace zemra::LinqExtensions
