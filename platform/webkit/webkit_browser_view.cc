/*
 * Puts one WebKit web view in a GTK top-level window of its own and turns WebKit's signals into
 * calls on the host's client: response policy, popups, load progress, title changes, page messages
 * and closing. The constructor connects every signal with `this` as user data, and the static
 * handlers cast it back. `closed_` is set by whichever of OnDestroy or the destructor runs first,
 * and the methods that touch the web view check it first. When the page reports its creation,
 * NewPageStateReply answers with the page state and, when the host has a page-request handler, a
 * socket end whose server passes requests through TrustedPageRequests.
 */
#include "platform/webkit/webkit_browser_view.h"

#include <gio/gunixfdlist.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/channel/page_channel_server.h"
#include "platform/webkit/codec/message_codec.h"
#include "platform/webkit/page_messages.h"
#include "platform/webkit/webkit_browser_host.h"

namespace quorvane {
namespace {

WebKitUserMessage* NewPageStateMessage(const PageState& state) {
  // The triple's order is trusted, online, start_page_only.
  return webkit_user_message_new(kPageStateMessage, g_variant_new("(bbb)", state.trusted, state.online, state.start_page_only));
}

}  // namespace

// Checks trust on each request rather than once, so a page that loses trust partway through is
// refused from then on.
class WebKitBrowserView::TrustedPageRequests : public PageRequestHandler {
 public:
  TrustedPageRequests(WebKitBrowserView& view, PageRequestHandler& handler) : view_(view), handler_(handler) {}

  void OnPageRequest(const std::string& name, const ValueTree& arguments, Reply reply) override {
    // A page that showed a document not of the program's own stays
    // untrusted, and reaches nothing of the display.
    if (view_.closed_ || !view_.host_.client().GetPageState(view_).trusted) {
      // A refused request is still answered, with null, so the caller always gets a reply.
      reply(nullptr);
      return;
    }
    handler_.OnPageRequest(name, arguments, std::move(reply));
  }

