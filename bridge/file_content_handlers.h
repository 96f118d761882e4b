// Loading and saving file contents for the page: texts (also members of the
// page archive), JSON, base64 images and bytes, MD5 digests.
#ifndef VELMORA_BRIDGE_FILE_CONTENT_HANDLERS_H_
#define VELMORA_BRIDGE_FILE_CONTENT_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

PageValue LoadTextHandler(AppCall& call);
PageValue LoadCSSHandler(AppCall& call);
PageValue LoadJsonHandler(AppCall& call);
PageValue LoadTextBytesHandler(AppCall& call);
// App_GetFileBase64 and App_LoadBase64Image.
PageValue GetFileBase64Handler(AppCall& call);
PageValue GetMD5Handler(AppCall& call);
PageValue SaveTextHandler(AppCall& call);
PageValue SaveJsonHandler(AppCall& call);
PageValue SaveTextWithEncodeHandler(AppCall& call);
PageValue SaveBase64ImageHandler(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_FILE_CONTENT_HANDLERS_H_
