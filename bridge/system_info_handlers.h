// System information and small services: GUIDs, digests, error texts, fonts,
// the language, memory, clocks, monitors, the program's version, the
// full-screen and screen-saver states, beeps and sounds; file-type icons.
#ifndef VELMORA_BRIDGE_SYSTEM_INFO_HANDLERS_H_
#define VELMORA_BRIDGE_SYSTEM_INFO_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

PageValue CreateGUIDHandler(AppCall& call);
PageValue GetBase64StringMD5Handler(AppCall& call);
PageValue GetCipherHandler(AppCall& call);
PageValue GetErrorTextHandler(AppCall& call);
PageValue GetFontsHandler(AppCall& call);
PageValue GetGlobalCipherHandler(AppCall& call);
PageValue GetLanguageIDHandler(AppCall& call);
PageValue GetMemoryHandler(AppCall& call);
PageValue GetNearestMonitorRectHandler(AppCall& call);
PageValue GetStartupTimeHandler(AppCall& call);
PageValue GetTickTimeHandler(AppCall& call);
PageValue GetVersionHandler(AppCall& call);
PageValue IsDebugHandler(AppCall& call);
PageValue IsFullscreenGameRunningHandler(AppCall& call);
PageValue IsScreenSaverRunningHandler(AppCall& call);
PageValue IsWindowsVersionGreaterEqualHandler(AppCall& call);
PageValue MessageBeepHandler(AppCall& call);
PageValue PlaySoundHandler(AppCall& call);
PageValue ReleaseCaptureHandler(AppCall& call);
PageValue GetIconBase64Handler(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_SYSTEM_INFO_HANDLERS_H_
