// For test programs that run a GLib main loop on a thread of their own:
// GLib is not instrumented, so ThreadSanitizer cannot follow how it hands a
// source from one thread to another and reports GLib's own memory. Include
// in exactly one file of the test program (the JavaScriptCore test context
// brings the same list; never both).
#ifndef VELMORA_PLATFORM_FAKE_GLIB_THREAD_CHECKS_FOR_TEST_H_
#define VELMORA_PLATFORM_FAKE_GLIB_THREAD_CHECKS_FOR_TEST_H_

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libglib-2.0.so.0\n"
         "called_from_lib:libgobject-2.0.so.0\n"
         "called_from_lib:libgio-2.0.so.0\n"
         "called_from_lib:libsoup-3.0.so.0\n";
}
#endif

#endif  // VELMORA_PLATFORM_FAKE_GLIB_THREAD_CHECKS_FOR_TEST_H_
