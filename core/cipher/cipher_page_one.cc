// Which page 1 the engine reads first when it opens a file, and whether a
// password opens it.
//
// The engine reads page 1 from the newest commit of a WAL it recovers;
// without one, after playing back a hot rollback journal, from what the
// journal restored (nothing at all when the journal empties the file);
// else from the file. After a crash the file's own page 1 may be torn while
// the log holds a good one, or may already be under a new key that the
// journal takes back: a password is judged on the page the engine will use.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/cipher/cipher_file.h"
#include "core/cipher/cipher_log_names.h"
#include "core/cipher/cipher_logs.h"
#include "core/cipher/crypto_bytes.h"

namespace quorvane::cipher_internal {
namespace {

// The keys a password gives for the salts met on the way, each derived
// once. A cipher whose key is derived already has its key for every salt.
class KeysBySalt {
 public:
  explicit KeysBySalt(PageCipher& password) : password_(password) {}

  PageCipher& For(const uint8_t* salt) {
    if (password_.key_derived()) return password_;
    for (auto& key : keys_) {
      if (std::memcmp(key->salt, salt, kPageSaltSize) == 0) return *key;
    }
    auto key = std::make_unique<PageCipher>(password_);
    std::memcpy(key->salt, salt, kPageSaltSize);
    if ((key->flags & kCipherHeaderGiven) == 0) std::memcpy(key->header, salt, kPageSaltSize);
    pageCipherDeriveKey(key.get());
    keys_.push_back(std::move(key));
    return *keys_.back();
  }

  // The password takes `key` for good.
  void Keep(const PageCipher& key) {
    if (&key != &password_) password_ = key;
  }