 private:
  WebKitBrowserView& view_;
  PageRequestHandler& handler_;
};

WebKitBrowserView::WebKitBrowserView(WebKitBrowserHost& host, int id, WebKitWebView* web_view,
                                     bool is_popup)
    : host_(host), id_(id), gtk_window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), web_view_(web_view) {
  GtkWindow* window = GTK_WINDOW(gtk_window_);
  gtk_window_set_default_size(window, 800, 600);
  WindowHints hints;
  // Popups get fixed, undecorated, kept-above windows that stay out of the task bar and take no
  // focus; the utility type hint goes straight to the GtkWindow.
  if (is_popup) {
    hints.decorated = false;
    hints.resizable = false;
    hints.keep_above = true;
    hints.skip_taskbar = true;
    hints.accept_focus = false;
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  window_ = std::make_unique<GtkTopLevelWindow>(window, hints);
  gtk_container_add(GTK_CONTAINER(gtk_window_), GTK_WIDGET(web_view_));
  gtk_widget_show(GTK_WIDGET(web_view_));
  // The window stays hidden until the page shows it, but exists on the display.
  gtk_widget_realize(gtk_window_);
  if (is_popup) window_->SetHints(hints);

  // Each handler gets `this` as user data, so g_signal_handlers_disconnect_by_data can later
  // remove them all at once.
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(web_view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(web_view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(web_view_, "notify::title", G_CALLBACK(OnTitle), this);
  g_signal_connect(web_view_, "user-message-received", G_CALLBACK(OnUserMessage), this);
  g_signal_connect(web_view_, "close", G_CALLBACK(OnScriptClose), this);
  g_signal_connect(gtk_window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  g_signal_connect(gtk_window_, "destroy", G_CALLBACK(OnDestroy), this);
}

WebKitBrowserView::~WebKitBrowserView() {
  // The channel closes first, so no page request arrives during teardown.
  channel_server_.reset();
  if (!closed_) {
    closed_ = true;
    // Handlers are disconnected before the window is destroyed, so OnDestroy does not run and
    // reach the client or ForgetView for a view already being deleted.
    g_signal_handlers_disconnect_by_data(gtk_window_, this);
    g_signal_handlers_disconnect_by_data(web_view_, this);
    gtk_widget_destroy(gtk_window_);
  }
}

std::string WebKitBrowserView::Uri() const {
  // Empty both after closing and while WebKit has no URI yet.
  if (closed_) return {};
  const char* uri = webkit_web_view_get_uri(web_view_);
  return uri ? uri : "";
}

void WebKitBrowserView::LoadUri(const std::string& uri) {
  if (!closed_) webkit_web_view_load_uri(web_view_, uri.c_str());
}

void WebKitBrowserView::RunScript(const std::string& script) {
  if (closed_) return;
  // No callback, so the script's result and any error are discarded.
  webkit_web_view_evaluate_javascript(web_view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebKitBrowserView::ShowErrorPage(const std::string& html, const std::string& failing_uri) {
  if (closed_) return;
  // The HTML is shown under the failing URI, so the view's URI stays the address that failed.
  webkit_web_view_load_alternate_html(web_view_, html.c_str(), failing_uri.c_str(), nullptr);
}

void WebKitBrowserView::SendPageState(const PageState& state) {
  // The host's online flag is updated even for a closed view.
  host_.SetOnline(state.online);
  if (closed_) return;
  webkit_web_view_send_message_to_page(web_view_, NewPageStateMessage(state), nullptr, nullptr, nullptr);
}

// The source window: the document's text, read-only, in a window of its own
// that closes on its own.
static void ShowSourceWindow(GObject* resource, GAsyncResult* result, gpointer data) {
  // Takes back the title that ViewSource allocated, so it is freed on every return, including the
  // failed read below.
  std::unique_ptr<std::string> title(static_cast<std::string*>(data));
  gsize length = 0;
  guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &length, nullptr);
  if (bytes == nullptr) return;
  // Invalid bytes are replaced, because a GtkTextBuffer accepts only valid UTF-8.
  gchar* text = g_utf8_make_valid(reinterpret_cast<const gchar*>(bytes), static_cast<gssize>(length));
  g_free(bytes);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title->c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text, -1);
  g_free(text);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_container_add(GTK_CONTAINER(window), scrolled);
  gtk_widget_show_all(window);
}

void WebKitBrowserView::ViewSource() {
  if (closed_) return;
  WebKitWebResource* resource = webkit_web_view_get_main_resource(web_view_);
  if (resource == nullptr) return;
  // The heap title goes as user data and ShowSourceWindow frees it; the URI is read now, when the
  // source is asked for.
  webkit_web_resource_get_data(resource, nullptr, &ShowSourceWindow, new std::string("Source of " + Uri()));
}

void WebKitBrowserView::Close() {
  // Only destroys the window; the rest of the teardown happens in OnDestroy.
  if (!closed_) gtk_widget_destroy(gtk_window_);
}

gboolean WebKitBrowserView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  // FALSE lets WebKit apply its default decision.
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // navigations and popups pass
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // Nothing is ever downloaded.
  if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  bool allowed = true;
  // The main document is judged by its URI alone; a subframe's response also passes its
  // Content-Security-Policy, where libsoup joins repeated headers with commas and an absent header
  // becomes "".
  if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
    allowed = view->host_.client().OnMainFrameResponse(*view, uri ? uri : "");
  } else {
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    SoupMessageHeaders* headers = answer ? webkit_uri_response_get_http_headers(answer) : nullptr;
    const char* policy = headers ? soup_message_headers_get_list(headers, "Content-Security-Policy") : nullptr;
    allowed = view->host_.client().OnFrameResponse(*view, uri ? uri : "", policy ? policy : "");
  }
  if (!allowed) {
    // Ignoring and returning TRUE stops the response; a stopped load then fails with a policy
    // error that OnLoadFailed counts as aborted.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

GtkWidget* WebKitBrowserView::OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  WebKitBrowserView* popup = view->host_.CreatePopupView(*view);
  // A null return tells WebKit that no new view was made.
  return popup ? GTK_WIDGET(popup->web_view_) : nullptr;
}

void WebKitBrowserView::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // Reset at each start, so an earlier failure does not hide the next OnLoadFinished.
      view->load_failed_ = false;
      break;
    case WEBKIT_LOAD_COMMITTED:
      view->host_.client().OnLoadCommitted(*view);
      break;
    case WEBKIT_LOAD_FINISHED:
      // WebKit also reports FINISHED after a failed load; the flag keeps such a load from reaching
      // the client as finished.
      if (!view->load_failed_) view->host_.client().OnLoadFinished(*view);
      break;
    default:
      break;
  }
}

gboolean WebKitBrowserView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                         gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  // Set before the client is called, so the FINISHED that follows is suppressed.
  view->load_failed_ = true;
  // A load replaced by another, or stopped by our own policy, is no error.
  bool aborted = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                 g_error_matches(error, WEBKIT_POLICY_ERROR,
                                 WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
                 g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE);
  // With a null error, the message is "" and the code is 0.
  view->host_.client().OnLoadFailed(*view, uri ? uri : "", error ? error->message : "",
                                    error ? error->code : 0, aborted);
  return TRUE;  // no built-in error page
}

