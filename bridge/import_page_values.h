// The page's two analysis objects, handed back to start an import, read key by
// key into the import's records: the dominant file-name pattern (the report's
// "inf") and the heading, date and time appearance (its "appears"). A missing
// key, or one holding another kind of value, leaves its field at the default;
// arrays count as objects, as they do in the page.
#ifndef VELMORA_BRIDGE_IMPORT_PAGE_VALUES_H_
#define VELMORA_BRIDGE_IMPORT_PAGE_VALUES_H_

#include <optional>

#include "bridge/page_value.h"
#include "import/appear_records.h"
#include "import/import_records.h"

namespace quorvane {

// {ok false, no reason, no best} unless `value` is an object; "best" is
// present whenever the page's "best" is an object. "count" is taken only as
// a whole 32-bit number, "coverage" and "confidence" as any number.
DominantResult DominantResultFromPage(const PageValue& value);

// Absent unless `value` is an object. The heading pattern is read from the
// object itself, the date and time patterns from its "date" and "time".
std::optional<TextAppears> TextAppearsFromPage(const PageValue& value);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_IMPORT_PAGE_VALUES_H_
