// Which documents belong to the program and may get the App_* functions:
// file: documents inside the program folder, and the about:blank,
// about:srcdoc, data: and blob: documents such a document makes. The UI
// process decides per view from the creator chain (a view made by an
// untrusted page is never trusted); these rules judge one document.
#ifndef VELMORA_HOST_DOCUMENT_TRUST_H_
#define VELMORA_HOST_DOCUMENT_TRUST_H_

#include <span>
#include <string>
#include <string_view>

namespace quorvane {

// True for a file: URL whose path, after percent-decoding and removing dot
// segments, lies inside `folder` (a path ending in "/").
bool IsFileUrlInFolder(std::string_view url, const std::string& folder);

// True for the addresses of documents made by script rather than loaded:
// about:blank, about:srcdoc, data: and blob:.
bool IsScriptMadeDocumentUrl(std::string_view url);

// A main-frame address a trusted view may hold and stay trusted.
bool IsProgramUrl(std::string_view url, const std::string& folder);

// One document as the web process sees it: its address, the origin it runs
// with ("null" for opaque origins, "file://" for local files) and the origins
// of the frames above it, nearest first. A script-made document is the
// program's only when its own origin and every ancestor's are local: a page
// from the network can make documents with opaque origins (data: frames,
// sandboxed frames), but it stays among their ancestors.
bool IsProgramDocument(std::string_view url, std::string_view origin,
                       std::span<const std::string> ancestor_origins, const std::string& folder);

}  // namespace quorvane

#endif  // VELMORA_HOST_DOCUMENT_TRUST_H_