void WebKitBrowserView::OnTitle(WebKitWebView* web_view, GParamSpec*, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  const char* title = webkit_web_view_get_title(web_view);
  // A page without a title reports "".
  view->host_.client().OnTitleChanged(*view, title ? title : "");
}

gboolean WebKitBrowserView::OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  const char* name = webkit_user_message_get_name(message);
  // Each branch returns TRUE, so WebKit treats the message as handled.
  if (name == nullptr) return TRUE;
  if (std::strcmp(name, kPageCreatedMessage) == 0) {
    // Page creation is answered by reply rather than with a new message.
    webkit_user_message_send_reply(message, view->NewPageStateReply());
    return TRUE;
  }
  if (std::strcmp(name, kForeignDocumentMessage) == 0) {
    view->host_.client().OnForeignDocument(*view);
    return TRUE;
  }
  // Names containing ':' are dropped before decoding, so they never reach OnPageMessage.
  if (std::strchr(name, ':') != nullptr) return TRUE;
  ValueTree arguments;
  // Parameters must decode to an array; anything else is dropped without an answer.
  if (!DecodeMessageValue(webkit_user_message_get_parameters(message), &arguments) ||
      !arguments.is_array()) {
    return TRUE;
  }
  view->host_.client().OnPageMessage(*view, name, arguments);
  return TRUE;
}

WebKitUserMessage* WebKitBrowserView::NewPageStateReply() {
  // The state is read afresh for each reply, so a restarted page gets the current flags.
  const PageState state = host_.client().GetPageState(*this);
  GVariant* parameters = g_variant_new("(bb)", state.trusted, state.online);
  PageRequestHandler* handler = host_.page_requests();
  int server_end = -1;
  int page_end = -1;
  // Without a handler, or when the socket pair fails, the reply carries the state alone and no
  // channel.
  if (handler == nullptr || !PageChannelServer::MakeSocketPair(&server_end, &page_end)) {
    return webkit_user_message_new(kPageStateMessage, parameters);
  }
  // A page made anew (its web process restarted) gets a fresh channel.
  if (!page_requests_) page_requests_ = std::make_unique<TrustedPageRequests>(*this, *handler);
  // Replacing the server destroys the previous one and with it the earlier page's channel.
  channel_server_ = std::make_unique<PageChannelServer>(server_end, *page_requests_);
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&page_end, 1);  // takes page_end
  WebKitUserMessage* reply = webkit_user_message_new_with_fd_list(kPageStateMessage, parameters, fds);
  // Drops only this function's reference to the list.
  g_object_unref(fds);
  return reply;
}

void WebKitBrowserView::OnScriptClose(WebKitWebView*, gpointer self) {
  // A script's close goes through Close, so it follows the same teardown.
  static_cast<WebKitBrowserView*>(self)->Close();
}

gboolean WebKitBrowserView::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  // FALSE lets GTK destroy the window, which leads to OnDestroy; TRUE keeps it open.
  return view->host_.client().OnCloseRequested(*view) ? FALSE : TRUE;
}

void WebKitBrowserView::OnDestroy(GtkWidget*, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  // The destructor also sets `closed_`, so the teardown runs once.
  if (view->closed_) return;
  view->closed_ = true;
  // The channel closes and the web view's handlers go before the client hears OnBeforeClose, so no
  // late signal reaches it afterwards.
  view->channel_server_.reset();
  g_signal_handlers_disconnect_by_data(view->web_view_, view);
  view->host_.client().OnBeforeClose(*view);
  // ForgetView comes last, and nothing here touches the view after it.
  view->host_.ForgetView(view);
}

}  // namespace quorvane
