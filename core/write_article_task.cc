/*
 * Saves one diary entry and the files it names inside a single SQLite transaction. Run begins the
 * transaction, copies the entry object and hands it to a Writer. WriteAll chains the Writer's
 * steps so the first failure or cancellation skips all the rest: hash and read files, take guids
 * from stored copies and from equal files in the request, build the attachment list, adjust
 * reference counts, delete unreferenced rows, store new blobs, then rewrite the entry and its row.
 * The Writer changes the task's file lists in place and adds to total_ and complete_ under
 * TaskLock, and GetProgress reads both. Run commits only when every step succeeded and no
 * cancellation was asked for; otherwise it rolls back.
 */
#include "core/write_article_task.h"

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "common/base64.h"
#include "common/file_base64.h"
#include "common/md5.h"
#include "common/stored_literal.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/win_error.h"
#include "core/article_statements.h"
#include "core/article_writer.h"
#include "core/diary_schema.h"
#include "core/file_blob_insert.h"
#include "core/sql_transaction.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

namespace {

// Keys and text pieces are kept as StoredLiterals and decoded with DecodeLiteral or DecodeLiteralW
// at each use.
constexpr StoredLiteral kAttachKey("attach");
constexpr StoredLiteral kAttachCountKey("attach_count");
constexpr StoredLiteral kHtmlKey("html");
constexpr StoredLiteral kFilenameKey("filename");
constexpr StoredLiteral kGuidKey("guid");
constexpr StoredLiteral kEmbedAttribute(u"data-embed-file-guid=");
constexpr StoredLiteral kPlaceholderPath(u"filepath=");
constexpr StoredLiteral kPlaceholderSize(u"filesize=");
constexpr StoredLiteral kOpen(u"<");
constexpr StoredLiteral kClose(u">");
constexpr StoredLiteral kComma(u", ");

// A step that cannot read, hash or decode a file.
constexpr int kFileFailed = kErrorOutOfMemory;
// Any nonzero code stops the steps, and Run turns every nonzero result into kErrorWriteFault, so
// the status never carries this value.
constexpr int kBase64Failed = 1;

// Equal means the same hash and both size halves; names, paths and types are not compared.
bool SameContent(const ArticleFileEntry& a, const ArticleFileEntry& b) {
  return a.hash == b.hash && a.highSize == b.highSize && a.lowSize == b.lowSize;
}

void SetSize(ArticleFileEntry& item, std::int64_t size) {
  const FileSizeHalves halves = SplitFileSize(size);
  item.lowSize = halves.low_size;
  item.highSize = halves.high_size;
}

// The text the page writes in the HTML of a file it embeds before the file
// has a guid: data-embed-file-guid="filepath=<path>, filesize=<low, high>".
std::u16string EmbedPlaceholder(const ArticleFileEntry& item) {
  // For a file a.png of 5 bytes (low 5, high 0) this gives data-embed-file-guid="filepath=<a.png>,
  // filesize=<5, 0>", which must match the page's text exactly for ReplaceAllW to find it.
  const std::u16string comma = DecodeLiteralW(kComma);
  return DecodeLiteralW(kEmbedAttribute) + u'"' + DecodeLiteralW(kPlaceholderPath) +
         DecodeLiteralW(kOpen) + Utf8ToWide(item.filepath) + DecodeLiteralW(kClose) + comma +
         DecodeLiteralW(kPlaceholderSize) + DecodeLiteralW(kOpen) +
         Utf8ToWide(std::to_string(item.lowSize)) + comma +
         Utf8ToWide(std::to_string(item.highSize)) + DecodeLiteralW(kClose) + u'"';
}

// The guid goes into an attribute value: escaped, so no guid ends it.
std::u16string EmbedReference(const ArticleFileEntry& item) {
  return DecodeLiteralW(kEmbedAttribute) + u'"' + Utf8ToWide(EscapeHtml(item.guid)) + u'"';
}

}  // namespace

// One run of the task: the steps inside the transaction. Every step ends
// early on a failure (rc) or a cancellation, and later steps are skipped.
class WriteArticleTask::Writer : public BlobWriteObserver {
 public:
  // Holds references to the task and the core, so it must not outlive the Run call that makes it.
  Writer(WriteArticleTask& task, TaskManagerAbstract& core, sqlite3* db)
      : task_(task), core_(core), db_(db) {}

  // The result code of the steps; cancelled() tells whether they stopped
  // because a cancellation was requested.
  int WriteAll(ValueTree& entry);
  bool cancelled() const { return cancelled_; }

