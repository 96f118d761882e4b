#include "import/imported_html.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/case_fold.h"
#include "common/string_util.h"

namespace quorvane {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Attribute {
  std::size_t lead = 0;  // the blanks before the name start here
  std::size_t name_begin = 0;
  std::size_t name_end = 0;
  std::size_t value_begin = kNone;  // inside the quotes; kNone without a value
  std::size_t value_end = kNone;
  char quote = 0;  // '"' or '\'' for a quoted value
  std::size_t end = 0;
};

struct StartTag {
  std::size_t begin = 0;  // the "<"
  std::size_t end = 0;    // after the ">"
  std::string_view name;
  std::vector<Attribute> attributes;
};

// A start tag at html[pos] == '<', read as a browser tokenizes one; false
// when none begins there or it never ends (a browser drops such a tail).
bool ReadStartTag(std::string_view html, std::size_t pos, StartTag& tag) {
  const std::size_t n = html.size();
  if (pos + 1 >= n || !IsAsciiLetter(html[pos + 1])) return false;
  std::size_t i = pos + 1;
  while (i < n && !IsBlank(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag.begin = pos;
  tag.name = html.substr(pos + 1, i - pos - 1);
  tag.attributes.clear();
  for (;;) {
    Attribute attribute;
    attribute.lead = i;
    while (i < n && (IsBlank(html[i]) || html[i] == '/')) ++i;
    if (i >= n) return false;
    if (html[i] == '>') {
      tag.end = i + 1;
      return true;
    }
    attribute.name_begin = i++;  // a name may begin with "="
    while (i < n && !IsBlank(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
    attribute.name_end = i;
    std::size_t j = i;
    while (j < n && IsBlank(html[j])) ++j;
    if (j < n && html[j] == '=') {
      ++j;
      while (j < n && IsBlank(html[j])) ++j;
      if (j >= n) return false;
      if (html[j] == '"' || html[j] == '\'') {
        const std::size_t close = html.find(html[j], j + 1);
        if (close == kNone) return false;
        attribute.quote = html[j];
        attribute.value_begin = j + 1;
        attribute.value_end = close;
        i = close + 1;
      } else {
        attribute.value_begin = j;
        while (j < n && !IsBlank(html[j]) && html[j] != '>') ++j;
        attribute.value_end = j;
        i = j;
      }
    }
    attribute.end = i;
    tag.attributes.push_back(attribute);
  }
}

// Where markup that is neither text nor a start tag ends, for "<" at pos:
// a comment or a "<!" / "<?" / "</" construct; kNone when the "<" is text
// or starts a tag.
std::size_t SkipNonTag(std::string_view html, std::size_t pos) {
  if (html.substr(pos, 4) == "<!--") {
    const std::size_t close = html.find("-->", pos + 4);
    return close == kNone ? html.size() : close + 3;
  }
  if (pos + 1 < html.size() &&
      (html[pos + 1] == '!' || html[pos + 1] == '?' || html[pos + 1] == '/')) {
    const std::size_t close = html.find('>', pos + 1);
    return close == kNone ? html.size() : close + 1;
  }
  return kNone;
}

std::string_view Name(std::string_view html, const Attribute& attribute) {
  return html.substr(attribute.name_begin, attribute.name_end - attribute.name_begin);
}

std::string_view Value(std::string_view html, const Attribute& attribute) {
  if (attribute.value_begin == kNone) return {};
  return html.substr(attribute.value_begin, attribute.value_end - attribute.value_begin);
}

// Walks the markup: `on_tag` sees each start tag and returns where the walk
// goes on (at least the tag's end).
template <typename OnTag>
void WalkStartTags(std::string_view html, OnTag on_tag) {
  StartTag tag;
  std::size_t pos = html.find('<');
  while (pos != kNone && pos < html.size()) {
    if (const std::size_t skipped = SkipNonTag(html, pos); skipped != kNone) {
      pos = html.find('<', skipped);
    } else if (ReadStartTag(html, pos, tag)) {
      pos = html.find('<', on_tag(tag));
    } else {
      pos = html.find('<', pos + 1);
    }
  }
}

// Edits applied in one copy: each replaces [begin, end) of the source.
class EditedCopy {
 public:
  explicit EditedCopy(std::string_view source) : source_(source) {}
  void Replace(std::size_t begin, std::size_t end, std::string_view text) {
    out_.append(source_.substr(copied_, begin - copied_));
    out_.append(text);
    copied_ = end;
  }
  std::string Finish() {
    out_.append(source_.substr(copied_));
    return std::move(out_);
  }

 private:
  std::string_view source_;
  std::string out_;
  std::size_t copied_ = 0;
};

constexpr std::string_view kElementsWithContent[] = {"script", "iframe", "object"};
constexpr std::string_view kVoidElements[] = {"embed", "frame"};
constexpr std::string_view kUrlAttributes[] = {"href", "src", "action", "formaction", "xlink:href"};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::string_view (&names)[N]) {
  for (std::string_view candidate : names) {
    if (EqualsIgnoreCase(name, candidate)) return true;
  }
  return false;
}

// Where the element whose start tag ends at `from` ends: after its end tag,
// or at the end of the html when it has none.
std::size_t ElementEnd(std::string_view html, std::string_view name, std::size_t from) {
  for (std::size_t pos = html.find("</", from); pos != kNone; pos = html.find("</", pos + 2)) {
    const std::size_t after = pos + 2 + name.size();
    if (after > html.size() || !EqualsIgnoreCase(html.substr(pos + 2, name.size()), name)) {
      continue;
    }
    if (after < html.size() && !IsBlank(html[after]) && html[after] != '/' && html[after] != '>') {
      continue;
    }
    const std::size_t close = html.find('>', after);
    return close == kNone ? html.size() : close + 1;
  }
  return html.size();
}

void AppendCodePoint(std::string& out, std::uint32_t c) {
  // Only the ASCII range can spell a scheme; anything else stands as one byte.
  out.push_back(c < 0x80 ? static_cast<char>(c) : '\x80');
}

// The attribute value as a browser reads the URL: character references
// decoded (numeric ones and the few named ones a scheme can be spelt with),
// tabs and line breaks dropped, leading blanks and controls skipped.
std::string UrlAsRead(std::string_view raw) {
  std::string decoded;
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '&' && i + 1 < raw.size() && raw[i + 1] == '#') {
      std::size_t j = i + 2;
      const bool hex = j < raw.size() && (raw[j] == 'x' || raw[j] == 'X');
      if (hex) ++j;
      std::uint32_t value = 0;
      const std::size_t digits = j;
      while (j < raw.size()) {
        const char c = raw[j];
        int digit = -1;
        if (c >= '0' && c <= '9')
          digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
          digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
          digit = c - 'A' + 10;
        if (digit < 0) break;
        value =
            value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        ++j;
      }
      if (j > digits) {
        AppendCodePoint(decoded, value);
        i = j < raw.size() && raw[j] == ';' ? j + 1 : j;
        continue;
      }
    } else if (raw[i] == '&') {
      static constexpr std::pair<std::string_view, char> kNamed[] = {
          {"&colon;", ':'}, {"&Tab;", '\t'}, {"&NewLine;", '\n'}};
      bool matched = false;
      for (const auto& [name, c] : kNamed) {
        if (raw.substr(i, name.size()) == name) {
          decoded.push_back(c);
          i += name.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    decoded.push_back(raw[i++]);
  }
  std::string url;
  for (char c : decoded) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (url.empty() && static_cast<unsigned char>(c) <= 0x20) continue;
    url.push_back(c);
  }
  return url;
}

bool IsScriptUrl(std::string_view raw) {
  constexpr std::string_view kScheme = "javascript:";
  const std::string url = UrlAsRead(raw);
  return url.size() >= kScheme.size() && EqualsIgnoreCase(url.substr(0, kScheme.size()), kScheme);
}

bool IsActiveAttribute(std::string_view html, const Attribute& attribute) {
  const std::string_view name = Name(html, attribute);
  if (name.size() >= 2 && EqualsIgnoreCase(name.substr(0, 2), "on")) return true;
  return IsOneOf(name, kUrlAttributes) && IsScriptUrl(Value(html, attribute));
}

}  // namespace

std::string RewriteHtmlAttribute(std::string_view html, std::string_view tag,
                                 std::string_view attribute, std::string_view old_value,
                                 std::string_view new_value) {
  const std::string escaped = EscapeHtml(new_value);
  EditedCopy copy(html);
  WalkStartTags(html, [&](const StartTag& start) {
    if (!EqualsIgnoreCase(start.name, tag)) return start.end;
    for (const Attribute& a : start.attributes) {
      if (a.quote != 0 && EqualsIgnoreCase(Name(html, a), attribute) &&
          EqualsIgnoreCase(Value(html, a), old_value)) {
        copy.Replace(a.value_begin, a.value_end, escaped);
      }
    }
    return start.end;
  });
  return copy.Finish();
}

std::string RemoveActiveContent(std::string_view html) {
  EditedCopy copy(html);
  WalkStartTags(html, [&](const StartTag& start) {
    if (IsOneOf(start.name, kElementsWithContent)) {
      const std::size_t end = ElementEnd(html, start.name, start.end);
      copy.Replace(start.begin, end, {});
      return end;
    }
    if (IsOneOf(start.name, kVoidElements)) {
      copy.Replace(start.begin, start.end, {});
      return start.end;
    }
    for (const Attribute& a : start.attributes) {
      if (IsActiveAttribute(html, a)) copy.Replace(a.lead, a.end, {});
    }
    return start.end;
  });
  return copy.Finish();
}

}  // namespace quorvane
