#include "tests/support/PowerCutVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <vector>

namespace quarotest {
namespace {

// What one write or truncation replaced, to put back when the power goes.
struct Undo {
  sqlite3_int64 offset = 0;
  std::vector<char> before;  // the bytes that were there (up to the old end of the file)
  sqlite3_int64 sizeBefore = 0;
};

struct Layer {
  std::mutex mutex;
  sqlite3_vfs vfs{};
  sqlite3_vfs* real = nullptr;
  std::map<std::string, std::vector<Undo>> unsynced;  // by the file's full path
  std::map<std::string, std::vector<std::int64_t>> syncs;   // operation numbers, by path
  std::map<std::string, std::vector<std::int64_t>> writes;  // operation numbers, by path
  // Files made since their folder was last synced, by folder: a power cut takes them away.
  std::map<std::string, std::set<std::string>> newInFolder;
  std::int64_t operations = 0;
  std::int64_t cutAt = 0;
  bool cutTorn = false;
  std::uint32_t cutSeed = 1;
  bool off = false;
  std::uint64_t generation = 1;  // files opened under an earlier one died in a cut
};

Layer& TheLayer();

struct File {
  sqlite3_file base;  // first, so SQLite's pointer is ours
  sqlite3_file* real;
  std::string* path;  // null for a file that is not tracked
  std::uint64_t generation;
  // As SQLite's own Unix file system does: a log or journal opened with the right to create it
  // syncs its folder along with its first sync.
  bool syncsFolder;
};

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

bool Dead(const File* f) {
  Layer& layer = TheLayer();
  return layer.off || f->generation != layer.generation;
}

// Puts every tracked file back as of its last sync (or, torn, part way there). The old handles
// are dead from now on, so the files are written through handles of the layer's own.
void CutLocked(Layer& layer) {
  std::mt19937 random(layer.cutSeed);
  for (auto& [path, undos] : layer.unsynced) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;  // deleted since: a deletion counts as done
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
      if (layer.cutTorn && random() % 2 == 0) continue;  // this write made it to the disk
      if (!it->before.empty() &&
          ::pwrite(fd, it->before.data(), it->before.size(), it->offset) != static_cast<ssize_t>(it->before.size()))
        std::perror("power cut: pwrite");
      if (::ftruncate(fd, it->sizeBefore) != 0) std::perror("power cut: ftruncate");
    }
    ::close(fd);
  }
  for (const auto& [folder, made] : layer.newInFolder)
    for (const std::string& path : made) {
      ::unlink(path.c_str());
      layer.unsynced.erase(path);
    }
  layer.newInFolder.clear();
  layer.unsynced.clear();
  layer.off = true;
  layer.cutAt = 0;
}

// Counts one operation of a tracked file; true when the power went with it.
bool CountLocked(Layer& layer) {
  ++layer.operations;
  if (layer.cutAt != 0 && layer.operations >= layer.cutAt) {
    CutLocked(layer);
    return true;
  }
  return false;
}

// Remembers what [offset, offset+amount) held before it changes.
int RememberLocked(Layer& layer, File* f, sqlite3_int64 offset, sqlite3_int64 amount) {
  sqlite3_int64 size = 0;
  int rc = f->real->pMethods->xFileSize(f->real, &size);
  if (rc != SQLITE_OK) return rc;
  Undo undo;
  undo.offset = offset;
  undo.sizeBefore = size;
  const sqlite3_int64 end = std::min(size, offset + amount);
  if (end > offset) {
    undo.before.resize(static_cast<std::size_t>(end - offset));
    rc = f->real->pMethods->xRead(f->real, undo.before.data(), static_cast<int>(end - offset), offset);
    if (rc != SQLITE_OK) return rc;
  }
  layer.unsynced[*f->path].push_back(std::move(undo));
  return SQLITE_OK;
}

