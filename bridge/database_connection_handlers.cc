// Opening, creating, closing, re-keying and testing diaries.
#include <string>

#include "bridge/database_handlers.h"
#include "bridge/database_page_values.h"
#include "common/secure_wipe.h"
#include "core/app_core.h"
#include "core/database_connection.h"

namespace quorvane {
namespace {

// The adapter's copy of a password (plain or as cipher text), wiped once the
// core has derived its key from it.
void WipeSecretArgument(AppCall& call, std::size_t index) {
  PageValue& argument = call.arguments[index];
  if (argument.IsString()) SecureWipe(const_cast<std::u16string&>(argument.GetString()));
}

}  // namespace

PageValue AppSQLOpen(AppCall& call) {
  const bool open = SQLOpen(*call.core, call.String(0), call.String(1), call.Bool(2), call.Int(3));
  WipeSecretArgument(call, 1);
  return PageValue::Bool(open);
}

PageValue AppSQLCreate(AppCall& call) {
  const bool created =
      SQLCreate(*call.core, call.String(0), call.String(1), StatementObjectsFromPage(call.Value(2)),
                call.Bool(3), call.Int(4));
  WipeSecretArgument(call, 1);
  return PageValue::Bool(created);
}

PageValue AppSQLClose(AppCall& call) {
  return PageValue::Bool(SQLClose(*call.core, call.String(0)));
}

// The engine is shared with WebKit and every other page of the process: it
// is shut down only once no diary connection of the process is open.
PageValue AppSQLShutdown(AppCall& /*call*/) {
  SQLShutdown();
  return PageValue();
}

PageValue AppSQLIsLocked(AppCall& call) {
  return PageValue::Bool(SQLIsLocked(*call.core, call.String(0)));
}

PageValue AppSQLIsRightPassword(AppCall& call) {
  const bool right = SQLIsRightPassword(*call.core, call.String(0), call.String(1));
  WipeSecretArgument(call, 1);
  return PageValue::Bool(right);
}

PageValue AppSQLSetPassword(AppCall& call) {
  const bool changed = SQLSetPassword(*call.core, call.String(0), call.String(1));
  WipeSecretArgument(call, 1);
  return PageValue::Bool(changed);
}

// Takes its path and does nothing.
PageValue AppConvertDatabaseTextSpace1_11(AppCall& /*call*/) { return PageValue(); }

}  // namespace quorvane
