#include "platform/channel/desktop_requests.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace quorvane::desktop_requests {
namespace {

ValueTree RectToTree(const ScreenRect& rect) {
  return ValueTree::array({rect.left, rect.top, rect.right, rect.bottom});
}

std::optional<ScreenRect> RectFromTree(const ValueTree& tree) {
  if (!tree.is_array() || tree.size() != 4) return std::nullopt;
  ScreenRect rect;
  if (!ReadInt32(tree[0], &rect.left) || !ReadInt32(tree[1], &rect.top) ||
      !ReadInt32(tree[2], &rect.right) || !ReadInt32(tree[3], &rect.bottom)) {
    return std::nullopt;
  }
  return rect;
}

}  // namespace

bool ReadInt32(const ValueTree& value, std::int32_t* out) {
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() >
        static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      return false;
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
      return false;
    }
  } else {
    return false;
  }
  *out = static_cast<std::int32_t>(value.get<std::int64_t>());
  return true;
}

ValueTree MonitorToTree(const MonitorArea& monitor) {
  return ValueTree{{"bounds", RectToTree(monitor.bounds)},
                   {"work", RectToTree(monitor.work_area)},
                   {"scale", monitor.scale},
                   {"primary", monitor.primary}};
}

std::optional<MonitorArea> MonitorFromTree(const ValueTree& tree) {
  if (!tree.is_object()) return std::nullopt;
  const auto bounds = tree.find("bounds");
  const auto work = tree.find("work");
  const auto scale = tree.find("scale");
  const auto primary = tree.find("primary");
  if (bounds == tree.end() || work == tree.end() || scale == tree.end() || primary == tree.end() ||
      !scale->is_number() || !primary->is_boolean()) {
    return std::nullopt;
  }
  std::optional<ScreenRect> bounds_rect = RectFromTree(*bounds);
  std::optional<ScreenRect> work_rect = RectFromTree(*work);
  if (!bounds_rect || !work_rect) return std::nullopt;
  return MonitorArea{*bounds_rect, *work_rect, scale->get<double>(), primary->get<bool>()};
}

ValueTree ClipboardToTree(const ClipboardContent& content) {
  ValueTree tree{{"readable", content.readable}};
  if (content.html) tree["html"] = *content.html;
  if (content.text) tree["text"] = *content.text;
  return tree;
}

ClipboardContent ClipboardFromTree(const ValueTree& tree) {
  ClipboardContent content;
  if (!tree.is_object()) return content;
  const auto readable = tree.find("readable");
  if (readable == tree.end() || !readable->is_boolean() || !readable->get<bool>()) return content;
  content.readable = true;
  if (const auto html = tree.find("html"); html != tree.end() && html->is_string())
    content.html = html->get<std::string>();
  if (const auto text = tree.find("text"); text != tree.end() && text->is_string())
    content.text = text->get<std::string>();
  return content;
}

}  // namespace quorvane::desktop_requests
