/*
 * Streams a JSON file through a nlohmann SAX handler and hands each entry object to a callback
 * instead of building the whole document. The handler keeps a stack of open containers and a depth
 * count. Scalars and closed containers go into the container below them, except item objects,
 * which go to the callback and are then dropped. Items are the objects directly inside a root
 * array, those directly inside an array opened after an "items" key in an object root, and the
 * root object itself. Every event first checks the cancel flag, and any failure stores its message
 * in the result and stops the parse.
 */
#include "import/article_json_reader.h"

#include <cstdio>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "import/json_range.h"

namespace quorvane {
namespace {

constexpr char kCanceled[] = "Parsing canceled.";

struct FileCloser {
  // The unique_ptr calls this only for a file that actually opened.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

class ArticleJsonSaxHandler {
 public:
  ArticleJsonSaxHandler(const std::atomic<bool>* cancel, JsonLoadResult& result,
                        const ArticleItemCallback& callback)
      : cancel_(cancel), result_(result), callback_(callback) {}

  bool null() { return Event() && Put(ValueTree()); }
  bool boolean(bool value) { return Event() && Put(ValueTree(value)); }
  bool number_integer(ValueTree::number_integer_t value) {
    return Event() && Put(ValueTree(value));
  }
  bool number_unsigned(ValueTree::number_unsigned_t value) {
    return Event() && Put(ValueTree(value));
  }
  bool number_float(ValueTree::number_float_t value, const std::string& /*text*/) {
    return Event() && Put(ValueTree(value));
  }
  bool string(std::string& value) { return Event() && Put(ValueTree(std::move(value))); }
  // Binary values have no place in an entry and become null.
  bool binary(ValueTree::binary_t& /*value*/) { return Event() && Put(ValueTree()); }

  bool start_object(std::size_t /*elements*/) {
    if (!Event() || !Deeper()) return false;
    if (!root_seen_) root_seen_ = true, root_kind_ = kObject;
    // Depth counts open containers, this one included: a root array's elements sit at depth 2, and
    // an "items" array at depth d holds its items at d + 1.
    const bool is_item = (root_kind_ == kArray && depth_ == 2) ||
                         (in_items_ && depth_ == items_depth_ + 1) ||
                         (root_kind_ == kObject && depth_ == 1 && !in_items_);
    // The root object is an item too, delivered when it closes, after the items in its "items"
    // array; that array then holds none of them, because delivered items are never put into their
    // parent.
    stack_.push_back({ValueTree::object(), {}, depth_, is_item});
    return true;
  }

  bool start_array(std::size_t /*elements*/) {
    if (!Event() || !Deeper()) return false;
    if (!root_seen_) root_seen_ = true, root_kind_ = kArray;
    // last_key_ is the most recent key at any depth, so this catches the first array opened right
    // after an "items" key while the root is an object.
    if (last_key_ == "items" && root_kind_ == kObject && !in_items_) {
      in_items_ = true;
      items_depth_ = depth_;
    }
    stack_.push_back({ValueTree::array(), {}, depth_, false});
    return true;
  }

  bool key(std::string& key) {
    if (!Event()) return false;
    if (stack_.empty() || !stack_.back().value.is_object())
      return Fail("Invalid JSON structure: key outside object.");
    // Copied into the frame before last_key_ takes the string by move.
    stack_.back().key = key;
    last_key_ = std::move(key);
    return true;
  }

  bool end_object() {
    if (!Event()) return false;
    if (depth_ == 0 || stack_.empty())
      return Fail("Invalid JSON structure: unexpected object end.");
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    if (frame.is_item) {
      // A callback returning false stops the parse and counts as cancellation; itemCount grows
      // only for items the callback accepts.
      if (callback_ && !callback_(frame.value)) {
        result_.cancelled = true;
        return Fail("Parsing canceled by item callback.");
      }
      ++result_.itemCount;
      --depth_;
      return true;
    }
    // The last frame popped has no parent and is dropped.
    if (!stack_.empty() && !Put(std::move(frame.value))) return false;
    --depth_;
    return true;
  }

  bool end_array() {
    if (!Event()) return false;
    if (depth_ == 0 || stack_.empty()) return Fail("Invalid JSON structure: unexpected array end.");
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    if (!stack_.empty() && !Put(std::move(frame.value))) return false;
    // Closing the items array ends item mode, so later objects at that depth are ordinary values.
    if (in_items_ && depth_ == items_depth_) in_items_ = false, items_depth_ = 0;
    --depth_;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& error) {
    return Fail("Parse error at byte " + std::to_string(position) + ", last token: [" + last_token +
                "], what(): " + error.what());
  }

