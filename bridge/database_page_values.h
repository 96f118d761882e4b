// The page's values as the diary functions take them, and the diary's rows
// as the page receives them.
//
// Numbers are bound the way the page's value kinds tell them apart: a whole
// number in the signed 32-bit range is an integer, any other number a double
// (3000000000 stays 3000000000, never its 32 bits read as a negative int).
#ifndef VELMORA_BRIDGE_DATABASE_PAGE_VALUES_H_
#define VELMORA_BRIDGE_DATABASE_PAGE_VALUES_H_

#include <string>
#include <vector>

#include "bridge/page_value.h"
#include "common/value_tree.h"
#include "core/sql_row.h"
#include "core/sql_write.h"
#include "core/task_requests.h"

namespace quorvane {

// One value of a statement's "data" or of an entry object: an int, a bool,
// another number, a text or null, tested in that order; anything else binds
// nothing.
SqlBindValue BindValueFromPage(const PageValue& value);

// The statement objects of a page array: elements that are not objects, or
// whose "statement" is not a string, are skipped; "data" counts only when it
// is an array.
std::vector<SqlStatementObject> StatementObjectsFromPage(const PageValue& array);

// Each element's text as UTF-8; an element that is not a string reads as the
// empty text (a query that holds no statement).
std::vector<std::string> TextsFromPage(const PageValue& array);

// The entry object of the synchronous writer as a value tree whose numbers
// bind as BindValueFromPage says.
ValueTree EntryTreeFromPage(const PageValue& entry);

// One file record per element, in order: "guid", "hash", "filepath",
// "filename" and "base64" as UTF-8 and "type" as UTF-16 when they are
// strings, "lowSize" and "highSize" when they are int32 numbers; every other
// value, and every element that is not an object, reads as empty or 0.
std::vector<ArticleFileEntry> ArticleFileEntriesFromPage(const PageValue& array);

// The entries to delete: elements that are not objects, or whose "guid" is
// not a string, are skipped; of "embeds" only the string elements count.
std::vector<DeleteEntry> DeleteEntriesFromPage(const PageValue& array);

// A result row: its columns in column order, integers as {high, low}.
PageValue RowToPageValue(const SqlRow& row);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_DATABASE_PAGE_VALUES_H_
