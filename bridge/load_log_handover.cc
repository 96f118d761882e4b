#include "bridge/load_log_handover.h"

#include <chrono>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "bridge/value_tree_conversion.h"
#include "common/stored_literal.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kJsonKey("json");

// The hidden slot holding [result object, target array] between calls.
constexpr std::string_view kSlot = "__appLoadLogHandover";

}  // namespace

ScriptValuePtr LoadLogHandover::Start(ScriptContext& context, ScriptValuePtr result,
                                      std::shared_ptr<const ValueTree> list, std::int32_t year,
                                      std::int32_t month, std::int32_t day, std::u16string path) {
  Reset(context);
  if (!result || !list) return result;
  year_ = year;
  month_ = month;
  day_ = day;
  path_ = std::move(path);
  list_ = std::move(list);
  ScriptValuePtr kept = context.NewArray();
  context.SetElement(*kept, 0, *result);
  context.SetElement(*kept, 1, *context.NewArray());
  context.SetHiddenSlot(kSlot, *kept);
  return Continue(context);
}

ScriptValuePtr LoadLogHandover::Continue(ScriptContext& context) {
  if (!pending()) return nullptr;
  ScriptValuePtr kept = context.GetHiddenSlot(kSlot);
  ScriptValuePtr result = kept->IsArray() ? kept->GetElement(0) : nullptr;
  ScriptValuePtr target = kept->IsArray() ? kept->GetElement(1) : nullptr;
  if (!result || !target || !result->IsObject() || !target->IsArray()) {
    // The slot was emptied behind our back: nothing left to hand over.
    Reset(context);
    return nullptr;
  }
  if (!CopySlice(context, *target)) return nullptr;
  context.SetMember(*result, DecodeLiteral(kJsonKey), *target);
  Reset(context);
  return result;
}

bool LoadLogHandover::IsFor(std::int32_t year, std::int32_t month, std::int32_t day,
                            const std::u16string& path) const {
  return year == year_ && month == month_ && day == day_ && path == path_;
}

void LoadLogHandover::Reset(ScriptContext& context) {
  if (pending()) context.SetHiddenSlot(kSlot, *context.NewUndefined());
  ForgetDay();
}

void LoadLogHandover::ForgetDay() {
  year_ = 0;
  month_ = 0;
  day_ = 0;
  path_.clear();
  list_.reset();
  next_index_ = 0;
}

bool LoadLogHandover::CopySlice(ScriptContext& context, ScriptValue& target) {
  if (!list_ || !list_->is_array()) return true;
  const std::uint64_t size = list_->size();
  const std::uint64_t started = NowMilliseconds();
  while (next_index_ < size) {
    ScriptValuePtr entry = ValueTreeToScriptValue(context, (*list_)[next_index_]);
    context.SetElement(target, static_cast<std::uint32_t>(next_index_), *entry);
    ++next_index_;
    if (NowMilliseconds() != started) break;
  }
  return next_index_ >= size;
}

std::uint64_t LoadLogHandover::NowMilliseconds() const {
  if (clock_ != nullptr) return clock_->NowMilliseconds();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace quorvane