  // Called as blob pieces are written; complete_ is raised under the task lock so GetProgress
  // reads a consistent pair, and the return turns false once a cancellation has been requested.
  bool OnPieceWritten(std::int64_t bytes) override {
    {
      TaskLock lock(core_);
      task_.complete_ += bytes;
    }
    return !Cancelled();
  }

 private:
  // Once true, the flag stays true and the core is not asked again; cancelled() reports it to Run.
  bool Cancelled() {
    if (!cancelled_) cancelled_ = core_.IsCancelRequested(&task_);
    return cancelled_;
  }
  bool Stopped() const { return rc_ != SQLITE_OK || cancelled_; }
  // Returns false so the && chain in WriteAll stops at the failing step.
  bool Fail(int code) {
    rc_ = code;
    return false;
  }

  // The MD5 of the item's file; a file that cannot be read fails the write.
  bool HashFile(ArticleFileEntry& item);
  bool HashAttachments();
  bool ReadEmbeds();
  bool FindStoredCopies();
  bool FillKnownFiles();
  bool UnifyEqualFiles(std::vector<ArticleFileEntry>& items);
  bool UnifyEmbedsWithAttachments();
  bool BuildAttachList(std::string* list);
  bool DropReferences();
  bool AddReferences();
  bool DecodeContents();
  bool StoreNewContents();
  void UpdateEntry(ValueTree& entry, const std::string& attach_list);

  WriteArticleTask& task_;
  TaskManagerAbstract& core_;
  sqlite3* db_;
  int rc_ = SQLITE_OK;
  bool cancelled_ = false;
  // added, attachments and embeds, in that order, with their decoded
  // contents and how many of them carry each guid.
  std::vector<ArticleFileEntry*> combined_;
  std::vector<std::vector<std::uint8_t>> contents_;
  std::map<std::string, std::int32_t> guid_counts_;
};

bool WriteArticleTask::Writer::HashFile(ArticleFileEntry& item) {
  Md5 md5;
  const char* digest = md5.DigestFile(item.filepath);
  if (digest == nullptr) return Fail(kFileFailed);
  item.hash = digest;
  return true;
}

// Items without a filepath are not hashed here; those with a guid get the hash and size of their
// stored row in FillKnownFiles.
bool WriteArticleTask::Writer::HashAttachments() {
  for (ArticleFileEntry& item : task_.attachments_) {
    if (item.filepath.empty()) continue;
    if (!HashFile(item) || Cancelled()) return false;
  }
  return true;
}

// The file is read twice: once as base64 into item.base64, which DecodeContents later turns into
// the stored bytes, and once for its hash.
bool WriteArticleTask::Writer::ReadEmbeds() {
  for (ArticleFileEntry& item : task_.embedded_files_) {
    if (item.filepath.empty()) continue;
    if (ReadFileAsBase64(item.filepath, &item.base64) != kErrorSuccess) return Fail(kFileFailed);
    if (!HashFile(item) || Cancelled()) return false;
  }
  return true;
}

// item.guid is handed to FindStoredFile as its guid output, looked up by the hash and size the
// previous steps set.
bool WriteArticleTask::Writer::FindStoredCopies() {
  for (auto* list : {&task_.attachments_, &task_.embedded_files_}) {
    for (ArticleFileEntry& item : *list) {
      bool found = false;
      const int code = FindStoredFile(db_, item.hash, ArticleFileSize(item), &item.guid, &found);
      if (code != SQLITE_OK) return Fail(code);
      if (Cancelled()) return false;
    }
  }
  return true;
}

// Runs after FindStoredCopies, so every item holding a guid by now has its hash and size
// overwritten from that row; size is seeded with the item's own value before the read.
bool WriteArticleTask::Writer::FillKnownFiles() {
  for (auto* list : {&task_.attachments_, &task_.embedded_files_}) {
    for (ArticleFileEntry& item : *list) {
      if (item.guid.empty()) continue;
      std::int64_t size = ArticleFileSize(item);
      const int code = ReadStoredFileKey(db_, item.guid, &item.hash, &size);
      if (code != SQLITE_OK) return Fail(code);
      SetSize(item, size);
      if (Cancelled()) return false;
    }
  }
  return true;
}

// A later item of equal content takes the earlier one's guid.
bool WriteArticleTask::Writer::UnifyEqualFiles(std::vector<ArticleFileEntry>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      if (Cancelled()) return false;
      if (SameContent(items[i], items[j])) items[j].guid = items[i].guid;
    }
  }
  return true;
}