 private:
  enum Kind { kObject = 1, kArray = 2 };

  struct Frame {
    ValueTree value;
    std::string key;  // the key whose value comes next; empty when none
    std::uint64_t depth = 0;
    bool is_item = false;
  };

  // Every event first looks at the cancel flag.
  bool Event() {
    // A relaxed load is enough because only the flag's own value is read.
    if (cancel_ == nullptr || !cancel_->load(std::memory_order_relaxed)) return true;
    result_.cancelled = true;
    return Fail(kCanceled);
  }

  bool Deeper() {
    // Nesting deeper than a ValueTree may hold fails before the new frame is pushed.
    if (depth_ >= static_cast<std::uint64_t>(kValueTreeMaxDepth)) {
      return Fail("Invalid JSON structure: nested deeper than " +
                  std::to_string(kValueTreeMaxDepth) + " levels.");
    }
    ++depth_;
    return true;
  }

  bool Fail(std::string message) {
    result_.message = std::move(message);
    return false;
  }

  bool Put(ValueTree value) {
    if (stack_.empty()) return Fail("Invalid JSON structure: scalar outside container.");
    Frame& top = stack_.back();
    if (top.value.is_array()) {
      // The root array is never delivered: its elements are dropped as they
      // close, so that it holds nothing while the file streams by.
      if (!(root_kind_ == kArray && top.depth == 1)) top.value.push_back(std::move(value));
      return true;
    }
    if (top.value.is_object()) {
      if (top.key.empty()) return Fail("Invalid JSON structure: value in object without key.");
      // A repeated key overwrites the earlier value; the key is cleared so a second value without
      // a key fails.
      top.value[top.key] = std::move(value);
      top.key.clear();
      return true;
    }
    return Fail("Invalid parser state.");
  }

  const std::atomic<bool>* cancel_;
  JsonLoadResult& result_;
  const ArticleItemCallback& callback_;
  std::uint64_t depth_ = 0;
  bool root_seen_ = false;
  int root_kind_ = 0;
  std::string last_key_;
  bool in_items_ = false;
  std::uint64_t items_depth_ = 0;
  std::vector<Frame> stack_;
};

}  // namespace

void LoadArticleJsonItems(JsonLoadResult& result, const std::string& path, bool use_range,
                          const std::atomic<bool>* cancel, const ArticleItemCallback& callback) {
  // Resets the result so nothing from an earlier call remains.
  result = JsonLoadResult{};
  std::string plain;
  std::unique_ptr<std::FILE, FileCloser> file(
      ToSystemPath(path, &plain) ? std::fopen(plain.c_str(), "rb") : nullptr);
  if (!file) {
    result.message = "Failed to open file: " + path;
    return;
  }
  std::int64_t length = -1;  // the whole file
  if (use_range) {
    std::string message;
    const JsonRange range = DetectJsonRange(path, cancel, &message);
    if (!range.found) {
      // A range failure is reported as cancelled only when the cancel flag is set.
      result.cancelled = cancel != nullptr && cancel->load(std::memory_order_relaxed);
      result.message = message.empty() ? "Failed to detect JSON range." : std::move(message);
      return;
    }
    // Example: a range [10,110) gives 100 bytes, read from offset 10.
    length = range.end - range.start;
    if (length <= 0) {
      result.message = "Detected JSON range is empty.";
      return;
    }
    if (::fseeko(file.get(), static_cast<off_t>(range.start), SEEK_SET) != 0) {
      result.message = "Failed to seek to detected JSON start position.";
      return;
    }
  }
  // The stream buffer ends after length bytes, or at INT64_MAX when reading the whole file.
  JsonRangeStreamBuf buffer(file.get(), length < 0 ? INT64_MAX : length);
  std::istream stream(&buffer);
  ArticleJsonSaxHandler handler(cancel, result, callback);
  // Strict mode makes trailing content after the top value an error, and comments are not ignored,
  // so a comment fails the parse.
  const bool parsed = ValueTree::sax_parse(stream, &handler, nlohmann::json::input_format_t::json,
                                           /*strict=*/true, /*ignore_comments=*/false);
  // A cancelled parse returns with ok false and its message kept.
  if (result.cancelled) {
    result.ok = false;
    return;
  }
  result.ok = parsed;
  // A failure without a message gets a generic one.
  if (!parsed && result.message.empty()) result.message = "Unknown parse failure.";
}

}  // namespace quorvane
