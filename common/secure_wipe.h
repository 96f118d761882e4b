// Overwriting secrets before their memory is given back. explicit_bzero is
// not removed by the optimiser the way a plain memset before free can be.
#ifndef VELMORA_COMMON_SECURE_WIPE_H_
#define VELMORA_COMMON_SECURE_WIPE_H_

#include <string.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quorvane {

inline void SecureWipe(void* data, std::size_t size) {
  if (size > 0) explicit_bzero(data, size);
}

// Wipes the whole capacity (a string may have held a longer secret before),
// then empties the string.
template <typename Char>
void SecureWipe(std::basic_string<Char>& text) {
  text.resize(text.capacity());
  SecureWipe(text.data(), text.size() * sizeof(Char));
  text.clear();
}

template <typename T>
void SecureWipe(std::vector<T>& items) {
  SecureWipe(items.data(), items.size() * sizeof(T));
  items.clear();
}

}  // namespace quorvane

#endif  // VELMORA_COMMON_SECURE_WIPE_H_