// An embed takes the guid of the first attachment with its hash.
bool WriteArticleTask::Writer::UnifyEmbedsWithAttachments() {
  for (ArticleFileEntry& embed : task_.embedded_files_) {
    if (Cancelled()) return false;
    for (const ArticleFileEntry& attachment : task_.attachments_) {
      if (Cancelled()) return false;
      if (attachment.hash == embed.hash) {
        embed.guid = attachment.guid;
        break;
      }
    }
  }
  return true;
}

// [{"filename": ..., "guid": ...}, ...] through the JSON writer, so names
// with quotes, backslashes or control characters stay valid JSON; empty
// when there is no attachment.
bool WriteArticleTask::Writer::BuildAttachList(std::string* list) {
  list->clear();
  if (task_.attachments_.empty()) return true;
  ValueTree array = ValueTree::array();
  for (const ArticleFileEntry& item : task_.attachments_) {
    if (Cancelled()) return false;
    ValueTree reference = ValueTree::object();
    reference[DecodeLiteral(kFilenameKey)] = item.filename;
    reference[DecodeLiteral(kGuidKey)] = item.guid;
    array.push_back(std::move(reference));
  }
  *list = array.dump(-1, ' ', false, ValueTree::error_handler_t::replace);
  return true;
}

// Runs before AddReferences and DeleteUnreferencedFiles, so a removed file's row is deleted only
// if nothing in this write refers to it again.
bool WriteArticleTask::Writer::DropReferences() {
  for (const ArticleFileEntry& item : task_.removed_files_) {
    const int code = DropFileReference(db_, item.guid);
    if (code != SQLITE_OK) return Fail(code);
    if (Cancelled()) return false;
  }
  return true;
}

// One call per combined item, duplicates included, so a file listed twice gets two raises.
bool WriteArticleTask::Writer::AddReferences() {
  for (const ArticleFileEntry* item : combined_) {
    const int code = AddFileReference(db_, item->hash, ArticleFileSize(*item));
    if (code != SQLITE_OK) return Fail(code);
    if (Cancelled()) return false;
  }
  return true;
}

// Contents given as base64 are decoded here; the total is what the blobs of
// the write will take.
bool WriteArticleTask::Writer::DecodeContents() {
  contents_.assign(combined_.size(), {});
  for (std::size_t i = 0; i < combined_.size(); ++i) {
    const ArticleFileEntry& item = *combined_[i];
    std::int64_t size = ArticleFileSize(item);
    if (!item.base64.empty()) {
      if (!Base64Decode(item.base64, contents_[i])) return Fail(kBase64Failed);
      size = static_cast<std::int64_t>(contents_[i].size());
    }
    TaskLock lock(core_);
    task_.total_ += size;
  }
  return true;
}

// Only the first item of each guid is considered, and a row that already holds the same hash and
// size is left alone. A new row gets referred equal to how many combined items share its guid: an
// attachment and an embed sharing guid G give one blob with referred 2. An item with neither
// base64 nor filepath inserts nothing.
bool WriteArticleTask::Writer::StoreNewContents() {
  for (std::size_t i = 0; i < combined_.size(); ++i) {
    const ArticleFileEntry& item = *combined_[i];
    bool seen = false;
    for (std::size_t k = 0; k < i && !seen; ++k) seen = combined_[k]->guid == item.guid;
    if (seen) continue;
    std::string stored_guid;
    bool stored = false;
    int code = FindStoredFile(db_, item.hash, ArticleFileSize(item), &stored_guid, &stored);
    if (code != SQLITE_OK) return Fail(code);
    if (!stored) {
      const std::int32_t referred = guid_counts_[item.guid];
      if (!item.base64.empty()) {
        code = InsertFileBlobFromMemory(db_, item.guid, contents_[i], item.type, referred, this);
      } else if (!item.filepath.empty()) {
        code = InsertFileBlobFromFile(db_, item.guid, item.type, ArticleFileSize(item), item.hash,
                                      referred, item.filepath, this);
      }
      if (code != SQLITE_OK) return Fail(code);
    }
    if (Cancelled()) return false;
  }
  return true;
}

