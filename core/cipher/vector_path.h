// The vector code paths of the cipher primitives. Every path gives the same
// bytes; the widest one the processor has is used, and tests run each one
// the machine can run.
#ifndef VELMORA_CORE_CIPHER_VECTOR_PATH_H_
#define VELMORA_CORE_CIPHER_VECTOR_PATH_H_

namespace quorvane {

enum class VectorPath {
  kPortable,    // plain C++ and compiler vector types, any processor
  kAvx2,        // 256-bit vectors
  kAvx512,      // 512-bit vectors (AVX-512 F and BW)
  kAvx512Ifma,  // the same with 52-bit multiply-add (IFMA) for Poly1305
};

inline constexpr VectorPath kVectorPaths[] = {VectorPath::kPortable, VectorPath::kAvx2,
                                              VectorPath::kAvx512, VectorPath::kAvx512Ifma};

bool vectorPathAvailable(VectorPath path);
VectorPath bestVectorPath();
const char* vectorPathName(VectorPath path);

}  // namespace quorvane

#endif  // VELMORA_CORE_CIPHER_VECTOR_PATH_H_
