// The streaming JSON entry reader on a file whose bytes are the input, with
// and without its range detection; every handed item converts to an entry.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "import/article_from_json.h"
#include "import/article_json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  const fuzz::MemoryFile file(data, size);
  for (bool use_range : {true, false}) {
    JsonLoadResult result;
    std::uint64_t items = 0;
    LoadArticleJsonItems(result, file.path(), use_range, nullptr, [&](ValueTree& item) {
      ArticleFromJson(item);
      return ++items < 1000;
    });
  }
  return 0;
}
