/*
 * Turns one parsed JSON item into an Article. It reads optional string keys, with later keys
 * overriding earlier ones, then the property list and the three file-reference lists. StringAt is
 * the shared guard that ignores missing or non-string values. PropertyFrom and NumberOf read
 * property values, and FileRefsAt keeps only references that carry both an extension and a guid.
 */
#include "import/article_from_json.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quorvane {
namespace {

// The string at `key` of an object, or null.
const std::string* StringAt(const ValueTree& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Markup from plain text: only the angle brackets, so that no tag or script
// reaches the page while the text's own entities still show as written.
std::string HtmlFromPlainText(const std::string& text) {
  // Example: "a<b>&amp;" becomes "a&lt;b&gt;&amp;"; only the angle brackets change, so an
  // ampersand stays as written.
  std::string html;
  html.reserve(text.size());
  for (char c : text) {
    if (c == '<') {
      html += "&lt;";
    } else if (c == '>') {
      html += "&gt;";
    } else {
      html += c;
    }
  }
  return html;
}

// Integers pass through a signed 32-bit number (their low 32 bits).
std::optional<double> NumberOf(const ValueTree& value) {
  if (value.is_number_integer()) {
    // Unsigned values are first cast to signed 64 bits, then both kinds are cut to their low 32
    // bits. Example: 3000000000 becomes -1294967296 and 4294967297 becomes 1.
    const std::int64_t whole = value.is_number_unsigned()
                                   ? static_cast<std::int64_t>(value.get<std::uint64_t>())
                                   : value.get<std::int64_t>();
    return static_cast<double>(static_cast<std::int32_t>(whole));
  }
  if (value.is_number_float()) return value.get<double>();
  return std::nullopt;
}

ArticleProperty PropertyFrom(const ValueTree& element, std::string name) {
  ArticleProperty property;
  property.name = std::move(name);
  // A string, bool or number fills the matching field; any other value, such as null, an array or
  // an object, leaves all three empty.
  if (auto value = element.find("value"); value != element.end()) {
    if (value->is_string()) {
      property.textValue = value->get<std::string>();
    } else if (value->is_boolean()) {
      property.boolValue = value->get<bool>();
    } else {
      property.numberValue = NumberOf(*value);
    }
  }
  if (auto numbers = element.find("numbers"); numbers != element.end() && numbers->is_array()) {
    for (const ValueTree& number : *numbers) {
      // Non-numeric elements of "numbers" are skipped rather than stored as zero.
      if (std::optional<double> n = NumberOf(number)) property.numbers.push_back(*n);
    }
  }
  if (const std::string* expression = StringAt(element, "expression"))
    property.expression = *expression;
  return property;
}

std::vector<ArticleFileRef> FileRefsAt(const ValueTree& item, const char* key) {
  std::vector<ArticleFileRef> refs;
  auto list = item.find(key);
  if (list == item.end() || !list->is_array()) return refs;
  for (const ValueTree& element : *list) {
    if (!element.is_object()) continue;
    const std::string* extension = StringAt(element, "extension");
    const std::string* guid = StringAt(element, "guid");
    if (extension == nullptr || guid == nullptr) continue;
    const std::string* filename = StringAt(element, "filename");
    // A missing or non-string filename becomes an empty string.
    refs.push_back({filename != nullptr ? *filename : std::string(), *extension, *guid});
  }
  return refs;
}

}  // namespace

bool IsValidPropertyName(std::string_view name) {
  // Bytes of 0x80 and above pass, so non-ASCII names are valid. Example: "a-b" fails on '-', while
  // "日付" passes.
  for (unsigned char c : name) {
    const bool punctuation = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
                             (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
    if (punctuation || c == ' ' || c == '\t' || c == '\r' || c == '\n') return false;
  }
  return true;
}

Article ArticleFromJson(const ValueTree& item) {
  Article article;
  // Anything other than an object gives a default Article.
  if (!item.is_object()) return article;
  if (const std::string* guid = StringAt(item, "guid")) article.guid = *guid;
  if (auto tweet = item.find("tweet"); tweet != item.end() && tweet->is_object()) {
    // Within a tweet, "createdAt" is read after "created_at" and wins when both are strings.
    if (const std::string* created = StringAt(*tweet, "created_at")) article.date = *created;
    if (const std::string* text = StringAt(*tweet, "full_text")) {
      article.text = *text;
      article.html = HtmlFromPlainText(*text);
    }
    if (const std::string* created = StringAt(*tweet, "createdAt")) article.date = *created;
  }
  if (const std::string* date = StringAt(item, "date")) article.date = *date;
  if (const std::string* modified = StringAt(item, "modified")) article.modified = *modified;
  if (const std::string* color = StringAt(item, "color")) article.color = *color;
  // A top-level "text" replaces the tweet's text and rebuilds the html from it; "html", read next,
  // then replaces that html.
  if (const std::string* text = StringAt(item, "text")) {
    article.text = *text;
    article.html = HtmlFromPlainText(*text);
  }
  if (const std::string* html = StringAt(item, "html")) article.html = *html;
  if (const std::string* svg = StringAt(item, "svg")) article.svg = *svg;
  if (auto properties = item.find("property"); properties != item.end() && properties->is_array()) {
    for (const ValueTree& element : *properties) {
      if (!element.is_object()) continue;
      const std::string* name = StringAt(element, "name");
      // Properties with a missing, non-string or invalid name are dropped; duplicate names are all
      // kept, in order.
      if (name == nullptr || !IsValidPropertyName(*name)) continue;
      article.property.push_back(PropertyFrom(element, *name));
    }
  }
  article.images = FileRefsAt(item, "images");
  article.embeds = FileRefsAt(item, "embeds");
  article.attachments = FileRefsAt(item, "attachments");
  return article;
}

}  // namespace quorvane
