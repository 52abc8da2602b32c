#pragma once
// Tables indexed by a scoped enum read its value through EnumIndex, so the cast is visible in one
// place and the enums stay closed to arithmetic everywhere else.

#include <cstddef>
#include <type_traits>

namespace mondoray {

template <typename E>
constexpr size_t EnumIndex(E value) {
  static_assert(std::is_enum_v<E>);
  return static_cast<size_t>(value);
}

}  // namespace mondoray
