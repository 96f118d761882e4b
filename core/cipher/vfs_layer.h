// A VFS that lies over another one passes most of its calls, and most of its
// files' calls, on unchanged: this fills those in. The VFS beneath is kept in
// the layer's pAppData.
#ifndef VELMORA_CORE_CIPHER_VFS_LAYER_H_
#define VELMORA_CORE_CIPHER_VFS_LAYER_H_

#include "core/cipher/sqlite_api.h"

namespace quorvane::cipher_internal {

// Makes `layer` a version-2 VFS named `name` whose files are `file_size`
// bytes of its own followed by a file of `base`, and whose calls other than
// xOpen and xDelete go to `base` (the layer may set its own after this).
void MakeVfsLayer(sqlite3_vfs* layer, sqlite3_vfs* base, const char* name, int file_size);

// Puts `layer` over another VFS (its files' size follows).
void SetVfsLayerBase(sqlite3_vfs* layer, sqlite3_vfs* base, int file_size);

// The VFS beneath `layer`.
inline sqlite3_vfs* VfsBeneath(sqlite3_vfs* layer) {
  return static_cast<sqlite3_vfs*>(layer->pAppData);
}

// How every layer's file begins: the engine's file, then the file of the VFS
// beneath (right behind the layer's own struct).
struct LayerFile {
  sqlite3_file base;
  sqlite3_file* real;
};

inline sqlite3_file* FileBeneath(sqlite3_file* file) {
  return reinterpret_cast<LayerFile*>(file)->real;
}

// Version-2 file methods that pass every call to the file beneath; a layer
// takes a copy and sets its own where it does more.
sqlite3_io_methods PassThroughFileMethods();

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_VFS_LAYER_H_