int Close(sqlite3_file* file) {
  File* f = Of(file);
  const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  delete f->path;
  sqlite3_free(f->real);
  return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  File* f = Of(file);
  {
    std::lock_guard lock(TheLayer().mutex);
    if (Dead(f)) return SQLITE_IOERR_READ;
  }
  return f->real->pMethods->xRead(f->real, buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  File* f = Of(file);
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  if (Dead(f)) return SQLITE_IOERR_WRITE;
  if (f->path) {
    if (CountLocked(layer)) return SQLITE_IOERR_WRITE;
    if (const int rc = RememberLocked(layer, f, offset, amount); rc != SQLITE_OK) return rc;
    layer.writes[*f->path].push_back(layer.operations);
  }
  return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  File* f = Of(file);
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  if (Dead(f)) return SQLITE_IOERR_TRUNCATE;
  if (f->path) {
    if (CountLocked(layer)) return SQLITE_IOERR_TRUNCATE;
    sqlite3_int64 current = 0;
    if (const int rc = f->real->pMethods->xFileSize(f->real, &current); rc != SQLITE_OK) return rc;
    if (current > size)
      if (const int rc = RememberLocked(layer, f, size, current - size); rc != SQLITE_OK) return rc;
  }
  return f->real->pMethods->xTruncate(f->real, size);
}

int Sync(sqlite3_file* file, int flags) {
  File* f = Of(file);
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  if (Dead(f)) return SQLITE_IOERR_FSYNC;
  if (!f->path) return f->real->pMethods->xSync(f->real, flags);
  if (CountLocked(layer)) return SQLITE_IOERR_FSYNC;
  // The simulated disk takes it; the real one is not asked, which keeps the tests quick.
  layer.unsynced.erase(*f->path);
  if (f->syncsFolder) {
    layer.newInFolder.erase(FolderOf(*f->path));
    f->syncsFolder = false;
  }
  layer.syncs[*f->path].push_back(layer.operations);
  return SQLITE_OK;
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  File* f = Of(file);
  {
    std::lock_guard lock(TheLayer().mutex);
    if (Dead(f)) return SQLITE_IOERR_FSTAT;
  }
  return f->real->pMethods->xFileSize(f->real, size);
}

// Locks keep working on dead files, so their connections can still be closed.
int Lock(sqlite3_file* file, int level) { return Of(file)->real->pMethods->xLock(Of(file)->real, level); }
int Unlock(sqlite3_file* file, int level) { return Of(file)->real->pMethods->xUnlock(Of(file)->real, level); }
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Of(file)->real->pMethods->xCheckReservedLock(Of(file)->real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
  // A size hint or chunk size would let the real file grow behind the layer's back.
  if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE) return SQLITE_OK;
  return Of(file)->real->pMethods->xFileControl(Of(file)->real, op, arg);
}
int SectorSize(sqlite3_file* file) { return Of(file)->real->pMethods->xSectorSize(Of(file)->real); }
int DeviceCharacteristics(sqlite3_file* file) {
  return Of(file)->real->pMethods->xDeviceCharacteristics(Of(file)->real);
}

int ShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
  File* f = Of(file);
  {
    std::lock_guard lock(TheLayer().mutex);
    if (Dead(f)) return SQLITE_IOERR_SHMMAP;
  }
  return f->real->pMethods->xShmMap(f->real, page, pageSize, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return Of(file)->real->pMethods->xShmLock(Of(file)->real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { Of(file)->real->pMethods->xShmBarrier(Of(file)->real); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
  return Of(file)->real->pMethods->xShmUnmap(Of(file)->real, deleteFlag);
}
// No memory-mapped reads: every read goes through Read.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {
    3,    Close,      Read,     Write,      Truncate, Sync,  FileSize, Lock, Unlock, CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  Layer& layer = *static_cast<Layer*>(vfs->pAppData);
  File* f = Of(file);
  f->base.pMethods = nullptr;
  {
    std::lock_guard lock(layer.mutex);
    if (layer.off) return SQLITE_IOERR;
    f->generation = layer.generation;
  }
  f->real = static_cast<sqlite3_file*>(sqlite3_malloc(layer.real->szOsFile));
  if (!f->real) return SQLITE_NOMEM;
  std::memset(f->real, 0, static_cast<std::size_t>(layer.real->szOsFile));
  const bool tracked = name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL));
  const bool made = tracked && (flags & SQLITE_OPEN_CREATE) && ::access(name, F_OK) != 0;
  const int rc = layer.real->xOpen(layer.real, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods) f->real->pMethods->xClose(f->real);
    sqlite3_free(f->real);
    return rc;
  }
  f->path = tracked ? new std::string(name) : nullptr;
  f->syncsFolder = tracked && (flags & SQLITE_OPEN_CREATE) && (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL));
  if (made) {
    std::lock_guard lock(layer.mutex);
    layer.newInFolder[FolderOf(name)].insert(name);
  }
  f->base.pMethods = &kMethods;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  Layer& layer = *static_cast<Layer*>(vfs->pAppData);
  {
    std::lock_guard lock(layer.mutex);
    if (layer.off) return SQLITE_IOERR_DELETE;
    layer.unsynced.erase(name);
    const auto folder = layer.newInFolder.find(FolderOf(name));
    if (folder != layer.newInFolder.end()) folder->second.erase(name);
    if (syncDir && folder != layer.newInFolder.end()) layer.newInFolder.erase(folder);
  }
  return layer.real->xDelete(layer.real, name, syncDir);
}

