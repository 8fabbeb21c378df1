// Data assets: typed records that the package (Resources) and the content catalogs ship as JSON
//   {"class": "GameConstConfig", "fields": {"IsDev": true, "Version": "1.0.0"}}
// A class is a C++ type deriving from DataAsset, registered by name with the fields the document
// may set. Registration happens at load time and is permanent; main thread only.
#pragma once

#include "zemra/platform/engine/data_node.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace zemra {

// A field left out keeps the value the type's constructor gives it. Plain records used inside
// assets (a list of SingleAssetConfig) are registered the same way without deriving from DataAsset.
// A field holding std::shared_ptr<Base> takes an inline asset of any registered class deriving from
// Base: {"class": "MoveComponent", "name": "Move", "fields": {...}}, or null. Field kinds: bool,
// integers and enums (whole numbers, range-checked), float, double, std::string, std::vector of any
// kind, registered records, std::shared_ptr of assets. Code images register their own classes.
struct DataAsset {
    virtual ~DataAsset() = default;
    // The asset's own name: the resource name it was loaded by, or "name" of an inline asset.
    std::string name;
};

class DataAssets {
public:
    template <typename T> class Builder {
    public:
        // `member` may belong to a base class of T, so a subclass lists its base's fields too.
        template <typename F, typename C> Builder &Field(const std::string &key, F C::*member) {
            static_assert(std::is_base_of_v<C, T>, "the field must belong to T or one of its bases");
            AddField(_type, key, [member](void *object, const DataNode &node) {
                ReadData(node, static_cast<T *>(object)->*member);
            });
            return *this;
        }

    private:
        friend class DataAssets;
        explicit Builder(std::type_index type) : _type(type) {}
        std::type_index _type;
    };

    // Registers T under `className`, replacing the fields of an earlier registration of the same
    // type. A name already taken by another type throws ZemraException
    // "Data asset class '<name>' is already registered for another type".
    //   static const auto registered = DataAssets::Register<GameConstConfig>("GameConstConfig")
    //       .Field("IsDev", &GameConstConfig::IsDev).Field("Version", &GameConstConfig::Version);
    template <typename T> static Builder<T> Register(const std::string &className) {
        std::function<std::shared_ptr<DataAsset>(void *&)> create;
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            create = [](void *&raw) {
                auto asset = std::make_shared<T>();
                raw = static_cast<T *>(asset.get());
                return std::shared_ptr<DataAsset>(asset);
            };
        }
        AddClass(className, std::type_index(typeid(T)), std::move(create));
        return Builder<T>(std::type_index(typeid(T)));
    }

    static bool IsRegistered(const std::string &className);

    // Builds the asset a document describes. `assetName` becomes its name (a document's own "name"
    // is used when `assetName` is empty). Throws ZemraException "<sourceName>: <problem>" for text
    // that is not JSON, a missing or unknown class, or a field of the wrong kind; unknown fields
    // are logged as warnings and skipped. Nothing half-built is returned.
    static std::shared_ptr<DataAsset> Parse(std::string_view text, const std::string &sourceName,
                                            const std::string &assetName = {});

    // Used by the field readers.
    static void ReadRecord(const DataNode &node, std::type_index type, void *object);
    static std::shared_ptr<DataAsset> ReadInline(const DataNode &node);

    template <typename F> static void ReadData(const DataNode &node, F &out);

private:
    static void AddClass(const std::string &className, std::type_index type,
                         std::function<std::shared_ptr<DataAsset>(void *&)> create);
    static void AddField(std::type_index type, const std::string &key,
                         std::function<void(void *, const DataNode &)> reader);
    static std::string NameOf(std::type_index type);
};

namespace detail {
template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T> struct IsSharedPtr : std::false_type {};
template <typename T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
} // namespace detail

template <typename F> void DataAssets::ReadData(const DataNode &node, F &out) {
    if constexpr (std::is_same_v<F, bool>) {
        out = node.Bool();
    } else if constexpr (std::is_enum_v<F>) {
        std::underlying_type_t<F> value{};
        ReadData(node, value);
        out = static_cast<F>(value);
    } else if constexpr (std::is_integral_v<F>) {
        constexpr int64_t max = std::numeric_limits<F>::max() > static_cast<uint64_t>(INT64_MAX)
                                    ? INT64_MAX
                                    : static_cast<int64_t>(std::numeric_limits<F>::max());
        out = static_cast<F>(node.Integer(static_cast<int64_t>(std::numeric_limits<F>::min()), max));
    } else if constexpr (std::is_floating_point_v<F>) {
        out = static_cast<F>(node.Number());
    } else if constexpr (std::is_same_v<F, std::string>) {
        out = node.String();
    } else if constexpr (detail::IsVector<F>::value) {
        F items;
        for (size_t i = 0, n = node.Size(); i < n; ++i) {
            typename F::value_type item{};
            ReadData(node.Element(i), item);
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else if constexpr (detail::IsSharedPtr<F>::value) {
        using E = typename F::element_type;
        static_assert(std::is_base_of_v<DataAsset, E>, "shared_ptr fields hold data assets");
        auto asset = ReadInline(node);
        auto typed = std::dynamic_pointer_cast<E>(asset);
        if (asset && !typed) node.Fail("the asset is not a " + NameOf(std::type_index(typeid(E))));
        out = std::move(typed);
    } else {
        static_assert(std::is_class_v<F>, "unsupported data asset field type");
        ReadRecord(node, std::type_index(typeid(F)), &out);
    }
}

} // namespace zemra
