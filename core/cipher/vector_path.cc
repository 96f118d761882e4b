/*
 * Checks at run time which vector paths the processor supports, picks the widest one on first use
 * and keeps it, and names each path for display. Support is read with __builtin_cpu_supports, so a
 * path compiled in is used only where the processor has its instructions.
 */
#include "core/cipher/vector_path.h"

namespace quorvane {

bool vectorPathAvailable(VectorPath path) {
  switch (path) {
    case VectorPath::kPortable:
      return true;
    case VectorPath::kAvx2:
      return __builtin_cpu_supports("avx2");
    case VectorPath::kAvx512:
      // The AVX-512 path needs both the foundation and the byte/word extensions.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case VectorPath::kAvx512Ifma:
      // IFMA is required in addition to AVX-512 F and BW, not instead of them.
      return vectorPathAvailable(VectorPath::kAvx512) && __builtin_cpu_supports("avx512ifma");
  }
  return false;
}

VectorPath bestVectorPath() {
  // A function-local static is computed once and its initialization is thread-safe. The widest
  // path is tried first: a processor with avx512f but no avx512bw falls through to kAvx2.
  static const VectorPath best = vectorPathAvailable(VectorPath::kAvx512Ifma)
                                     ? VectorPath::kAvx512Ifma
                                 : vectorPathAvailable(VectorPath::kAvx512) ? VectorPath::kAvx512
                                 : vectorPathAvailable(VectorPath::kAvx2)   ? VectorPath::kAvx2
                                                                            : VectorPath::kPortable;
  return best;
}

const char* vectorPathName(VectorPath path) {
  switch (path) {
    case VectorPath::kPortable:
      return "portable";
    case VectorPath::kAvx2:
      return "AVX2";
    case VectorPath::kAvx512:
      return "AVX-512";
    case VectorPath::kAvx512Ifma:
      return "AVX-512 IFMA";
  }
  // Only for a value outside the enumerators.
  return "?";
}

}  // namespace quorvane
