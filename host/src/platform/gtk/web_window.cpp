#include "web_window.h"

#include <libsoup/soup.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "bridge_script.h"
#include "dialogs.h"
#include "drawing.h"
#include "folders.h"
#include "opener.h"
#include "toolkit.h"

namespace velmora::platform::gtk {
namespace {

constexpr const char* page_scheme = "app";
constexpr const char* page_origin = "app://main/";
constexpr const char* command_handler = "velmora";
// A page whose web process ends again this soon after being started again would only
// keep ending (a page that runs out of memory as it opens).
constexpr gint64 restart_window_us = 60 * G_USEC_PER_SEC;
constexpr const char* stopped_message =
    "The reading page stopped working. Everything you made is saved: close the reader and open it again.";

void enable_feature(WebKitSettings* settings, const char* identifier) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0)
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

// A reply the page waits for, answered once from the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void done(const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
  void failed(const std::string& message) { webkit_script_message_reply_return_error_message(reply, message.c_str()); }
};

// All of the body the page sent with a request; a body that cannot be read is a failure,
// never a shorter text.
std::string body_of(WebKitURISchemeRequest* request) {
  g_autoptr(GInputStream) body = webkit_uri_scheme_request_get_http_body(request);
  std::string bytes;
  if (!body) return bytes;
  std::array<char, 65536> chunk;
  g_autoptr(GError) failure = nullptr;
  gssize read;
  while ((read = g_input_stream_read(body, chunk.data(), chunk.size(), nullptr, &failure)) > 0) bytes.append(chunk.data(), read);
  if (read < 0) throw std::runtime_error(failure->message);
  return bytes;
}

// WebKit tells the page `afterprint` only once a print has run, so a reader who cancels the
// print dialog would leave the page holding its print sheet; the page is told here instead.
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  name_printed_file(operation, webkit_web_view_get_title(view));
  if (webkit_print_operation_run_dialog(operation, window_of(GTK_WIDGET(view))) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    webkit_web_view_evaluate_javascript(view, "dispatchEvent(new Event('afterprint'))", -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  return TRUE;
}

}  // namespace

WebWindow::WebWindow(GtkApplication* app, const WindowSettings& settings, PageHost& host, bool automation)
    : app_(app),
      settings_(settings),
      host_(host),
      context_(new_web_context(app, automation)),
      zoom_(data_folder(g_application_get_application_id(G_APPLICATION(app))) / "window.ini") {
  // One page from the program itself: no cache of other pages to keep.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_, page_scheme, &WebWindow::serve, this, nullptr);
  // Secure and CORS-enabled, but never local: module scripts would then fail to load.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme);

  if (automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(&WebWindow::on_automation_started), this);
    g_application_hold(G_APPLICATION(app_));  // until the driver asks for the window
  } else {
    build(false);
  }
}

WebWindow::~WebWindow() {
  host_.window_gone();  // transfers may still report on their channels
  g_object_unref(context_);
}

WebKitWebView* WebWindow::build(bool automation) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-with-reply-received::velmora", G_CALLBACK(&WebWindow::on_command), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, command_handler, nullptr);

  WebKitSettings* web_settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(web_settings, TRUE);
  enable_feature(web_settings, "CaretPositionFromPoint");
  choose_drawing(web_settings);

  view_ = new_web_view(app_, context_, automation, content, web_settings);
  g_object_unref(web_settings);
  g_object_unref(content);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebWindow::on_decide_policy), nullptr);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&WebWindow::on_web_process_ended), this);
  g_signal_connect(view_, "print", G_CALLBACK(on_print), nullptr);
  g_signal_connect(view_, "run-file-chooser", G_CALLBACK(on_file_chooser), nullptr);
  // A page that loads again will never fetch the binary results of the page before it.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     auto* me = static_cast<WebWindow*>(self);
                     if (event == WEBKIT_LOAD_STARTED) me->host_.page_loading();
                     if (event == WEBKIT_LOAD_FINISHED) me->tell_caret_browsing();
                   }),
                   this);

  window_ = GTK_WINDOW(gtk_application_window_new(app_));
  gtk_window_set_title(window_, settings_.title.c_str());
  gtk_window_set_default_size(window_, settings_.width, settings_.height);
  gtk_window_set_resizable(window_, TRUE);
  gtk_widget_set_size_request(GTK_WIDGET(view_), settings_.min_width, settings_.min_height);
  set_content(window_, GTK_WIDGET(view_));
  g_signal_connect_swapped(view_, "close", G_CALLBACK(close_window), window_);
  watch_close_request(window_, [this] { return host_.close_requested(); });
  watch_keys(window_, [this](guint keyval, GdkModifierType modifiers) { return on_key(keyval, modifiers); });
  watch_ctrl_wheel(GTK_WIDGET(view_), [this](int steps) { zoom(-steps); });
  // WebKit hands these buttons to the page as button 0, so the page could not tell them apart.
  watch_side_buttons(GTK_WIDGET(view_), [this](int by) { emit("history-step", by < 0 ? R"({"by":-1})" : R"({"by":1})"); });
  webkit_web_view_set_zoom_level(view_, read_zoom(zoom_.file()));
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWindow*, gpointer self) {
                     auto* me = static_cast<WebWindow*>(self);
                     me->window_ = nullptr;
                     me->view_ = nullptr;
                   }),
                   this);

  screen_reader_ = std::make_unique<ScreenReaderWatch>([this](bool running) { browse_with_caret(running); });
  load_page();
  gtk_window_present(window_);
  return view_;
}

