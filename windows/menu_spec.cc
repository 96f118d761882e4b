/*
 * Reads the page's JSON menu lists into MenuItem trees and turns them into the entries a popup
 * menu shows. Fields that are missing or of the wrong type keep MenuItem's defaults. Context-menu
 * items take ids from a shared counter, while tray items carry the page's own id.
 */
#include "windows/menu_spec.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

// Leaves `field` untouched when the key is missing or not a string, so the default survives.
void ReadString(const ValueTree& object, const char* key, std::string& field) {
  auto found = object.find(key);
  if (found != object.end() && found->is_string()) field = found->get<std::string>();
}

void ReadBool(const ValueTree& object, const char* key, bool& field) {
  auto found = object.find(key);
  if (found != object.end() && found->is_boolean()) field = found->get<bool>();
}

}  // namespace

void ParseMenuSpec(std::vector<MenuItem>& items, const ValueTree& list, int& counter) {
  if (!list.is_array()) return;
  for (const ValueTree& element : list) {
    if (!element.is_object()) continue;
    MenuItem item;
    ReadString(element, "command", item.command);
    ReadString(element, "label", item.label);
    ReadBool(element, "enabled", item.enabled);
    ReadBool(element, "checked", item.checked);
    ReadString(element, "tag", item.tag);
    ReadBool(element, "separator", item.separator);
    // The counter is shared through the recursion, so ids stay unique across the whole tree. A
    // parent takes its id before its submenu is read.
    item.id = counter++;
    auto sub = element.find("sub");
    if (sub != element.end() && sub->is_array()) ParseMenuSpec(item.sub, *sub, counter);
    items.push_back(std::move(item));
  }
}

const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& item : items) {
    if (item.id == id) return &item;
    // An item is checked before its own submenu, and that submenu before the later siblings.
    if (const MenuItem* found = FindMenuItem(item.sub, id)) return found;
  }
  return nullptr;
}

std::vector<MenuItem> ParseTrayMenu(const ValueTree& list) {
  std::vector<MenuItem> items;
  if (!list.is_array()) return items;
  for (const ValueTree& element : list) {
    if (!element.is_object()) continue;
    MenuItem item;
    auto id = element.find("id");
    // A number beyond 32 bits is no int to the page's lists.
    if (id != element.end() && id->is_number_integer()) {
      const std::int64_t value = id->get<std::int64_t>();
      if (value >= INT32_MIN && value <= INT32_MAX) item.id = static_cast<int>(value);
    }
    ReadString(element, "label", item.label);
    ReadBool(element, "separator", item.separator);
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<MenuEntry> ToMenuEntries(const std::vector<MenuItem>& items) {
  std::vector<MenuEntry> entries;
  entries.reserve(items.size());
  for (const MenuItem& item : items) {
    MenuEntry entry;
    entry.id = item.id;
    entry.label = item.label;
    entry.separator = item.separator;
    // Separators and items with a submenu keep MenuEntry's defaults for the check box and greying.
    if (!item.separator && item.sub.empty()) {
      entry.check_item = item.checked;
      entry.checked = item.checked;
      entry.enabled = item.enabled;
    }
    entry.sub = ToMenuEntries(item.sub);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace quorvane
