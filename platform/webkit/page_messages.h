// Names of the messages the UI process and the web-process extension
// exchange besides the page's forwarded calls. Forwarded calls are named
// after page functions and never hold a ":".
#ifndef VELMORA_PLATFORM_WEBKIT_PAGE_MESSAGES_H_
#define VELMORA_PLATFORM_WEBKIT_PAGE_MESSAGES_H_

namespace quorvane {

// UI to page, parameters "(bbb)": trusted, online, start page only (the
// view's top-level frame holds the start page and nothing else).
inline constexpr char kPageStateMessage[] = "velmora:page-state";
// Page to UI when the page starts; answered with a page-state message.
inline constexpr char kPageCreatedMessage[] = "velmora:page-created";
// Page to UI: the view's top-level frame held a document that is not the
// program's; the view and what it creates are no longer trusted.
inline constexpr char kForeignDocumentMessage[] = "velmora:foreign-document";
// Key of the extension's initialization data ("a{sv}") holding the program
// folder.
inline constexpr char kExeFolderKey[] = "exe-folder";

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_PAGE_MESSAGES_H_
