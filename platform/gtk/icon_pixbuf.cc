/*
 * Converts between .ico data (base64, with or without the icon data URL prefix) and GdkPixbuf
 * pictures, and builds data URLs for file-type icons from the GTK icon theme. IconFromIcoBase64
 * decodes the text, has NearestImage cut out the directory entry nearest the wanted size as a
 * one-image .ico, feeds that to GDK's ico loader, and scales when the sizes differ.
 * PixbufToIconPixels flattens an 8-bit RGB picture into RGBA rows. FileTypeIconDataUrl chains
 * content-type guessing, theme lookup and that flattening into a data URL.
 */
#include "platform/gtk/icon_pixbuf.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/base64.h"
#include "common/string_util.h"

namespace quorvane {
namespace {

// An .ico starts with a 6-byte header (reserved, type, image count, each 16-bit little-endian),
// followed by one 16-byte entry per image.
constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;
constexpr int kSmallIcon = 16;

// Little-endian; the caller must keep at + 1 (at + 3 for Read32) inside bytes.
std::uint32_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
}

std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return Read16(bytes, at) | (Read16(bytes, at + 2) << 16);
}

// A one-image .ico of the directory entry nearest to the wanted size (the
// first of equals); empty when the directory is malformed.
std::vector<std::uint8_t> NearestImage(const std::vector<std::uint8_t>& ico, int width,
                                       int height) {
  // Reserved must be 0 and type 1 (icon); cursor files, type 2, are refused.
  if (ico.size() < kDirectoryHeader || Read16(ico, 0) != 0 || Read16(ico, 2) != 1) return {};
  const std::size_t count = Read16(ico, 4);
  // The whole directory must fit, so that the loop below never reads an entry past the end.
  if (count == 0 || ico.size() < kDirectoryHeader + count * kDirectoryEntry) return {};
  std::size_t best = 0;
  long best_distance = LONG_MAX;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kDirectoryHeader + i * kDirectoryEntry;
    // A dimension byte of 0 means 256. The distance is the sum of both differences: wanting 20x20
    // from 32x32 and 16x16 gives 24 against 8, so the 16 wins; the strict < keeps the first of
    // equal distances.
    const int w = ico[entry] == 0 ? 256 : ico[entry];
    const int h = ico[entry + 1] == 0 ? 256 : ico[entry + 1];
    const long distance = std::labs(long{w} - width) + std::labs(long{h} - height);
    if (distance < best_distance) {
      best = entry;
      best_distance = distance;
    }
  }
  // Bytes 8..11 of an entry hold the image data's size and bytes 12..15 its offset in the file.
  const std::uint32_t size = Read32(ico, best + 8);
  const std::uint32_t offset = Read32(ico, best + 12);
  // Written as size > ico.size() - offset so that offset + size cannot overflow; an empty image is
  // refused.
  if (offset > ico.size() || size > ico.size() - offset || size == 0) return {};
  std::vector<std::uint8_t> single = {0, 0, 1, 0, 1, 0};
  // The first 12 bytes of the entry, up to and including the size, are kept; only the offset is
  // rewritten.
  single.insert(single.end(), ico.begin() + static_cast<std::ptrdiff_t>(best),
                ico.begin() + static_cast<std::ptrdiff_t>(best + 12));
  // In the one-image file the data follows the header and the single entry, at byte 22.
  const std::uint32_t image_at = kDirectoryHeader + kDirectoryEntry;
  for (int shift = 0; shift < 32; shift += 8)
    single.push_back(static_cast<std::uint8_t>(image_at >> shift));
  single.insert(single.end(), ico.begin() + offset, ico.begin() + offset + size);
  return single;
}

}  // namespace

GdkPixbuf* IconFromIcoBase64(const std::string& text, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::string base64 = text;
  // Every copy of the prefix is removed, not only a leading one.
  ReplaceAll(base64, kIconDataUrlPrefix, "");
  std::vector<std::uint8_t> ico;
  if (!Base64Decode(base64, ico)) return nullptr;
  const std::vector<std::uint8_t> image = NearestImage(ico, width, height);
  if (image.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("ico", nullptr);
  if (loader == nullptr) return nullptr;
  const bool read = gdk_pixbuf_loader_write(loader, image.data(), image.size(), nullptr);
  // Close runs even when the write failed so the loader finishes; both must succeed before the
  // picture is used.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  // The loader owns this picture, so it is either referenced or copied by scaling before the
  // loader is released below.
  GdkPixbuf* picture = (read && closed) ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  GdkPixbuf* result = nullptr;
  if (picture != nullptr) {
    if (gdk_pixbuf_get_width(picture) == width && gdk_pixbuf_get_height(picture) == height) {
      result = GDK_PIXBUF(g_object_ref(picture));
    } else {
      result = gdk_pixbuf_scale_simple(picture, width, height, GDK_INTERP_BILINEAR);
    }
  }
  g_object_unref(loader);
  return result;
}

IconPixels PixbufToIconPixels(GdkPixbuf* pixbuf) {
  IconPixels icon;
  // Anything but 8-bit RGB gives back the default-constructed icon, with no pixels.
  if (pixbuf == nullptr || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    return icon;
  }
  icon.width = gdk_pixbuf_get_width(pixbuf);
  icon.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  icon.rgba.reserve(static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) *
                    4);
  for (int y = 0; y < icon.height; ++y) {
    // Rows may be padded, so each row starts at y * stride rather than right after the previous
    // row's last pixel.
    const guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < icon.width; ++x, p += channels) {
      // Pixels without alpha are written as opaque.
      icon.rgba.insert(icon.rgba.end(), {p[0], p[1], p[2], alpha ? p[3] : guchar{255}});
    }
  }
  return icon;
}

std::optional<std::string> FileTypeIconDataUrl(const std::string& path) {
  // Only the name is guessed from (no data is passed), so the file need not exist.
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  GIcon* icon = type != nullptr ? g_content_type_get_icon(type) : nullptr;
  g_free(type);
  if (icon == nullptr) return std::nullopt;
  // Forcing the size makes the theme scale whatever size it has to 16 pixels.
  GtkIconInfo* info = gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icon, kSmallIcon,
                                                     GTK_ICON_LOOKUP_FORCE_SIZE);
  g_object_unref(icon);
  if (info == nullptr) return std::nullopt;
  GdkPixbuf* picture = gtk_icon_info_load_icon(info, nullptr);
  g_object_unref(info);
  if (picture == nullptr) return std::nullopt;
  const IconPixels pixels = PixbufToIconPixels(picture);
  g_object_unref(picture);
  std::string url = IconToDataUrl(pixels);
  // A URL that is only the prefix carries no image, so it counts as none.
  if (url == kIconDataUrlPrefix) return std::nullopt;
  return url;
}

}  // namespace quorvane
