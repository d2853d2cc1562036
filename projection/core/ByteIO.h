// Little-endian reads and writes at byte offsets of fixed-size records.
#pragma once

#include <cstdint>
#include <bit>
#include <cstring>
#include <type_traits>

namespace plaquet {

template <class T>
T readLE(const unsigned char* p) {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(std::endian::native == std::endian::little, "little-endian host assumed");
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void writeLE(unsigned char* p, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(p, &v, sizeof v);
}

}  // namespace plaquet
