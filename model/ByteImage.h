// Little-endian reads and writes of fixed-size record images, so the byte
// layout of a record never depends on the host's alignment or byte order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace plaquet {

template <typename T> T loadLE(const unsigned char* p) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::endian::native == std::endian::little) {
        // One plain load: the byte loop below is not merged into one by the
        // compiler, and these accessors run for every segment of every pass.
        T v;
        std::memcpy(&v, p, sizeof(T));
        return v;
    } else if constexpr (std::is_same_v<T, double>) {
        return std::bit_cast<double>(loadLE<uint64_t>(p));
    } else {
        using U = std::make_unsigned_t<T>;
        U v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<U>(v | (static_cast<U>(p[i]) << (8 * i)));
        return static_cast<T>(v);
    }
}

template <typename T> void storeLE(unsigned char* p, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &value, sizeof(T));
    } else if constexpr (std::is_same_v<T, double>) {
        storeLE<uint64_t>(p, std::bit_cast<uint64_t>(value));
    } else {
        using U = std::make_unsigned_t<T>;
        U v = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

} // namespace plaquet
