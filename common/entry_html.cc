/*
 * Scans HTML text for start tags of one name and pulls two attribute values from each; it also
 * reads a JSON list of attachments into (guid, filename) pairs. ExtractTagAttributePairs walks the
 * text once with a position index. It hands the span between each matching tag name and its next
 * ">" to GetTagAttributeValue, and keeps a pair only when both values are non-empty.
 * ParseAttachList passes the bytes through the text conversion helpers, parses with a depth check
 * and skips malformed elements.
 */
#include "common/entry_html.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "common/case_fold.h"
#include "common/text_conversion.h"
#include "common/value_tree.h"

namespace quorvane {

namespace {

// The set of separators inside a tag. Vertical tab is not in it, so a tag name followed by "\v"
// does not match.
bool IsTagWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Characters allowed in tag and attribute names; any other character ends a name.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == ':' || c == '_';
}

std::size_t SkipWhitespace(std::string_view text, std::size_t i) {
  while (i < text.size() && IsTagWhitespace(text[i])) ++i;
  return i;
}

std::size_t SkipName(std::string_view text, std::size_t i) {
  while (i < text.size() && IsNameChar(text[i])) ++i;
  return i;
}

// Thrown from the parse callback to abandon parsing once nesting passes kValueTreeMaxDepth.
// ParseAttachList catches it along with every other exception.
struct DepthExceeded : std::runtime_error {
  DepthExceeded() : std::runtime_error("JSON nested too deeply") {}
};

}  // namespace

std::vector<AttributePair> ExtractTagAttributePairs(
    std::string_view html, std::string_view tag, std::string_view attribute_a,
    std::string_view attribute_b, const std::function<bool()>& is_cancel_requested) {
  std::vector<AttributePair> pairs;
  if (tag.empty() || attribute_a.empty() || attribute_b.empty()) return pairs;
  // Names are lower-cased once. Matching below uses EqualsIgnoreCase, so markup written in any
  // ASCII case is found.
  const std::string wanted_tag = ToLower(tag);
  const std::string wanted_a = ToLower(attribute_a);
  const std::string wanted_b = ToLower(attribute_b);

  std::size_t position = 0;
  while (position < html.size()) {
    // Asked once per loop pass, before the next "<" is examined, so a true answer ends the scan
    // with the pairs found so far.
    if (is_cancel_requested()) break;
    const std::size_t open = html.find('<', position);
    if (open == std::string_view::npos) break;
    position = open + 1;
    if (position >= html.size()) break;
    const char first = html[position];
    // End tags, comments, declarations and processing instructions are passed over by moving just
    // past "<". Text inside a comment is therefore still scanned for tags.
    if (first == '/' || first == '!' || first == '?') continue;

    const std::size_t name_end = SkipName(html, position);
    if (name_end == position) continue;
    if (!EqualsIgnoreCase(html.substr(position, name_end - position), wanted_tag)) {
      // The scan resumes after the name, not after the tag, so a later "<" inside this tag's text
      // can still start a match.
      position = name_end;
      continue;
    }
    if (name_end >= html.size()) break;
    const char after = html[name_end];
    // The name must end exactly here. In "<divx", the "x" extends the name; any other character,
    // such as a vertical tab, also fails this check.
    if (!IsTagWhitespace(after) && after != '/' && after != '>') {
      position = name_end;
      continue;
    }
    // The tag ends at the first ">", even one inside a quoted value. For data-filename="a>b", the
    // attribute text stops at "a", no guid is seen, and the scan resumes after that ">".
    const std::size_t close = html.find('>', name_end);
    if (close == std::string_view::npos) break;
    const std::string_view attributes = html.substr(name_end, close - name_end);
    std::string value_a = GetTagAttributeValue(attributes, wanted_a);
    std::string value_b = GetTagAttributeValue(attributes, wanted_b);
    if (!value_a.empty() && !value_b.empty()) {
      pairs.emplace_back(std::move(value_a), std::move(value_b));
    }
    position = close + 1;
  }
  return pairs;
}

std::string GetTagAttributeValue(std::string_view attribute_text, std::string_view name) {
  const std::string_view text = attribute_text;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!IsNameChar(c)) {  // whitespace, ">", "/" and anything else
      ++i;
      continue;
    }
    const std::size_t name_start = i;
    i = SkipName(text, i);
    const std::string_view attribute_name = text.substr(name_start, i - name_start);
    i = SkipWhitespace(text, i);
    // A bare name like "checked" has no value. The loop goes on from the current character, which
    // may start the next name.
    if (i >= text.size() || text[i] != '=') continue;  // an attribute without a value
    i = SkipWhitespace(text, i + 1);
    std::string_view value;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i];
      const std::size_t value_start = i + 1;
      // An unterminated quote makes the value run to the end of the attribute text instead of
      // failing.
      const std::size_t value_end = std::min(text.find(quote, value_start), text.size());
      value = text.substr(value_start, value_end - value_start);
      // Steps past the closing quote only when one was found, so i never passes the end of the
      // text.
      i = value_end < text.size() ? value_end + 1 : value_end;
    } else {
      const std::size_t value_start = i;
      while (i < text.size() && !IsTagWhitespace(text[i]) && text[i] != '>' && text[i] != '/') {
        ++i;
      }
      value = text.substr(value_start, i - value_start);
    }
    // Names are compared only after the value is consumed, so the position is right for the next
    // attribute either way. The first matching name wins.
    if (EqualsIgnoreCase(attribute_name, name)) return std::string(value);
  }
  return std::string();
}

std::vector<AttachmentReference> ParseAttachList(std::string_view json) {
  std::vector<AttachmentReference> references;
  if (json.empty()) return references;
  // Stray bytes become U+FFFD instead of failing the whole list.
  const std::string clean = WideToUtf8(Utf8ToWide(json));
  ValueTree list;
  try {
    // The callback sees every parse event with its depth. Throwing stops the parser before deeper
    // levels are built.
    list = ValueTree::parse(clean, [](int depth, ValueTree::parse_event_t, ValueTree&) {
      if (depth > kValueTreeMaxDepth) throw DepthExceeded();
      return true;
    });
  } catch (const std::exception&) {
    return references;
  }
  // A top-level object or scalar gives nothing, even when it holds guid and filename keys.
  if (!list.is_array()) return references;
  for (const ValueTree& element : list) {
    if (!element.is_object()) continue;
    const auto guid = element.find("guid");
    const auto filename = element.find("filename");
    if (guid == element.end() || filename == element.end() || !guid->is_string() ||
        !filename->is_string()) {
      continue;
    }
    references.emplace_back(Utf8ToWide(guid->get_ref<const std::string&>()),
                            Utf8ToWide(filename->get_ref<const std::string&>()));
  }
  return references;
}

}  // namespace quorvane