// The rebuilt list and count are written even when the page's object lacks
// their keys: the reference counts were raised for these attachments, so
// the entry must record them.
void WriteArticleTask::Writer::UpdateEntry(ValueTree& entry, const std::string& attach_list) {
  // An entry that is not an object is left unchanged; in an object, only placeholders of embeds
  // that have a filepath are replaced, and a missing or non-string html is skipped.
  if (!entry.is_object()) return;
  entry[DecodeLiteral(kAttachCountKey)] = static_cast<std::int64_t>(task_.attachments_.size());
  if (attach_list.empty()) {
    entry[DecodeLiteral(kAttachKey)] = nullptr;
  } else {
    entry[DecodeLiteral(kAttachKey)] = attach_list;
  }
  const auto html = entry.find(DecodeLiteral(kHtmlKey));
  if (html == entry.end() || !html->is_string()) return;
  std::u16string text = Utf8ToWide(html->get_ref<const std::string&>());
  for (const ArticleFileEntry& item : task_.embedded_files_) {
    if (item.filepath.empty()) continue;
    ReplaceAllW(text, EmbedPlaceholder(item), EmbedReference(item));
  }
  *html = WideToUtf8(text);
}

// combined_ holds pointers into the task's vectors, which stay valid because nothing resizes those
// vectors after they are built. guid_counts_ is counted after unification, so items of equal
// content share one count.
int WriteArticleTask::Writer::WriteAll(ValueTree& entry) {
  std::string attach_list;
  const bool stepped = HashAttachments() && ReadEmbeds() && FindStoredCopies() &&
                       FillKnownFiles() && UnifyEqualFiles(task_.attachments_) &&
                       UnifyEmbedsWithAttachments() && UnifyEqualFiles(task_.embedded_files_) &&
                       BuildAttachList(&attach_list);
  if (!stepped) return rc_;
  for (auto* list : {&task_.further_files_, &task_.attachments_, &task_.embedded_files_}) {
    for (ArticleFileEntry& item : *list) {
      if (Cancelled()) return rc_;
      combined_.push_back(&item);
      ++guid_counts_[item.guid];
    }
  }
  if (!DropReferences() || !AddReferences()) return rc_;
  // Unreferenced rows are deleted after the counts settle and before new blobs go in; the code is
  // returned directly, without passing through rc_.
  if (const int code = DeleteUnreferencedFiles(db_); code != SQLITE_OK) return code;
  if (!DecodeContents() || !StoreNewContents()) return rc_;
  UpdateEntry(entry, attach_list);
  return WriteEntryRow(db_, entry, task_.entry_guid_);
}

WriteArticleTask::WriteArticleTask(WriteArticleRequest request)
    : DatabaseTask(kTaskTypeWriteArticle, std::move(request.path)),
      entry_(std::move(request.entry)),
      entry_guid_(std::move(request.guid)),
      removed_files_(std::move(request.removed_files)),
      further_files_(std::move(request.further_files)),
      attachments_(std::move(request.attachments)),
      embedded_files_(std::move(request.embedded_files)) {
  request_second_ = std::move(request.tag);
}

WriteArticleTask::~WriteArticleTask() = default;

// A cancellation seen before the transaction begins returns without setting any status.
void WriteArticleTask::Run(TaskManagerAbstract* core) {
  if (core->IsCancelRequested(this)) return;
  SqlTransaction transaction(*core, path_);
  if (const WinError failure = transaction.BeginAs(kErrorWriteFault); failure != kErrorSuccess) {
    set_status(failure);
    return;
  }
  int rc;
  bool cancelled = false;
  try {
    // The Writer edits a copy, so entry_ stays as the request gave it; with no entry_ the copy is
    // a null ValueTree, which UpdateEntry leaves unchanged.
    ValueTree entry = entry_ ? *entry_ : ValueTree();
    Writer writer(*this, *core, transaction.db());
    rc = writer.WriteAll(entry);
    cancelled = writer.cancelled();
  } catch (const std::exception&) {
    rc = SQLITE_NOMEM;
  }
  {
    TaskLock lock(*core);
    // Set under the lock whether the steps succeeded or not, before the commit is tried.
    write_complete_ = true;
  }
  bool committed = false;
  // Cancellation is checked again here, so a request that arrives after the last step still rolls
  // back; a failed commit becomes SQLITE_ERROR.
  if (rc == SQLITE_OK && !cancelled && !core->IsCancelRequested(this)) {
    committed = transaction.Commit();
    if (!committed) rc = SQLITE_ERROR;
  }
  if (!committed) transaction.Rollback();
  // A run cancelled with rc still SQLITE_OK is rolled back yet gets kErrorSuccess.
  set_status(rc == SQLITE_OK ? kErrorSuccess : kErrorWriteFault);
}

// Both totals are written under TaskLock by DecodeContents and OnPieceWritten.
TaskProgress WriteArticleTask::GetProgress() const { return MakeTaskProgress(total_, complete_); }

}  // namespace quorvane