 private:
  PageCipher& password_;
  std::vector<std::unique_ptr<PageCipher>> keys_;
};

class OpenedFile {
 public:
  explicit OpenedFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenedFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::vector<uint8_t> ReadImage(int fd, off_t at, int size) {
  std::vector<uint8_t> image(static_cast<size_t>(size));
  if (!ReadAt(fd, image.data(), image.size(), at)) image.clear();
  return image;
}

bool AllZero(const uint8_t* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

bool SameSalt(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() >= kPageSaltSize && b.size() >= kPageSaltSize &&
         std::memcmp(a.data(), b.data(), kPageSaltSize) == 0;
}

// A journal is hot only while no other connection is writing; this
// connection holds the write lock itself while it plays one back.
bool MayBeHot(CipherFile* f) {
  int reserved = 0;
  f->real->pMethods->xCheckReservedLock(f->real, &reserved);
  return reserved == 0 || f->lock_level >= SQLITE_LOCK_RESERVED;
}

std::string LogPath(CipherFile* f, LogKind kind) {
  return ExistingLogName(std::string(f->name) + (kind == LogKind::kWal ? "-wal" : "-journal"),
                         kind);
}

// Whether playback, which ends at the first record whose tag or checksum
// fails, reaches record `last` and restores it.
bool PlaybackReaches(int fd, const JournalPlayback& journal, size_t last, PageCipher& key) {
  std::vector<uint8_t> clear;
  bool reaches = true;
  for (size_t i = 0; i <= last && reaches; ++i) {
    const JournalRecord& r = journal.records[i];
    if (r.page_number > journal.original_pages) continue;  // skipped unread
    const std::vector<uint8_t> stored = ReadImage(fd, r.image_at, journal.page_size);
    reaches = !stored.empty() && DecodeCopy(key, stored.data(), r.page_number, &clear) &&
              JournalChecksum(r.checksum_init, clear.data(), journal.page_size) == r.checksum;
  }
  WipeBytes(clear.data(), clear.size());
  return reaches;
}

// Whether any page image in the journal file, at any place a record could
// hold one (4 bytes past a multiple of 8, after its page number),
// authenticates under `key`: stale records of earlier transactions count.
bool AnyImageUnder(int fd, const JournalPlayback& journal, const PageCipher& key) {
  const off_t end = lseek(fd, 0, SEEK_END);
  const int size = journal.page_size;
  std::vector<uint8_t> image;
  for (off_t at = 4; at + size <= end; at += 8) {
    uint8_t number[4];
    if (!ReadAt(fd, number, 4, at - 4)) break;
    const uint32_t pgno = LoadBe32(number);
    if (pgno == 0 || pgno > std::max<uint32_t>(journal.original_pages, 1u << 20)) continue;
    image = ReadImage(fd, at, size);
    if (!image.empty() && pageCipherVerifyPage(key, image.data(), pgno)) return true;
  }
  return false;
}

enum class Source { kNone, kEmpty, kFound, kRefused };

struct Choice {
  Source source = Source::kNone;
  std::vector<uint8_t> stored;
};

// The newest page 1 of the commits that recovering the WAL keeps.
Choice FromWal(CipherFile* f, KeysBySalt& keys, const std::vector<uint8_t>& file_page) {
  OpenedFile wal(LogPath(f, LogKind::kWal));
  const int size = wal.fd() >= 0 ? WalPageSize(wal.fd()) : 0;
  if (size == 0) return {};
  const off_t first = FirstWalPage1(wal.fd());
  const std::vector<uint8_t> salt_image =
      first >= 0 ? ReadImage(wal.fd(), first, kPageSaltSize) : file_page;
  if (salt_image.size() < kPageSaltSize) return {};
  PageCipher& key = keys.For(salt_image.data());
  const int saved = key.page_size;
  key.page_size = size;
  const off_t at = WalPage1AfterRecovery(wal.fd(), key);
  std::vector<uint8_t> stored = at >= 0 ? ReadImage(wal.fd(), at, size) : std::vector<uint8_t>();
  if (stored.empty() || !pageCipherVerifyPage(key, stored.data(), 1)) {
    key.page_size = saved;
    return {};
  }
  keys.Keep(key);
  return {Source::kFound, std::move(stored)};
}

// What playing back a hot journal does to page 1.
Choice FromJournal(CipherFile* f, KeysBySalt& keys, const std::vector<uint8_t>& file_page) {
  if (!MayBeHot(f)) return {};
  OpenedFile file(LogPath(f, LogKind::kJournal));
  if (file.fd() < 0 || !JournalInForce(file.fd())) return {};
  const JournalPlayback journal = ReadJournal(file.fd());
  if (!journal.in_force) return {};
  if (journal.original_pages == 0) return {Source::kEmpty, {}};
  const auto page1 = std::find_if(journal.records.begin(), journal.records.end(),
                                  [](const JournalRecord& r) { return r.page_number == 1; });
  if (page1 == journal.records.end()) return {};  // the transaction left page 1 as it was
  std::vector<uint8_t> stored = ReadImage(file.fd(), page1->image_at, journal.page_size);
  if (stored.empty()) return {};
  PageCipher& key = keys.For(stored.data());
  const int saved = key.page_size;
  key.page_size = journal.page_size;
  if (pageCipherVerifyPage(key, stored.data(), 1)) {
    // The journal is under this password. A record torn before page 1 ends
    // playback there; the file was not written then, and its page 1 counts.
    const size_t index = static_cast<size_t>(page1 - journal.records.begin());
    if (!PlaybackReaches(file.fd(), journal, index, key)) {
      key.page_size = saved;
      return {};
    }
    keys.Keep(key);
    return {Source::kFound, std::move(stored)};
  }
  key.page_size = saved;
  // The password fails the journal's page 1: it is another key's, or the
  // record was torn by the cut, before the journal was synced and the file
  // written. A torn record keeps the salt it had, or zeros; otherwise some
  // other image in the journal shows the file's key to be the journal's.
  if (SameSalt(stored, file_page) || AllZero(stored.data(), kPageSaltSize) ||
      file_page.size() < kPageSaltSize) {
    return {};
  }
  PageCipher& file_key = keys.For(file_page.data());
  const int file_saved = file_key.page_size;
  file_key.page_size = journal.page_size;
  const bool ours = AnyImageUnder(file.fd(), journal, file_key);
  file_key.page_size = file_saved;
  return ours ? Choice{} : Choice{Source::kRefused, {}};
}

}  // namespace

PageOne PageOneFor(CipherFile* f, PageCipher& cipher) {
  const sqlite3_int64 file_size = RealSize(f);
  if (file_size == 0) return {PageOne::kEmpty, {}};
  std::vector<uint8_t> file_page(
      static_cast<size_t>(std::clamp<sqlite3_int64>(file_size, 0, kMaxPageSize)));
  if (file_page.empty() ||
      RealRead(f, file_page.data(), static_cast<int>(file_page.size()), 0) != SQLITE_OK) {
    file_page.clear();
  }
  KeysBySalt keys(cipher);
  Choice choice = FromWal(f, keys, file_page);
  if (choice.source == Source::kNone) choice = FromJournal(f, keys, file_page);
  PageOne page;
  switch (choice.source) {
    case Source::kEmpty:
      page.state = PageOne::kEmpty;
      break;
    case Source::kRefused:
      page.state = PageOne::kRefused;
      break;
    case Source::kFound:
      page.state = PageOne::kFound;
      page.stored = std::move(choice.stored);
      break;
    case Source::kNone:
      page.state = PageOne::kRefused;
      if (file_page.size() < kPageSaltSize) break;
      PageCipher& key = keys.For(file_page.data());
      const int size = pageCipherFindPageSize(key, file_page.data(), file_page.size());
      if (size == 0) break;
      keys.Keep(key);
      file_page.resize(static_cast<size_t>(size));
      page.state = PageOne::kFound;
      page.stored = std::move(file_page);
      break;
  }
  WipeBytes(file_page.data(), file_page.size());
  return page;
}

bool LooksEncrypted(CipherFile* f) {
  std::vector<uint8_t> head(sizeof(kSqliteFileMagic));
  const sqlite3_int64 size = RealSize(f);
  if (size <= 0) return false;
  head.resize(static_cast<size_t>(std::min<sqlite3_int64>(size, sizeof(kSqliteFileMagic))));
  if (RealRead(f, head.data(), static_cast<int>(head.size()), 0) != SQLITE_OK) return false;
  if (MayBeHot(f)) {
    // A hot journal's page 1 is what counts once it is played back.
    OpenedFile file(LogPath(f, LogKind::kJournal));
    if (file.fd() >= 0 && JournalInForce(file.fd())) {
      const JournalPlayback journal = ReadJournal(file.fd());
      for (const JournalRecord& r : journal.records) {
        if (r.page_number != 1) continue;
        std::vector<uint8_t> image = ReadImage(file.fd(), r.image_at, sizeof(kSqliteFileMagic));
        if (!image.empty()) head = std::move(image);
        break;
      }
    }
  }
  return head.size() < sizeof(kSqliteFileMagic) ||
         std::memcmp(head.data(), kSqliteFileMagic, head.size()) != 0;
}

}  // namespace quorvane::cipher_internal
