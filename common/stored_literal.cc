/*
 * Undoes both base64 passes of a stored literal at run time, narrow text with
 * Base64DecodeToString, wide text with DecodeStoredLiteral.
 */
#include "common/stored_literal.h"

#include "common/base64.h"
#include "common/cipher_text.h"

namespace quorvane {

std::string DecodeLiteral(std::string_view stored) {
  return Base64DecodeToString(Base64DecodeToString(stored));
}

std::u16string DecodeLiteralW(std::u16string_view stored) {
  return DecodeStoredLiteral(DecodeStoredLiteral(stored));
}

}  // namespace quorvane
