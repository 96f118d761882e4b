/*
 * Accepts only the four guid-bearing table names, compared exactly and case-sensitively.
 */
#include "core/diary_schema.h"

namespace quorvane {
namespace diary {

bool IsTableWithGuid(std::string_view table) {
  return table == kLogsTable || table == kFilesTable || table == kImportLogsTable ||
         table == kImportFilesTable;
}

}  // namespace diary
}  // namespace quorvane
