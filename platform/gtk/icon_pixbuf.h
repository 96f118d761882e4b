// Icons between the page's .ico data URLs and GDK pictures.
#ifndef VELMORA_PLATFORM_GTK_ICON_PIXBUF_H_
#define VELMORA_PLATFORM_GTK_ICON_PIXBUF_H_

#include <optional>
#include <string>

#include "common/icon_image.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace quorvane {

// The picture of an icon data URL (or its bare base64 text; every copy of
// the prefix is removed) at `width` x `height`: the .ico's image nearest in
// size is decoded (GDK's reader would take the largest) and scaled when its
// size differs. Null for text that is no .ico; the caller owns the result.
GdkPixbuf* IconFromIcoBase64(const std::string& text, int width, int height);

// The pixels of a picture (any channel layout GDK gives), not premultiplied.
IconPixels PixbufToIconPixels(GdkPixbuf* pixbuf);

// The 16-pixel icon of the content type that the file's name suggests, from
// the icon theme, as an icon data URL; nullopt when the theme has none.
// Needs GTK to be initialised.
std::optional<std::string> FileTypeIconDataUrl(const std::string& path);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_ICON_PIXBUF_H_