#define PASS(name) static_cast<Layer*>(vfs->pAppData)->real->name(static_cast<Layer*>(vfs->pAppData)->real
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) { return PASS(xAccess), name, flags, out); }
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return PASS(xFullPathname), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return PASS(xDlOpen), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { PASS(xDlError), size, out); }
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) { return PASS(xDlSym), handle, symbol); }
void DlClose(sqlite3_vfs* vfs, void* handle) { PASS(xDlClose), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return PASS(xRandomness), size, out); }
int Sleep(sqlite3_vfs* vfs, int micros) { return PASS(xSleep), micros); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return PASS(xCurrentTime), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) { return PASS(xGetLastError), size, out); }
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) { return PASS(xCurrentTimeInt64), out); }
#undef PASS

Layer& TheLayer() {
  static Layer* layer = [] {
    auto* made = new Layer;
    sqlite3_initialize();
    made->real = sqlite3_vfs_find(nullptr);
    if (!made->real || made->real->iVersion < 2) {
      std::fprintf(stderr, "power cut layer: no usable default file system in SQLite\n");
      std::abort();
    }
    sqlite3_vfs& vfs = made->vfs;
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(File));
    vfs.mxPathname = made->real->mxPathname;
    vfs.zName = "quaro-power-cut";
    vfs.pAppData = made;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) {
      std::fprintf(stderr, "power cut layer: cannot register with SQLite\n");
      std::abort();
    }
    return made;
  }();
  return *layer;
}

}  // namespace

PowerCutVfs& PowerCutVfs::Get() {
  static PowerCutVfs instance;
  TheLayer();
  return instance;
}

std::int64_t PowerCutVfs::Operations() const {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  return layer.operations;
}

void PowerCutVfs::CutAt(std::int64_t operation, bool torn, std::uint32_t seed) {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  layer.cutAt = operation;
  layer.cutTorn = torn;
  layer.cutSeed = seed;
}

void PowerCutVfs::CutNow(bool torn, std::uint32_t seed) {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  if (layer.off) return;
  layer.cutTorn = torn;
  layer.cutSeed = seed;
  CutLocked(layer);
}

bool PowerCutVfs::PowerIsOff() const {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  return layer.off;
}

void PowerCutVfs::PowerOn() {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  if (layer.off) ++layer.generation;
  layer.off = false;
  layer.operations = 0;
  layer.cutAt = 0;
  layer.syncs.clear();
  layer.writes.clear();
}

std::vector<std::int64_t> PowerCutVfs::SyncsOf(const std::string& path) const {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  const auto it = layer.syncs.find(path);
  return it == layer.syncs.end() ? std::vector<std::int64_t>{} : it->second;
}

bool PowerCutVfs::HasWritten(const std::string& path) const {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  return layer.writes.count(path) != 0;
}

std::vector<std::int64_t> PowerCutVfs::WritesOf(const std::string& path) const {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  const auto it = layer.writes.find(path);
  return it == layer.writes.end() ? std::vector<std::int64_t>{} : it->second;
}

std::int64_t PowerCutVfs::UnsyncedChanges() const {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  std::int64_t changes = 0;
  for (const auto& [path, undos] : layer.unsynced) changes += static_cast<std::int64_t>(undos.size());
  return changes;
}

}  // namespace quarotest
