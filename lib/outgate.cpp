// The output gate (outgate.h). Platform calls are in gatefs.h.
#include "outgate.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "gatefs.h"
#include "satutil.h"

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

std::string Lower(std::string s) {
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// Drops trailing dots and blanks from every part of the name, as Windows
// does when it opens a file ("QUIL7.CRF." and "QUIL7.CRF " are QUIL7.CRF);
// parts made of dots alone (".", "..") stay.
std::string DropTrailing(const char* path) {
  std::string out;
  std::string part;
  auto flush = [&]() {
    bool dots = !part.empty() && part.find_first_not_of('.') == std::string::npos;
    if (!dots) {
      while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    }
    out += part;
    part.clear();
  };
  for (const char* p = path; *p; ++p) {
    if (IsSep(*p)) {
      flush();
      out += *p;
    } else {
      part += *p;
    }
  }
  flush();
  return out;
}

// The host path of a system-form name, trailing dots and blanks dropped;
// "" when it can't be had.
std::string HostOf(const char* path) {
  if (!path || !*path) return "";
  std::string tidy = DropTrailing(path);
  if (tidy.empty() || IsSep(tidy.back())) return "";
  char host[GATE_PATH_SIZE];
  if (!SatHostPathTo(host, sizeof host, tidy.c_str())) return "";
  return host;
}

size_t LastSep(const std::string& p) {
  size_t a = p.find_last_of("/\\");
#ifdef _WIN32
  // "C:name" has its folder before the colon.
  if (a == std::string::npos && p.size() >= 2 && p[1] == ':') return 1;
#endif
  return a;
}

// The folder part of a host path ("." for a bare name) and the name.
std::string FolderOf(const std::string& host) {
  size_t k = LastSep(host);
  if (k == std::string::npos) return ".";
  if (k == 0) return host.substr(0, 1);
#ifdef _WIN32
  if (k == 1 && host[1] == ':') return host.substr(0, 2) + ".";
  if (k == 2 && host[1] == ':') return host.substr(0, 3);
#endif
  return host.substr(0, k);
}

std::string LeafOf(const std::string& host) {
  size_t k = LastSep(host);
  return k == std::string::npos ? host : host.substr(k + 1);
}

// A device of the system, whatever follows its name: "CON", "lpt1.txt",
// "Nul .log" (Windows opens the device for each).
bool DeviceName(const std::string& tidy) {
  std::string leaf = LeafOf(tidy);
  if (leaf.size() >= 2 && leaf[1] == ':') leaf = leaf.substr(2);
  std::string base = Lower(leaf.substr(0, leaf.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const fixed[] = {"con", "prn", "aux", "nul", "clock$", "conin$", "conout$"};
  for (const char* d : fixed)
    if (base == d) return true;
  if (base.size() < 4 || (base.compare(0, 3, "com") != 0 && base.compare(0, 3, "lpt") != 0)) return false;
  std::string n = base.substr(3);
  if (n.size() == 1 && n[0] >= '1' && n[0] <= '9') return true;
  // The superscript digits one to three are devices too: one byte in the
  // Windows code page, two in UTF-8.
  static const char* const sup[] = {"\xb9", "\xb2", "\xb3", "\xc2\xb9", "\xc2\xb2", "\xc2\xb3"};
  for (const char* d : sup)
    if (n == d) return true;
  return false;
}

// A name of the gate's own scratch files: the next run's sweep would take
// such an output for a killed run's leftover and remove it.
bool ScratchName(const std::string& tidy) {
  std::string leaf = Lower(LeafOf(tidy));
  size_t np = strlen(GATE_SCRATCH_PREFIX), ns = strlen(GATE_SCRATCH_SUFFIX);
  return leaf.size() >= np + ns && leaf.compare(0, np, GATE_SCRATCH_PREFIX) == 0 &&
         leaf.compare(leaf.size() - ns, ns, GATE_SCRATCH_SUFFIX) == 0;
}

// A colon anywhere but after a drive letter names a stream of a file
// ("TOP.tlc:alt", "TOP.tlc::$DATA"): another place of a file that is there,
// or a file of that very name where streams are not known.
bool StreamName(const char* path) {
  for (const char* p = path; *p; ++p)
    if (*p == ':' && !(p == path + 1 && isalpha((unsigned char)path[0]))) return true;
  return false;
}

bool Known(const GateFileId& id) { return id.volume != 0 || id.index != 0; }

// A name located: the file (when there) and its folder. The folder's
// identity is asked for only when a protected name of the same leaf is met
// (under Wine an open of the folder, its descriptor and a close: a run of
// map files, none of whose names meets one, asked it for every file).
struct Where {
  int kind = GATEFS_MISSING;
  GateFileId id;
  std::string full;  // full name of the file, when it exists
  std::string folderFull;  // full name of its folder (the current folder taken in)
  int folderState = 0;     // 1 folder's identity had, -1 no folder there, 0 not asked yet
  GateFileId folder;
  std::string leaf;  // lower case
};

std::string FullName(const std::string& path) {
  char buf[GATE_PATH_SIZE * 2];
  return GateFsFullName(path.c_str(), buf, sizeof buf) ? std::string(buf) : std::string();
}

Where Locate(const std::string& host) {
  Where w;
  w.kind = GateFsKind(host.c_str(), &w.id);
  if (w.kind != GATEFS_MISSING) w.full = FullName(host);
  w.folderFull = FullName(FolderOf(host));
  if (w.folderFull.empty()) w.folderState = -1;
  w.leaf = Lower(LeafOf(host));
  return w;
}

// The identity of the folder of full name name, asked for once: 1 had.
bool FolderIdentity(const std::string& name, int* state, GateFileId* id) {
  if (*state == 0) {
    GateFileId f;
    *state = !name.empty() && GateFsKind(name.c_str(), &f) == GATEFS_FOLDER && Known(f) ? 1 : -1;
    if (*state == 1) *id = f;
  }
  return *state == 1;
}

bool FolderKnown(Where& w) { return FolderIdentity(w.folderFull, &w.folderState, &w.folder); }

// 1 while the file or folder registered under name still is the one of that
// identity (its volume, when not known yet, now had): a protected file
// removed since (and its number given to a new file) no longer counts.
bool StillThere(const std::string& name, GateFileId* id) {
  GateFileId now;
  if (name.empty() || GateFsIdentity(name.c_str(), &now) == GATEFS_MISSING || now.index != id->index) return false;
  if (!id->volume) id->volume = now.volume;
  return now.volume == id->volume;
}

// One identity the gate keeps and the name to find it under again.
struct Known1 {
  GateFileId id;
  std::string name;
};

// Whether a and b (of the same index, each found under its name) are one
// file (1) or not (0): their volumes, had when not known; found under the
// same full name, they are. -1 when a can't be found under its name any
// more, -2 when b can't.
// Of two volumes, one file may yet be seen (under Wine one folder through two
// drive letters has two volume numbers); the system is asked, and one it
// can't answer counts as one file: a refusal too many rather than one too few.
int SameVolume(Known1& a, Known1& b) {
  if (!a.name.empty() && a.name == b.name) return 1;
  if (!a.id.volume && !StillThere(a.name, &a.id)) return -1;
  if (!b.id.volume && !StillThere(b.name, &b.id)) return -2;
  if (a.id.volume == b.id.volume) return 1;
  return GateFsSameFile(a.name.c_str(), b.name.c_str()) != 0 ? 1 : 0;
}

// Identities kept by index (files) or by folder index and name (names of
// files in a folder). Indexes are compared first; two of the same index are
// the same only on the same volume.
template <typename Key>
struct KnownMap {
  std::multimap<Key, Known1> m;
  void Add(const Key& k, const Known1& e) {
    auto r = m.equal_range(k);
    for (auto it = r.first; it != r.second; ++it)
      if (it->second.name == e.name) {
        it->second = e;  // the same name again: what it is now
        return;
      }
    m.emplace(k, e);
  }
  // Whether an entry of key is still the file or folder w (found under its
  // name); stale entries met on the way are dropped and counted.
  // When w's own volume can't be had (gone since), any entry still there
  // counts: a refusal too many rather than one too few.
  bool Has(const Key& k, Known1 w, unsigned long* drops) {
    auto r = m.equal_range(k);
    for (auto it = r.first; it != r.second;) {
      int same = SameVolume(it->second, w);
      if (same == -2 || (same == 1 && StillThere(it->second.name, &it->second.id))) return true;
      if (same == 0) {
        ++it;
        continue;
      }
      it = m.erase(it);  // no longer found under its name
      ++*drops;
    }
    return false;
  }
  // Drops the entries of w (and stale ones met); w itself not found any
  // more, its index alone does not decide.
  void Remove(const Key& k, Known1 w) {
    auto r = m.equal_range(k);
    for (auto it = r.first; it != r.second;) {
      int same = SameVolume(it->second, w);
      it = (same == 1 || same == -1) ? m.erase(it) : std::next(it);
    }
  }
};

// A name in a folder: the folder by its full name, its identity had when a
// name of the same leaf is first checked against it.
struct NameEntry {
  Known1 folder;
  int state = 0;  // as Where::folderState
};

struct ProtectedSet {
  KnownMap<uint64_t> ids;    // file index: the file and its full name
  std::multimap<std::string, NameEntry> names;  // lower-case name: the folder it is in
  unsigned long drops = 0;   // entries found stale or cleared so far
  unsigned long adds = 0;    // files taken in so far
  static bool HasFile(const Where& w) { return w.kind != GATEFS_MISSING && Known(w.id); }
  void Add(const Where& w) {
    ++adds;
    if (HasFile(w)) ids.Add(w.id.index, Known1{w.id, w.full});
    if (w.folderState < 0) return;
    NameEntry e{Known1{w.folderState > 0 ? w.folder : GateFileId(), w.folderFull}, w.folderState};
    auto r = names.equal_range(w.leaf);
    for (auto it = r.first; it != r.second; ++it)
      if (it->second.folder.name == e.folder.name) {
        it->second = e;  // the same name again: what it is now
        return;
      }
    names.emplace(w.leaf, e);
  }
  // Calls what(entry) for each entry of w's name in w's folder, by index
  // first (entries whose folder is gone are dropped): true when what did.
  template <typename What>
  bool EachName(Where& w, What what) {
    auto r = names.equal_range(w.leaf);
    if (r.first == r.second || !FolderKnown(w)) return false;
    for (auto it = r.first; it != r.second;) {
      NameEntry& e = it->second;
      if (!FolderIdentity(e.folder.name, &e.state, &e.folder.id)) {
        it = names.erase(it);  // no longer found under its name
        ++drops;
        continue;
      }
      if (e.folder.id.index != w.folder.index) {
        ++it;
        continue;
      }
      int r2 = what(it);
      if (r2 > 0) return true;
      if (r2 < 0) {
        it = names.erase(it);
        ++drops;
      } else {
        ++it;
      }
    }
    return false;
  }
  bool Has(Where& w) {
    if (HasFile(w) && ids.Has(w.id.index, Known1{w.id, w.full}, &drops)) return true;
    // As KnownMap::Has: 1 found, -1 stale (dropped), 0 another volume.
    return EachName(w, [&](std::multimap<std::string, NameEntry>::iterator it) {
      Known1& e = it->second.folder;
      Known1 wf{w.folder, w.folderFull};
      int same = SameVolume(e, wf);
      if (same == -2 || (same == 1 && StillThere(e.name, &e.id))) return 1;
      return same == 0 ? 0 : -1;
    });
  }
  void Remove(Where& w) {
    if (HasFile(w)) ids.Remove(w.id.index, Known1{w.id, w.full});
    unsigned long before = drops;
    EachName(w, [&](std::multimap<std::string, NameEntry>::iterator it) {
      Known1 wf{w.folder, w.folderFull};
      int same = SameVolume(it->second.folder, wf);
      return same == 1 || same == -1 ? -1 : 0;
    });
    drops = before;  // taken back on purpose, not found stale
  }
  void Clear() {
    ids.m.clear();
    names.clear();
    ++drops;
  }
};

struct GateState {
  ProtectedSet always, run;  // lasting; the files this run reads
  ProtectedSet outputs;      // the reports this run has written or is writing
  // The names the run has protected as it read them, and where they were,
  // while no entry of its set was found stale since (run.drops was
  // readDrops): a cell file a converter opens twice, or a file read once a
  // cell, is located once. Locating a file and its folder are several calls
  // of the system's each (under Wine a request to the volume manager for
  // each identity).
  std::map<std::string, Where> read;
  unsigned long readDrops = 0;
  int lastRefusal = GATE_OPEN_OK;
  int inRun = 0;  // between GateRunBegin and GateRunEnd
  unsigned counter = 0;
  std::map<FILE*, std::unique_ptr<SafeWrite>> open;  // GateFopen's files
  std::map<std::string, int> faults;  // GateTestFault: lower-case leaf, fault
  std::map<std::string, intptr_t> holds;  // scratch files of this process, held
  std::set<std::string> swept;  // folders cleared of killed runs' scratch files this run
};

// Never destroyed: a file closed by another static's destructor at exit
// still lets go of its scratch here, after this file's statics are gone.
GateState& Gate() {
  static GateState* g = new GateState();
  return *g;
}

const char* const kDrawingExt[] = {".tlc", ".usf", ".ldm", ".crf", ".dbd"};

// The drawing file kind of a lower-case leaf: its place in kDrawingExt, or
// -1 when it is none.
int DrawingKind(const std::string& leaf) {
  size_t dot = leaf.rfind('.');
  std::string ext = dot == std::string::npos ? "" : leaf.substr(dot);
  for (size_t i = 0; i < std::size(kDrawingExt); ++i)
    if (ext == kDrawingExt[i]) return (int)i;
  return -1;
}

// A port the plotter writes straight: a device (on Windows, where names are
// devices) or what the system has there that is no file nor folder.
bool IsPort(const std::string& tidy, const Where& w) {
#ifdef _WIN32
  if (DeviceName(tidy)) return true;
#else
  (void)tidy;
#endif
  return w.kind == GATEFS_OTHER;
}

// What a name can't be whatever is on the disk: a stream, a device.
int NameRule(const char* path, int kind) {
  if (StreamName(path)) return GATE_REFUSED_BAD_NAME;
  std::string tidy = DropTrailing(path);
  if (ScratchName(tidy)) return GATE_REFUSED_BAD_NAME;
  if (kind != GATE_REPORT_OR_PORT && DeviceName(tidy)) return GATE_REFUSED_NOT_A_FILE;
  return GATE_OPEN_OK;
}

int CheckHost(const std::string& host, const std::string& tidy, int kind, Where* out) {
  Where here;
  Where& w = out ? *out : here;
  w = Locate(host);
  if (kind == GATE_REPORT_OR_PORT) {
    if (IsPort(tidy, w)) return GATE_OPEN_OK;
    if (DeviceName(tidy)) return GATE_REFUSED_NOT_A_FILE;
    kind = GATE_REPORT;
  }
  if (w.kind == GATEFS_FOLDER || w.kind == GATEFS_OTHER) return GATE_REFUSED_NOT_A_FILE;
  if (w.kind == GATEFS_FILE && w.id.readOnly) return GATE_REFUSED_READ_ONLY;
  if (kind == GATE_OWN) return GATE_OPEN_OK;
  if (Gate().always.Has(w) || Gate().run.Has(w) || Gate().outputs.Has(w)) return GATE_REFUSED_PROTECTED;
  int drawing = DrawingKind(w.leaf);
  if (drawing >= 0) {
    if (kind == GATE_REPORT || kind == GATE_USER || (kind == GATE_DECODED && w.kind == GATEFS_FILE))
      return GATE_REFUSED_DRAWING_NAME;
    if (kind == GATE_LAYER_MAP && strcmp(kDrawingExt[drawing], ".ldm") != 0) return GATE_REFUSED_DRAWING_NAME;
  }
  return GATE_OPEN_OK;
}

int FaultOf(const std::string& host);
int ReplaceAs(const char* scratch, const char* path, int kind, int rights);
int AppendAs(const char* scratch, const char* path);

// The files the run may not write, as many as were ever taken in: a commit
// that finds the count as its open did needs no second look at its target.
unsigned long ProtectedAdds() { return Gate().always.adds + Gate().run.adds; }

// Holds a scratch file of this process about to be closed and not yet put
// in place or removed (while open, its own handle holds it).
void Hold(const char* scratch) {
  if (!scratch[0] || Gate().holds.count(scratch)) return;
  intptr_t hold = GateFsHold(scratch);
  if (hold) Gate().holds[scratch] = hold;
}

// Lets go of a scratch file of this process (put in place or removed).
void Release(const std::string& scratch) {
  auto it = Gate().holds.find(scratch);
  if (it == Gate().holds.end()) return;
  GateFsRelease(it->second);
  Gate().holds.erase(it);
}

void RemoveScratch(const char* scratch) {
  GateFsRemove(scratch);
  Release(scratch);
}

bool TextMode(const char* mode) { return !strchr(mode, 'b'); }

// A scratch name in the folder of host that no file has, created: the open
// scratch file, or null.
FILE* MakeScratch(const std::string& host, int text, char* scratch, size_t size) {
  std::string folder = FolderOf(host);
  size_t k = LastSep(host);
  std::string prefix = k == std::string::npos ? "" : host.substr(0, k + 1);
  GateState& g = Gate();
  int fault = FaultOf(host);
  if (fault == GATE_FAULT_NO_SCRATCH) return nullptr;
  // What killed runs left here goes first (once a run for each folder);
  // a scratch file held by a live run stays.
  if (g.swept.insert(folder).second) GateFsRemoveStale(folder.c_str(), GATE_SCRATCH_PREFIX, GATE_SCRATCH_SUFFIX);
  for (int tries = 0; tries < 100; ++tries) {
    uint32_t x = GateFsProcessNumber() * 2654435761u ^ (uint32_t)time(nullptr) * 40503u ^ (++g.counter * 2246822519u);
    x ^= x >> 15;
    x *= 2654435761u;
    x ^= x >> 13;
    char name[64];
    snprintf(name, sizeof name, GATE_SCRATCH_PREFIX "%08x" GATE_SCRATCH_SUFFIX, (unsigned)x);
    std::string s = prefix + name;
    if (s.size() + 1 > size) return nullptr;
    int clash = 0;
    FILE* f = GateFsCreateNew(s.c_str(), text, &clash);
    if (f) {
      snprintf(scratch, size, "%s", s.c_str());
      if (fault == GATE_FAULT_FULL) {
        // Every write to come fails, as on a full disk.
        Hold(scratch);
        FILE* full = freopen("/dev/full", "wb", f);
        if (!full) {
          RemoveScratch(scratch);
          scratch[0] = 0;
        }
        return full;
      }
      return f;
    }
    if (!clash) return nullptr;
  }
  return nullptr;
}

// Copies the file at from to the end of the open file to: 1 done.
int CopyInto(const char* from, FILE* to) {
  FILE* in = fopen(from, "rb");
  if (!in) return 0;
  char buf[65536];
  size_t got;
  int ok = 1;
  while ((got = fread(buf, 1, sizeof buf, in)) > 0)
    if (fwrite(buf, 1, got, to) != got) ok = 0;
  if (ferror(in)) ok = 0;
  fclose(in);
  return ok;
}

bool IsGateScratch(const char* path) {
  std::string leaf = LeafOf(path ? path : "");
  return leaf.compare(0, strlen(GATE_SCRATCH_PREFIX), GATE_SCRATCH_PREFIX) == 0;
}

int FaultOf(const std::string& host) {
  if (Gate().faults.empty()) return GATE_FAULT_NONE;
  auto it = Gate().faults.find(Lower(LeafOf(host)));
  return it == Gate().faults.end() ? GATE_FAULT_NONE : it->second;
}

// Closes the gate's own handle straight (never back through GateFclose):
// 1 when every byte was written.
int CloseOwn(QFile* q) {
  FILE* f = q->release();
  if (!f) return 1;
  int bad = ferror(f) != 0;
  if (fclose(f) != 0) bad = 1;
  return !bad;
}

void Drop(SafeWrite* sw) {
  if (!sw->f) return;
  Hold(sw->scratch);
  CloseOwn(&sw->f);
  if (sw->scratch[0]) RemoveScratch(sw->scratch);
  sw->scratch[0] = 0;
}

}  // namespace

SafeWrite::SafeWrite(SafeWrite&& o) noexcept
    : f(std::move(o.f)), kind(o.kind), append(o.append), targetKind(o.targetKind), protectedAt(o.protectedAt) {
  memcpy(path, o.path, sizeof path);
  memcpy(scratch, o.scratch, sizeof scratch);
  o.path[0] = o.scratch[0] = 0;
}

SafeWrite& SafeWrite::operator=(SafeWrite&& o) noexcept {
  if (this != &o) {
    Drop(this);
    f = std::move(o.f);
    kind = o.kind;
    append = o.append;
    targetKind = o.targetKind;
    protectedAt = o.protectedAt;
    memcpy(path, o.path, sizeof path);
    memcpy(scratch, o.scratch, sizeof scratch);
    o.path[0] = o.scratch[0] = 0;
  }
  return *this;
}

SafeWrite::~SafeWrite() { Drop(this); }

void GateProtect(const char* path) {
  GateState& g = Gate();
  if (!g.inRun) return;
  std::string host = HostOf(path);
  if (host.empty()) return;
  if (g.run.drops != g.readDrops) {
    g.read.clear();
    g.readDrops = g.run.drops;
  }
  if (g.read.count(host)) return;
  Where w = Locate(host);
  g.run.Add(w);
  g.read.emplace(host, w);
}

void GateProtectAlways(const char* path) {
  std::string host = HostOf(path);
  if (!host.empty()) Gate().always.Add(Locate(host));
}

void GateForget(const char* path) {
  std::string host = HostOf(path);
  if (host.empty()) return;
  GateState& g = Gate();
  Where w = Locate(host);
  g.run.Remove(w);  // what the run read, not what it wrote
  // Read again by any of its names, it is protected again.
  for (auto it = g.read.begin(); it != g.read.end();) {
    Where& r = it->second;
    Known1 rf{r.id, r.full}, wf{w.id, w.full};
    bool same = ProtectedSet::HasFile(w) && ProtectedSet::HasFile(r) && r.id.index == w.id.index &&
                SameVolume(rf, wf) != 0;
    if (!same && r.leaf == w.leaf && FolderKnown(w) && FolderKnown(r) && r.folder.index == w.folder.index) {
      Known1 rd{r.folder, r.folderFull}, wd{w.folder, w.folderFull};
      same = SameVolume(rd, wd) != 0;
    }
    it = same ? g.read.erase(it) : std::next(it);
  }
}

void GateRunBegin() {
  Gate().swept.clear();
  Gate().run.Clear();
  Gate().outputs.Clear();
  Gate().inRun = 1;
}

void GateRunEnd() {
  Gate().run.Clear();
  Gate().outputs.Clear();
  Gate().inRun = 0;
}

void GateReset() {
  Gate().swept.clear();
  Gate().inRun = 0;
  Gate().outputs.Clear();
  Gate().run.Clear();
  Gate().always.Clear();
  Gate().lastRefusal = GATE_OPEN_OK;
}

int GateIsProtected(const char* path) {
  std::string host = HostOf(path);
  if (host.empty()) return 0;
  Where w = Locate(host);
  return Gate().always.Has(w) || Gate().run.Has(w) || Gate().outputs.Has(w);
}

int GateDrawingName(const char* path) {
  std::string host = HostOf(path);
  if (host.empty()) return 0;
  std::string leaf = Lower(LeafOf(host));
  size_t dot = leaf.rfind('.');
  std::string ext = dot == std::string::npos ? "" : leaf.substr(dot);
  for (const char* e : kDrawingExt)
    if (ext == e) return 1;
  return 0;
}

int GateCheck(const char* path, int kind) {
  std::string host = HostOf(path);
  if (host.empty() || host.size() + 1 > GATE_PATH_SIZE) return GATE_REFUSED_BAD_NAME;
  int why = NameRule(path, kind);
  return why != GATE_OPEN_OK ? why : CheckHost(host, DropTrailing(path), kind, nullptr);
}

int GateLastRefusal() { return Gate().lastRefusal; }

int GateOpen(SafeWrite* sw, const char* path, const char* mode, int kind) {
  GateState& g = Gate();
  Drop(sw);
  sw->path[0] = sw->scratch[0] = 0;
  sw->kind = kind;
  if (!mode || (mode[0] != 'w' && mode[0] != 'a')) mode = "wb";
  std::string host = HostOf(path);
  if (host.empty() || host.size() + 1 > sizeof sw->path) {
    g.lastRefusal = GATE_REFUSED_BAD_NAME;
    return 0;
  }
  Where w;
  std::string tidy = DropTrailing(path);
  int why = NameRule(path, kind);
  if (why == GATE_OPEN_OK) why = CheckHost(host, tidy, kind, &w);
  if (why != GATE_OPEN_OK) {
    g.lastRefusal = why;
    return 0;
  }
  snprintf(sw->path, sizeof sw->path, "%s", host.c_str());
  if (kind == GATE_REPORT_OR_PORT && IsPort(tidy, w)) {
    // A port: written straight (no scratch; the close ends it).
    sw->f = QFile(fopen(host.c_str(), mode));
    g.lastRefusal = sw->f ? GATE_OPEN_OK : GATE_CANT_CREATE;
    return sw->f ? 1 : 0;
  }
  if (kind == GATE_REPORT_OR_PORT) sw->kind = kind = GATE_REPORT;
  // An append writes only what this run adds: the file as it is at the
  // commit goes before it then (AppendAs), so that another run appending
  // meanwhile keeps its part.
  sw->append = mode[0] == 'a';
  FILE* f = MakeScratch(host, TextMode(mode), sw->scratch, sizeof sw->scratch);
  if (!f) {
    sw->path[0] = sw->scratch[0] = 0;
    g.lastRefusal = GATE_CANT_CREATE;
    return 0;
  }
  sw->f = QFile(f);
  if (kind == GATE_REPORT && g.inRun) g.outputs.Add(w);  // an earlier output of this run from now on
  sw->targetKind = w.kind;
  sw->protectedAt = ProtectedAdds();
  g.lastRefusal = GATE_OPEN_OK;
  return 1;
}

int GateSetAside(SafeWrite* sw, int failed) {
  if (!sw->f) return 0;
  if (fflush(sw->f.get()) != 0) failed = 1;
  Hold(sw->scratch);
  if (!CloseOwn(&sw->f)) failed = 1;
  if (failed) {
    if (sw->scratch[0]) RemoveScratch(sw->scratch);
    sw->scratch[0] = 0;
    return 0;
  }
  return 1;
}

int GateCommit(SafeWrite* sw, int failed) {
  if (sw->f && !sw->scratch[0]) return GateSetAside(sw, failed);  // a port
  if (!sw->f) return 0;
  // The scratch is the file the target becomes (a rename keeps its
  // identity): asked of the open file, the report is known as an output
  // without locating it again once in place (under Wine each locate of a
  // file and its folder is six requests to the server, a run of map files
  // hundreds of them).
  GateFileId made;
  int known = sw->kind == GATE_REPORT && GateFsKindOf(sw->f.get(), &made) == GATEFS_FILE && Known(made);
  if (fflush(sw->f.get()) != 0 || ferror(sw->f.get())) failed = 1;
  if (failed) {
    Drop(sw);
    sw->scratch[0] = 0;
    return 0;
  }
  // A file the run came to read after the output was opened is no more its
  // place than one read before. While the run took in no file since, what
  // the open found stands: the target is not looked up again (under Wine
  // another search of its folder and requests for the folder).
  int kind = sw->targetKind;
  if (sw->kind != GATE_OWN) {
    if (ProtectedAdds() != sw->protectedAt) {
      Where w = Locate(sw->path);
      if (Gate().always.Has(w) || Gate().run.Has(w)) {
        Drop(sw);
        sw->scratch[0] = 0;
        Gate().lastRefusal = GATE_REFUSED_PROTECTED;
        return 0;
      }
      kind = w.kind;
    }
  }
  int ok;
  bool file = kind != GATEFS_FOLDER && kind != GATEFS_OTHER;
  if (sw->append) {
    Hold(sw->scratch);
    if (!CloseOwn(&sw->f)) {
      RemoveScratch(sw->scratch);
      sw->scratch[0] = 0;
      return 0;
    }
    ok = file && AppendAs(sw->scratch, sw->path);
    sw->scratch[0] = 0;
    if (ok && sw->kind == GATE_REPORT && Gate().inRun) Gate().outputs.Add(Locate(sw->path));
    return ok;
  }
  if (file && kind == GATEFS_FILE) GateFsCopyRights(sw->path, sw->scratch);
  if (file && FaultOf(sw->path) != GATE_FAULT_REPLACE && GateFsReplaceOpen(sw->f.get(), sw->path)) {
    // Every byte was written by the flush; where the system renames an open
    // file, closing it can no longer fail the file.
    CloseOwn(&sw->f);
    Release(sw->scratch);
    ok = 1;
  } else {
    Hold(sw->scratch);
    if (!CloseOwn(&sw->f)) {
      RemoveScratch(sw->scratch);
      sw->scratch[0] = 0;
      return 0;
    }
    ok = ReplaceAs(sw->scratch, sw->path, kind, 0);
  }
  sw->scratch[0] = 0;
  if (ok && sw->kind == GATE_REPORT && Gate().inRun) {
    // Its folder and name were added as it opened.
    if (known)
      Gate().outputs.ids.Add(made.index, Known1{made, FullName(sw->path)});
    else
      Gate().outputs.Add(Locate(sw->path));
  }
  return ok;
}

void GateDiscardScratch(const char* scratch) {
  if (scratch && scratch[0] && IsGateScratch(scratch)) RemoveScratch(scratch);
}

int SafeWriteReplace(const char* scratch, const char* path) { return ReplaceAs(scratch, path, -1, 1); }

int GateRemoveOwn(const char* path) {
  std::string host = HostOf(path);
  return !host.empty() && GateFsRemoveOwn(host.c_str());
}

namespace {

// SafeWriteReplace with what path is when the caller has just located it
// (-1: not known, asked here); rights 0 when the caller has given the
// scratch the target's access rights already.
int ReplaceAs(const char* scratch, const char* path, int kind, int rights) {
  if (!scratch || !scratch[0] || !path || !path[0]) return 0;
  if (kind < 0) kind = GateFsKind(path, nullptr);
  if (kind == GATEFS_FOLDER || kind == GATEFS_OTHER) {
    GateDiscardScratch(scratch);
    return 0;
  }
  if (kind == GATEFS_FILE && rights) GateFsCopyRights(path, scratch);
  if (FaultOf(path) != GATE_FAULT_REPLACE) {
    // Put in place while still held; a system that won't rename a file held
    // open is given it let go.
    int done = GateFsReplace(scratch, path);
    if (!done) {
      Release(scratch);
      done = GateFsReplace(scratch, path);
    }
    if (done) {
      Release(scratch);
      return 1;
    }
  }
  GateDiscardScratch(scratch);
  return 0;
}

// How long a commit waits for another run's append to the same file: tries
// and the pause between them.
enum { kAppendTries = 500, kAppendPauseMs = 20 };

// Puts the earlier content of path and then the part scratch holds (a
// complete scratch file, removed in any case) in the place of path: 1 done.
// The file is read and replaced under its lock, so that two runs appending
// at once each keep their part; one that finds no file there puts its part
// there only while none is.
int AppendAs(const char* scratch, const char* path) {
  int ok = 0;
  for (int tries = 0; tries < kAppendTries; ++tries) {
    intptr_t lock = 0;
    int state = GateFsLock(path, &lock);
    if (state == GATEFS_LOCK_BUSY) {
      GateFsWait(kAppendPauseMs);
      continue;
    }
    if (state == GATEFS_LOCK_MISSING) {
      int clash = 0;
      if (FaultOf(path) != GATE_FAULT_REPLACE && GateFsPlaceNew(scratch, path, &clash)) {
        Release(scratch);
        return 1;
      }
      if (clash) continue;  // another run's part is there now: after it
      break;
    }
    if (state != GATEFS_LOCK_HELD) break;
    char whole[GATE_PATH_SIZE] = "";
    FILE* f = MakeScratch(path, 0, whole, sizeof whole);
    if (f) {
      QFile q(f);
      int copied = CopyInto(path, f) && CopyInto(scratch, f);
      Hold(whole);
      if (!CloseOwn(&q)) copied = 0;
      if (copied)
        ok = ReplaceAs(whole, path, GATEFS_FILE, 1);
      else
        RemoveScratch(whole);
    }
    GateFsUnlock(lock);
    break;
  }
  RemoveScratch(scratch);
  return ok;
}

}  // namespace

FILE* GateFopen(const char* path, const char* mode, int kind) {
  std::unique_ptr<SafeWrite> sw(new SafeWrite);
  if (!GateOpen(sw.get(), path, mode, kind)) return nullptr;
  FILE* f = sw->f.get();
  Gate().open[f] = std::move(sw);
  return f;
}

int GateFclose(FILE* f, int failed) {
  if (!f) return 0;
  GateState& g = Gate();
  auto it = g.open.find(f);
  if (it == g.open.end()) {
    int bad = ferror(f) != 0;
    if (fclose(f) != 0) bad = 1;
    return !bad;
  }
  std::unique_ptr<SafeWrite> sw = std::move(it->second);
  g.open.erase(it);
  return GateCommit(sw.get(), failed);
}

void GateDropAll() {
  std::map<FILE*, std::unique_ptr<SafeWrite>> open;
  open.swap(Gate().open);
}

void GateTestFault(const char* leaf, int fault) {
  if (!leaf) {
    Gate().faults.clear();
    return;
  }
  std::string k = Lower(DropTrailing(leaf));
  if (fault == GATE_FAULT_NONE)
    Gate().faults.erase(k);
  else
    Gate().faults[k] = fault;
}
