// The direction of a pointer movement, as the page's gesture code expects it.
#ifndef VELMORA_COMMON_VECTOR_ANGLE_H_
#define VELMORA_COMMON_VECTOR_ANGLE_H_

#include <cstdint>

namespace quorvane {

// The direction of (a, b) = (dx, dy) in degrees: 0 for (0, 0), 270 along +x,
// 90 along -x; otherwise from atan of the negated integer quotient a / b
// (truncated toward zero), converted with 180 / 3.14 exactly as the page has
// always been given it.
double VectorAngleDegrees(std::int32_t a, std::int32_t b);

}  // namespace quorvane

#endif  // VELMORA_COMMON_VECTOR_ANGLE_H_
