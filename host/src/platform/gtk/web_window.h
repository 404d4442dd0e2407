// The reader window: a GTK window holding a WebKit view that shows the page its host serves
// and carries the page's requests to it.
#pragma once

#include "webkit_api.h"

#include <memory>
#include <optional>
#include <string>

#include "../platform.h"
#include "screen_reader.h"
#include "zoom.h"

namespace velmora::platform::gtk {

class WebWindow final : public Window {
 public:
  // With `automation`, the window waits for a WebDriver session to ask for its view.
  WebWindow(GtkApplication* app, const WindowSettings& settings, PageHost& host, bool automation);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  void emit(std::string_view name, std::string_view payload) override;
  void deliver(int channel, std::string_view message) override;
  void bring_forward() override;
  void close() override;

  GtkWindow* gtk_window() const { return window_; }

 private:
  WebKitWebView* build(bool automation);
  void load_page();
  bool on_key(guint keyval, GdkModifierType modifiers);
  void browse_with_caret(bool on);
  void tell_caret_browsing();
  void zoom(int steps);
  void call_page(const char* body, GVariant* arguments);

  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer);
  static void on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_create_automated_view(WebKitAutomationSession*, gpointer self);

  GtkApplication* app_;
  WindowSettings settings_;
  PageHost& host_;
  WebKitWebContext* context_ = nullptr;
  GtkWindow* window_ = nullptr;  // owned by the application; cleared when destroyed
  WebKitWebView* view_ = nullptr;
  ZoomKeeper zoom_;
  std::unique_ptr<ScreenReaderWatch> screen_reader_;
  bool caret_browsing_ = false;
  gint64 restarted_at_ = 0;  // when the page was last started again after its process ended
};

}  // namespace velmora::platform::gtk
