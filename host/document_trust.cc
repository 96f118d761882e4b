#include "host/document_trust.h"

#include <algorithm>
#include <filesystem>

namespace quorvane {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False when an escape is malformed or decodes to NUL.
bool PercentDecode(std::string_view in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out->push_back(in[i]);
      continue;
    }
    if (i + 2 >= in.size()) return false;
    int high = HexValue(in[i + 1]);
    int low = HexValue(in[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
    out->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

bool IsLocalOrigin(std::string_view origin) {
  return origin == "null" || StartsWithNoCase(origin, "file:");
}

// Splits `text` at `separator` and hands each piece, spaces and tabs trimmed,
// to `piece`; stops when it answers true.
template <typename Piece>
bool AnyPiece(std::string_view text, char separator, Piece piece) {
  while (true) {
    size_t end = text.find(separator);
    std::string_view part = text.substr(0, end);
    size_t first = part.find_first_not_of(" \t");
    size_t last = part.find_last_not_of(" \t");
    if (first != std::string_view::npos && piece(part.substr(first, last - first + 1))) return true;
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

bool SandboxesAwayScripts(std::string_view content_security_policy) {
  // Each policy (split at ",") is enforced on its own; in each, the first
  // "sandbox" directive counts.
  return AnyPiece(content_security_policy, ',', [](std::string_view policy) {
    bool sandboxed = false;
    bool scripts = false;
    bool seen = false;
    AnyPiece(policy, ';', [&](std::string_view directive) {
      size_t space = directive.find_first_of(" \t");
      std::string_view name = directive.substr(0, space);
      if (seen || name.size() != 7 || !StartsWithNoCase(name, "sandbox")) return false;
      seen = sandboxed = true;
      if (space != std::string_view::npos) {
        std::string tokens(directive.substr(space + 1));
        std::replace(tokens.begin(), tokens.end(), '\t', ' ');
        scripts = AnyPiece(tokens, ' ', [](std::string_view token) {
          return token.size() == 13 && StartsWithNoCase(token, "allow-scripts");
        });
      }
      return true;
    });
    return sandboxed && !scripts;
  });
}

bool IsFileUrlInFolder(std::string_view url, const std::string& folder) {
  if (folder.empty() || folder.front() != '/' || folder.back() != '/') return false;
  if (!StartsWithNoCase(url, "file://")) return false;
  std::string_view rest = url.substr(7);
  // An empty host or "localhost" only: a file on another host is not ours.
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return false;
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  if (!PercentDecode(rest, &path)) return false;
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  std::string base = std::filesystem::path(folder).lexically_normal().string();
  if (base.empty() || base.back() != '/') base += '/';
  return normal.size() > base.size() && normal.compare(0, base.size(), base) == 0;
}

bool IsScriptMadeDocumentUrl(std::string_view url) {
  std::string_view bare = url.substr(0, url.find('#'));
  if (bare == "about:blank" || bare == "about:srcdoc") return true;
  return StartsWithNoCase(url, "data:") || StartsWithNoCase(url, "blob:");
}

bool IsProgramUrl(std::string_view url, const std::string& folder) {
  return IsFileUrlInFolder(url, folder) || IsScriptMadeDocumentUrl(url);
}

bool IsProgramDocument(const DocumentFacts& facts, const std::string& folder) {
  // Whatever a foreign document made, or a frame it held, stays foreign; even
  // a program file it could load would run under its control.
  if (facts.frame_tainted || facts.creator == DocumentCreator::kForeign) return false;
  if (IsFileUrlInFolder(facts.url, folder)) return true;
  if (facts.top_level && facts.start_page_only) return false;
  if (!IsScriptMadeDocumentUrl(facts.url) || !IsLocalOrigin(facts.origin)) return false;
  // A sandboxed frame has an opaque origin whoever loaded it, so origins alone
  // cannot tell a program document from a foreign one above this one; they
  // still catch a foreign page the web process has no record of.
  bool local_ancestors = std::all_of(facts.ancestor_origins.begin(), facts.ancestor_origins.end(),
                                     [](const std::string& ancestor) { return IsLocalOrigin(ancestor); });
  return local_ancestors && facts.creator == DocumentCreator::kProgram;
}

}  // namespace quorvane