// A screen reader reads the page on by the caret WebKit moves (Orca has no reading mode of
// its own for WebKitGTK), so caret browsing is on while one runs and off otherwise. GTK's
// cursor blinking would then abort GTK 4's WebKit (an assertion in GtkTextView), so it stops.
// The page leaves the arrows to the caret meanwhile.
void WebWindow::browse_with_caret(bool on) {
  if (!view_ || on == caret_browsing_) return;
  caret_browsing_ = on;
  if (on) g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
  webkit_settings_set_enable_caret_browsing(webkit_web_view_get_settings(view_), on);
  tell_caret_browsing();
}

void WebWindow::tell_caret_browsing() { emit("caret-browsing", caret_browsing_ ? R"({"on":true})" : R"({"on":false})"); }

void WebWindow::load_page() {
  const std::string address = std::string(page_origin) + settings_.page;
  webkit_web_view_load_uri(view_, address.c_str());
}

// The window's own keys, taken before the page sees them: F7 would have WebKit turn caret
// browsing on or off behind the page's back (and GTK 4's WebKit abort as the cursor blinks);
// it follows the screen reader instead. And the zoom keys of any GTK program with a web view.
bool WebWindow::on_key(guint keyval, GdkModifierType modifiers) {
  if (keyval == GDK_KEY_F7) return true;
  if ((modifiers & (GDK_CONTROL_MASK | alt_mask)) != GDK_CONTROL_MASK) return false;
  switch (keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      zoom(1);
      return true;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      zoom(-1);
      return true;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      zoom(0);
      return true;
    default:
      return false;
  }
}

// Steps of zoom (positive: larger), or none to go back to 100 %.
void WebWindow::zoom(int steps) {
  if (!view_) return;
  const double level = steps == 0 ? 1 : zoom_step(webkit_web_view_get_zoom_level(view_), steps);
  webkit_web_view_set_zoom_level(view_, level);
  zoom_.keep(level);
}

void WebWindow::serve(WebKitURISchemeRequest* request, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ServedFile> file;
  try {
    if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0)
      file = me->host_.serve(path);
    else if (me->host_.receive(path, body_of(request)))
      file = ServedFile{"text/plain", ""};
  } catch (const std::exception& error) {
    g_autoptr(GError) failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, error.what());
    webkit_uri_scheme_request_finish_error(request, failure);
    return;
  }
  GInputStream* stream;
  gint64 length = 0;
  if (file) {
    auto* body = new std::string(std::move(file->body));
    length = static_cast<gint64>(body->size());
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer b) { delete static_cast<std::string*>(b); }, body);
    stream = g_memory_input_stream_new_from_bytes(bytes);
  } else {
    stream = g_memory_input_stream_new();
  }
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  const char* type = file ? file->content_type.c_str() : "text/plain";
  webkit_uri_scheme_response_set_content_type(response, type);
  if (!file) webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Content-Security-Policy", me->settings_.content_security_policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

gboolean WebWindow::on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  g_autofree char* text = jsc_value_to_string(message);
  me->host_.request(text ? text : "", PageReply{[pending](std::string text) { pending->done(text); },
                                                [pending](std::string failure) { pending->failed(failure); }});
  return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && g_str_has_prefix(address, page_origin)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The view never leaves the page and never opens a second window. Only the reader's own
  // click or key hands an address to the system: a script's navigation (a form, a refresh,
  // a changed location) could carry the reader's data with it.
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action) && is_external_address(address)) open_in_system(address);
  return TRUE;
}

// Everything the reader made is already on disk, so a page whose process was killed or ran
// out of memory simply starts again; a second end soon after shows a message instead of a
// blank window.
void WebWindow::on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !me->window_) return;
  const gint64 now = g_get_monotonic_time();
  if (me->restarted_at_ == 0 || now - me->restarted_at_ > restart_window_us) {
    me->restarted_at_ = now;
    me->load_page();
    return;
  }
  GtkWidget* message = gtk_label_new(stopped_message);
  wrap_label(GTK_LABEL(message));
  gtk_label_set_justify(GTK_LABEL(message), GTK_JUSTIFY_CENTER);
  gtk_widget_set_margin_start(message, 32);
  gtk_widget_set_margin_end(message, 32);
  me->view_ = nullptr;  // the window's new child takes the view's place and ends it
  set_content(me->window_, message);
}

void WebWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  const WindowSettings& settings = static_cast<WebWindow*>(self)->settings_;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, settings.product_name.c_str());
  webkit_application_info_set_version(info, settings.version[0], settings.version[1], settings.version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&WebWindow::on_create_automated_view), self);
}

WebKitWebView* WebWindow::on_create_automated_view(WebKitAutomationSession*, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  if (me->view_) return me->view_;
  WebKitWebView* view = me->build(true);
  g_application_release(G_APPLICATION(me->app_));  // the window now keeps the application
  return view;
}

void WebWindow::call_page(const char* body, GVariant* arguments) {
  if (!view_) {
    g_variant_unref(g_variant_ref_sink(arguments));
    return;
  }
  webkit_web_view_call_async_javascript_function(view_, body, -1, arguments, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr);
}

void WebWindow::deliver(int channel, std::string_view message) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "channel", g_variant_new_int32(channel));
  g_variant_builder_add(&arguments, "{sv}", "message", g_variant_new_string(std::string(message).c_str()));
  call_page("velmoraHost.deliver(channel, message)", g_variant_builder_end(&arguments));
}

void WebWindow::emit(std::string_view name, std::string_view payload) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "name", g_variant_new_string(std::string(name).c_str()));
  g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(std::string(payload).c_str()));
  call_page("velmoraHost.emit(name, payload)", g_variant_builder_end(&arguments));
}

void WebWindow::close() {
  if (window_) close_window(window_);
}

void WebWindow::bring_forward() {
  if (!window_) return;
  unminimize(window_);
  gtk_window_present(window_);
}

}  // namespace velmora::platform::gtk
