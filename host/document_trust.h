// Which documents belong to the program and may get the App_* functions:
// file: documents inside the program folder, and the about:blank,
// about:srcdoc, data: and blob: documents that such a document makes. The UI
// process decides per view from the creator chain (a view made by an
// untrusted page is never trusted); the web process judges each document
// with these rules from what it knows of the document's frame: what the
// frame held before, and the verdict on the frame above it or on the page
// that opened its view.
#ifndef VELMORA_HOST_DOCUMENT_TRUST_H_
#define VELMORA_HOST_DOCUMENT_TRUST_H_

#include <string>
#include <string_view>

#include "platform/document_facts.h"

namespace quorvane {

// True for a file: URL whose path, after percent-decoding and removing dot
// segments, lies inside `folder` (a path ending in "/").
bool IsFileUrlInFolder(std::string_view url, const std::string& folder);

// True for the addresses of documents made by script rather than loaded:
// about:blank, about:srcdoc, data: and blob:.
bool IsScriptMadeDocumentUrl(std::string_view url);

// A main-frame address a trusted view may hold and stay trusted.
bool IsProgramUrl(std::string_view url, const std::string& folder);

// Whether the document is the program's. Nothing is whose frame held a
// foreign document before, or whose parent or opener is foreign. Otherwise a
// file in the program folder is; an about:blank, about:srcdoc, data: or blob:
// document is when its origin and every ancestor's are local and a program
// document made it: the frame above it, or for a view's top-level document
// the page that opened the view.
bool IsProgramDocument(const DocumentFacts& facts, const std::string& folder);

// True when a document's Content-Security-Policy header values (joined with
// ",") sandbox it without "allow-scripts". Such a document runs no script, so
// the web process never sees it, yet a link in it can still put another
// document into its frame; frames are refused such documents.
bool SandboxesAwayScripts(std::string_view content_security_policy);

}  // namespace quorvane

#endif  // VELMORA_HOST_DOCUMENT_TRUST_H_
