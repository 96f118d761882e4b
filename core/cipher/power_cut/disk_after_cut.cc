// What the disk holds after a power cut at a recorded moment.
#include <algorithm>
#include <fstream>
#include <random>

#include "core/cipher/power_cut/power_cut_disk.h"

namespace quorvane::power_cut {
namespace {

// The record replayed up to a cut: what each file holds durably, the
// changes to it since its last sync, and likewise for the folder's names.
struct Replay {
  std::vector<std::vector<uint8_t>> synced;
  std::vector<std::vector<size_t>> unsynced;
  std::map<std::string, int> synced_names;
  std::vector<size_t> unsynced_names;
};

void WriteAt(std::vector<uint8_t>& content, int64_t offset, const uint8_t* data, size_t size) {
  const size_t end = static_cast<size_t>(offset) + size;
  if (content.size() < end) content.resize(end, 0);
  std::copy(data, data + size, content.begin() + offset);
}

void Apply(const Change& c, std::vector<uint8_t>& content) {
  if (c.kind == Change::kWrite) WriteAt(content, c.offset, c.data.data(), c.data.size());
  if (c.kind == Change::kTruncate) content.resize(static_cast<size_t>(c.offset), 0);
}

void ApplyName(const Change& c, std::map<std::string, int>& names) {
  if (c.kind == Change::kCreate) names[c.name] = c.file;
  if (c.kind == Change::kRemove) names.erase(c.name);
}

Replay ReplayUpTo(const Recording& record, size_t cut) {
  Replay r;
  r.synced = record.first_contents;
  r.unsynced.resize(r.synced.size());
  r.synced_names = record.first_names;
  for (size_t i = 0; i < cut && i < record.changes.size(); ++i) {
    const Change& c = record.changes[i];
    switch (c.kind) {
      case Change::kCreate:
      case Change::kRemove:
        r.unsynced_names.push_back(i);
        break;
      case Change::kWrite:
      case Change::kTruncate:
        r.unsynced[c.file].push_back(i);
        break;
      case Change::kSync:
        for (size_t u : r.unsynced[c.file]) Apply(record.changes[u], r.synced[c.file]);
        r.unsynced[c.file].clear();
        break;
      case Change::kFolderSync:
        for (size_t u : r.unsynced_names) ApplyName(record.changes[u], r.synced_names);
        r.unsynced_names.clear();
        break;
    }
  }
  return r;
}

// One sector's part of a write, and whether it lands.
struct Piece {
  size_t change;
  int64_t from, to;
  bool lands;
};

// One file after the cut: what was synced, then the changes since.
//
// A disk writes whole sectors, each with what the file held in it when it
// was written: a sector lands with its newest content or keeps what was
// synced, whichever write of it the outage asks about last decides. Of a
// torn write some sectors land and some do not. Writes that grow the file
// land in the order they were made, as a file system that writes data
// before the size that covers it does: after the first one lost or torn
// (its sectors landing in order up to a lost one) no later one lands.
// Writes past the size a lost truncation set went to space that truncation
// freed: they are lost with it.
std::vector<uint8_t> FileAfterCut(const Recording& record, const std::vector<uint8_t>& synced,
                                  const std::vector<size_t>& unsynced,
                                  const std::function<Landing(size_t)>& landing,
                                  const Outage& outage) {
  std::vector<Piece> pieces;
  std::map<int64_t, size_t> newest;                    // sector -> its last piece
  int64_t size = static_cast<int64_t>(synced.size());  // as the writer saw it
  int64_t freed_from = -1;
  bool growth_stopped = false;
  for (size_t u : unsynced) {
    const Change& c = record.changes[u];
    const Landing l = landing(u);
    if (c.kind == Change::kTruncate) {
      if (l == Landing::kLost)
        freed_from = freed_from < 0 ? c.offset : std::min(freed_from, c.offset);
      size = c.offset;
      continue;
    }
    const int64_t end = c.offset + static_cast<int64_t>(c.data.size());
    const bool grows = end > size;
    size = std::max(size, end);
    bool lands =
        l != Landing::kLost && !(freed_from >= 0 && end > freed_from) && !(grows && growth_stopped);
    if (grows && (!lands || l == Landing::kTorn)) growth_stopped = true;
    size_t sector = 0;
    for (int64_t at = c.offset; at < end; ++sector) {
      const int64_t sector_end = std::min<int64_t>(end, (at / kSectorSize + 1) * kSectorSize);
      if (lands && l == Landing::kTorn && !outage.sector_landed(u, sector)) {
        pieces.push_back({u, at, sector_end, false});
        lands = !grows;  // a growing write lands in order
      } else {
        pieces.push_back({u, at, sector_end, lands});
      }
      newest[at / kSectorSize] = pieces.size() - 1;
      at = sector_end;
    }
  }
  // Apply everything in order; a piece lands as its sector's newest does.
  std::vector<uint8_t> content = synced;
  size_t next = 0;
  for (size_t u : unsynced) {
    const Change& c = record.changes[u];
    if (c.kind == Change::kTruncate) {
      if (landing(u) != Landing::kLost) Apply(c, content);
      continue;
    }
    for (; next < pieces.size() && pieces[next].change == u; ++next) {
      const Piece& p = pieces[next];
      if (!pieces[newest[p.from / kSectorSize]].lands) continue;
      WriteAt(content, p.from, c.data.data() + (p.from - c.offset),
              static_cast<size_t>(p.to - p.from));
    }
  }
  return content;
}

Outage Fixed(std::function<Landing(size_t)> landing, bool first_sector_landed = true) {
  return {std::move(landing), [first_sector_landed](size_t, size_t sector) {
            return (sector == 0) == first_sector_landed;
          }};
}

}  // namespace

std::vector<size_t> UnsyncedChanges(const Recording& record, size_t cut) {
  const Replay r = ReplayUpTo(record, cut);
  std::vector<size_t> out = r.unsynced_names;
  for (const auto& changes : r.unsynced) out.insert(out.end(), changes.begin(), changes.end());
  std::sort(out.begin(), out.end());
  return out;
}

void DiskAfterCut(const Recording& record, size_t cut, const Outage& outage,
                  const std::string& folder) {
  Replay r = ReplayUpTo(record, cut);
  std::map<std::string, int> names = r.synced_names;
  // A file system keeps its own records (names, sizes) in order: a
  // truncation lands only after every file made, removed or truncated
  // before it.
  std::vector<size_t> metadata = r.unsynced_names;
  for (const auto& changes : r.unsynced) {
    for (size_t u : changes) {
      if (record.changes[u].kind == Change::kTruncate) metadata.push_back(u);
    }
  }
  std::sort(metadata.begin(), metadata.end());
  size_t metadata_landed_up_to = cut;  // the first metadata change lost
  for (size_t u : metadata) {
    if (outage.landing(u) == Landing::kLost) {
      metadata_landed_up_to = u;
      break;
    }
  }
  auto landing = [&](size_t u) {
    const Landing l = outage.landing(u);
    if (record.changes[u].kind != Change::kTruncate || u <= metadata_landed_up_to) return l;
    return Landing::kLost;
  };
  for (size_t u : r.unsynced_names) {
    if (landing(u) != Landing::kLost) ApplyName(record.changes[u], names);
  }
  for (const auto& [name, file] : names) {
    const std::vector<uint8_t> content =
        FileAfterCut(record, r.synced[file], r.unsynced[file], landing, outage);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
  }
}

Outage EverythingLanded() {
  return Fixed([](size_t) { return Landing::kWhole; });
}

Outage NothingUnsyncedLanded() {
  return Fixed([](size_t) { return Landing::kLost; });
}

Outage AllButOneLanded(size_t lost) {
  return Fixed([lost](size_t i) { return i == lost ? Landing::kLost : Landing::kWhole; });
}

Outage OneTorn(size_t torn, bool first_sector_landed) {
  return Fixed([torn](size_t i) { return i == torn ? Landing::kTorn : Landing::kWhole; },
               first_sector_landed);
}

// Each change's fate comes from its own index and the seed, so that asking
// twice gives the same answer.
Outage RandomOutage(uint64_t seed) {
  auto draw = [seed](size_t change, size_t salt) {
    std::seed_seq sequence{seed, static_cast<uint64_t>(change), static_cast<uint64_t>(salt)};
    std::mt19937_64 random(sequence);
    return random() % 100;
  };
  return {[draw](size_t i) {
            const auto roll = draw(i, 0);
            return roll < 50 ? Landing::kWhole : roll < 80 ? Landing::kLost : Landing::kTorn;
          },
          [draw](size_t i, size_t sector) { return draw(i, sector + 1) < 50; }};
}

}  // namespace quorvane::power_cut
