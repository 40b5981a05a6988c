// The matrix router's settings, node-list reading, track choice, bus
// drawing and run. The result cell goes to a scratch file that replaces the
// old one only when the whole run went through.
#include "mx.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "cellwalk.h"
#include "cnvtlc.h"
#include "host.h"
#include "namecheck.h"
#include "orient.h"
#include "outgate.h"
#include "q7tlcrw.h"
#include "satsetup.h"
#include "satlib.h"
#include "satutil.h"

const char* const MxKeys[MX_SLOTS + 1] = {
    "cln=", "cfn=", "nfn=", "cec=", "nbl=", "nbw=", "nbs=", "cbl=", "cbw=", "cbs=", "ntl=", "ctl=", "dtl=",
    "bxy=", "wr2=", "path=", "box=", "igs=", "txt=", "npk=", "sst=", "sbs=", "sbl=", "hor=", "vrt=", "pos=",
    "neg=", "clf=", "crt=", "exb=", "stp=", "sce=", "old=", "lft=", "top=", "rgt=", "bot=", nullptr};
const char* const MxDefaults[MX_SLOTS] = {
    "?", "?.tlc", "?.nod", "?.tlc", "49", "3", "8", "51", "3", "8", "4", "5", "6", "0.", "QuilMx.log", "Y", "N",
    "N", "Y", "N", "N", "Y", "N", "Y", "N", "Y", "N", "Y", "N", "N", "N", "N", "N", "0", "0", "0", "0"};

namespace {

char* Slot(int i) { return UsfSlot(i); }

void SetSlot(int i, const char* v) { snprintf(Slot(i), SAT_SLOT_SIZE, "%s", v); }

// A path setting fixed into fixed, and put back only whole.
void SlotPathFix(int slot, char* fixed, size_t size) {
  if (!PathFixTo(fixed, size, Slot(slot))) fixed[0] = '\0';
  SettingPathPut(Slot(slot), SAT_SLOT_SIZE, fixed);
}

int Aborted() { return SatFrame.abortFlag; }

void Log(const char* text) { LogList(text, 2); }

void LogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void LogF(const char* fmt, ...) {
  char t[SAT_TEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(t, sizeof t, fmt, ap);
  va_end(ap);
  Log(t);
}

int ErrorF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int ErrorF(const char* fmt, ...) {
  char t[SAT_TEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(t, sizeof t, fmt, ap);
  va_end(ap);
  LogF("%s\n", t);
  ErrorShow(t);
  return 0;
}

// A warning with OK and Cancel; Cancel stops the run. 1 on OK.
int AskF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int AskF(const char* fmt, ...) {
  char t[SAT_TEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(t, sizeof t, fmt, ap);
  va_end(ap);
  LogF("%s\n", t);
  if (HostMsgBox(t, nullptr, HOST_CAP_WARNING, HOST_OKCANCEL) == HOST_IDCANCEL) {
    SatFrame.abortFlag = 1;
    return 0;
  }
  return 1;
}

int SameName(const std::string& a, const char* b) { return SatStricmp(a.c_str(), b) == 0; }

void Upper(char* s) {
  for (; *s; ++s) *s = (char)std::toupper((unsigned char)*s);
}

// Drive ("C:"), folder (with its separator) and base name of a tidied path.
void Split(const char* path, char* drive, char* folder, char* base, size_t size) {
  drive[0] = folder[0] = base[0] = '\0';
  if (path[0] && path[1] == ':') {
    snprintf(drive, 4, "%.2s", path);
    path += 2;
  }
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  snprintf(folder, size, "%.*s", (int)(name - path), path);
  const char* dot = std::strrchr(name, '.');
  size_t n = dot ? (size_t)(dot - name) : std::strlen(name);
  snprintf(base, size, "%.*s", (int)n, name);
}

int64_t Units(double v, double s) {
  double u = std::fabs(std::trunc(v * s));
  if (!(u < 1e9)) u = 1e9;
  return u < 2 ? 2 : (int64_t)u;
}

int LayerHeld(int slot) {
  long v = SettingInt(MxKeys[slot], UsfSlot(slot));
  return v < 1 ? 1 : (v > MX_LAYER_MAX ? MX_LAYER_MAX : (int)v);
}

// ---- writing, with the header's counts and extent ----

void Take(MxState& st, int64_t x, int64_t y) {
  if (!st.anyDrawn) {
    st.xl = st.xr = x;
    st.yb = st.yt = y;
    st.anyDrawn = 1;
    return;
  }
  st.xl = std::min(st.xl, x);
  st.xr = std::max(st.xr, x);
  st.yb = std::min(st.yb, y);
  st.yt = std::max(st.yt, y);
}

void PutBox(MxState& st, int lyr, int64_t l, int64_t b, int64_t r, int64_t t) {
  TLCb = {lyr, (int32_t)l, (int32_t)b, (int32_t)r, (int32_t)t};
  WriteB();
  st.nb++;
  Take(st, l, b);
  Take(st, r, t);
}

void PutPath(MxState& st, int lyr, int64_t w, const int32_t* x, const int32_t* y, int n) {
  TLCp.lyr = lyr;
  TLCp.w = (int32_t)w;
  TLCp.nv = n;
  int64_t h = std::llabs(w) / 2;
  for (int i = 0; i < n; ++i) {
    TLCp.x[i] = x[i];
    TLCp.y[i] = y[i];
    Take(st, x[i] - h, y[i] - h);
    Take(st, x[i] + h, y[i] + h);
  }
  st.np += WriteP();
  st.nv += n;
}

void PutText(MxState& st, int lyr, int64_t size, int o, int64_t x, int64_t y, const char* s) {
  TLCt.lyr = lyr;
  TLCt.size = (int32_t)size;
  TLCt.o = o;
  TLCt.x = (int32_t)x;
  TLCt.y = (int32_t)y;
  snprintf(TLCt.text, sizeof TLCt.text, "%s", s);
  int len = (int)std::strlen(TLCt.text);
  TLCt.nv = len ? (len - 1) / 8 + 2 : 2;
  WriteT();
  st.np++;
  st.nv += TLCt.nv;
  Take(st, x, y);
}

void PutCell(MxState& st, const char* name, int o, int64_t x, int64_t y) {
  snprintf(TLCc[0].name, sizeof TLCc[0].name, "%s", name);
  TLCc[0].o = o;
  TLCc[0].x = (int32_t)x;
  TLCc[0].y = (int32_t)y;
  WriteC(0);
  st.nc++;
  int i = GetCinfo(name);
  if (i) {
    const CellInfo& c = Cells.cell[i];
    int32_t xs[2] = {c.l, c.r}, ys[2] = {c.b, c.t};
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        int32_t px = xs[a], py = ys[b];
        OrientXY(o, &px, &py);
        Take(st, px + x, py + y);
      }
  } else {
    Take(st, x, y);
  }
}

// ---- cell files read record by record ----

struct CellRecs {
  std::vector<CnvBox> boxes;
  std::vector<std::pair<CnvBox, std::vector<int32_t>>> paths;  // lyr, w, nv in the box; points x y x y ..
  std::vector<CnvText> texts;
  std::vector<CnvCell> cells;
};

// 0 when the file is missing (1 in *missing) or a record can't be read (the
// message shown with what as its first word).
int ReadCell(const char* name, CellRecs& out, const char* what, int* missing) {
  auto in = std::make_unique<TlcIn>();
  std::memset(in.get(), 0, sizeof *in);
  auto p = std::make_unique<CnvPath>();
  *missing = 0;
  char file[SAT_PATH_SIZE];
  snprintf(file, sizeof file, "%s.tlc", name);
  if (!SatHostPathTo(in->path, sizeof in->path, file)) {
    *missing = 1;
    return 0;
  }
  TlcCopyCut(in->name, name, NAMLEN, 0);
  TlcRewind(in.get());
  if (!in->open) {
    *missing = 1;
    return 0;
  }
  const char* line;
  int ok = 1;
  while (ok && (line = TlcNextLine(in.get())) != nullptr) {
    switch (TlcLineKind(line)) {
      case TLC_BOX: {
        CnvBox b;
        if (!ReadB(in.get(), &b)) {
          ok = ErrorF("%sBox Record Read Error in %s", what, name);
          break;
        }
        out.boxes.push_back(b);
        break;
      }
      case TLC_PATH: {
        if (!ReadP(in.get(), p.get())) {
          ok = ErrorF("%sPath Record Read Error in %s", what, name);
          break;
        }
        CnvBox head = {p->lyr, p->w, p->nv, 0, 0};
        std::vector<int32_t> pts;
        for (int i = 0; i < p->nv; ++i) {
          pts.push_back(p->x[i]);
          pts.push_back(p->y[i]);
        }
        out.paths.push_back({head, pts});
        break;
      }
      case TLC_TEXT: {
        CnvText t;
        if (!ReadT(in.get(), &t)) {
          ok = ErrorF("%sText Record Read Error in %s", what, name);
          break;
        }
        out.texts.push_back(t);
        break;
      }
      case TLC_CELL: {
        CnvCell c;
        if (!ReadC(in.get(), &c)) {
          ok = ErrorF("%sCell Record Read Error in %s", what, name);
          break;
        }
        out.cells.push_back(c);
        break;
      }
      case TLC_HDR: {
        CnvHdr h;
        ReadH(in.get(), &h);
        break;
      }
      default:
        break;
    }
  }
  char cut[96];
  if (ok && !TlcReadWhole(in.get(), cut, sizeof cut)) ok = ErrorF("%s%s", what, cut);
  TlcCloseRead(in.get());
  return ok;
}

void ConnectorEnd(MxState& st, int64_t x, int64_t y, const CellRecs* smash) {
  if (!st.set.sce) {
    PutCell(st, st.set.endBase, 0, x, y);
    return;
  }
  if (!smash) return;
  for (const CnvBox& b : smash->boxes) PutBox(st, b.lyr, b.l + x, b.b + y, b.r + x, b.t + y);
  for (const auto& p : smash->paths) {
    int n = p.first.r;
    std::vector<int32_t> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
      xs[i] = (int32_t)(p.second[2 * i] + x);
      ys[i] = (int32_t)(p.second[2 * i + 1] + y);
    }
    PutPath(st, p.first.lyr, p.first.l, xs.data(), ys.data(), n);
  }
}

// The pieces of a cell's boxes and paths on the layers that conduct (every
// layer when conducts is null), in half units: a path whose legs all run
// along an axis by each leg, any other path or polygon by its points'
// extent, widened by half the width on every side (which holds extended
// ends and square corners too).
void PiecesOf(const CellRecs& recs, const unsigned char* conducts, std::vector<MxPiece>& out) {
  auto conducting = [&](int lyr) { return !conducts || (lyr >= 1 && lyr <= MX_LAYER_MAX && conducts[lyr]); };
  for (const CnvBox& b : recs.boxes)
    if (conducting(b.lyr))
      out.push_back({b.lyr, 2 * (int64_t)std::min(b.l, b.r), 2 * (int64_t)std::min(b.b, b.t),
                     2 * (int64_t)std::max(b.l, b.r), 2 * (int64_t)std::max(b.b, b.t)});
  for (const auto& p : recs.paths) {
    int n = (int)p.second.size() / 2;
    if (n < 1 || !conducting(p.first.lyr)) continue;
    int64_t w = std::llabs((int64_t)p.first.l);
    auto X = [&](int i) { return 2 * (int64_t)p.second[2 * i]; };
    auto Y = [&](int i) { return 2 * (int64_t)p.second[2 * i + 1]; };
    bool legs = w > 0 && n > 1;
    for (int i = 1; legs && i < n; ++i) legs = X(i) == X(i - 1) || Y(i) == Y(i - 1);
    if (legs) {
      for (int i = 1; i < n; ++i)
        out.push_back({p.first.lyr, std::min(X(i), X(i - 1)) - w, std::min(Y(i), Y(i - 1)) - w,
                       std::max(X(i), X(i - 1)) + w, std::max(Y(i), Y(i - 1)) + w});
      continue;
    }
    MxPiece e = {p.first.lyr, INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (int i = 0; i < n; ++i) {
      e.l = std::min(e.l, X(i) - w);
      e.r = std::max(e.r, X(i) + w);
      e.b = std::min(e.b, Y(i) - w);
      e.t = std::max(e.t, Y(i) + w);
    }
    out.push_back(e);
  }
}

// The gap between two pieces: the larger of the two axes' (0 when they
// touch, negative when they overlap).
int64_t PieceGap(const MxPiece& a, const MxPiece& b) {
  return std::max(std::max(a.l - b.r, b.l - a.r), std::max(a.b - b.t, b.b - a.t));
}

// A cut: a layer of the end cell that is neither bus layer; it joins
// whatever it lies on.
bool Cut(const MxState& st, int lyr) {
  return lyr >= 1 && lyr <= MX_LAYER_MAX && st.conducts[lyr] && lyr != st.set.nbl && lyr != st.set.cbl;
}

bool Meet(const MxState& st, int a, int b) { return a == b || Cut(st, a) || Cut(st, b); }

// A point along the bus (u) and across it (v) as x, y.
void XY(const MxState& st, int64_t u, int64_t v, int64_t* x, int64_t* y) {
  if (st.set.hor) {
    *x = u;
    *y = v;
  } else {
    *x = v;
    *y = u;
  }
}

void Segment(MxState& st, int lyr, int64_t w, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (st.set.boxes) {
    int64_t h = w / 2;
    if (y0 == y1)
      PutBox(st, lyr, std::min(x0, x1), y0 - h, std::max(x0, x1), y0 + h);
    else
      PutBox(st, lyr, x0 - h, std::min(y0, y1), x0 + h, std::max(y0, y1));
  } else {
    int32_t xs[2] = {(int32_t)x0, (int32_t)x1}, ys[2] = {(int32_t)y0, (int32_t)y1};
    PutPath(st, lyr, w, xs, ys, 2);
  }
}

int SpanOverlap(const MxSpan& s, int64_t lo, int64_t hi) { return s.lo <= hi && lo <= s.hi; }

}  // namespace

// ---- settings ----

MxState::MxState() {
  lists[0] = {"omit", MX_OMITS, SAT_SLOT_SIZE, &omit[0][0]};
  lists[1] = {nullptr, 0, 0, nullptr};
}

SatUsfList* MxLists(MxState& st) { return st.lists; }

const MxSlotConn* MxConnFind(const MxPlaced& p, int n) {
  if (n <= 0 || n >= MX_CONNECTORS) return nullptr;
  for (const MxSlotConn& c : p.conn)
    if (c.num == n) return &c;
  return nullptr;
}

int TextNumber(const char* text) {
  const char* p = text;
  while (*p && !std::isdigit((unsigned char)*p)) ++p;
  if (!*p) return 0;
  long v = 0;
  while (std::isdigit((unsigned char)*p)) {
    if (v < 100000000) v = v * 10 + (*p - '0');
    ++p;
  }
  return (int)v;
}

int MxOmitted(const MxState& st, const char* name) {
  if (!name[0]) return 0;
  for (int i = 0; i < MX_OMITS; ++i)
    if (st.omit[i][0] && SatStricmp(st.omit[i], name) == 0) return 1;
  return 0;
}

void MxSetupApply(MxState& st, int check) {
  MxSet& s = st.set;
  // 1. The original cell.
  Upper(Slot(MX_CLN));
  snprintf(s.cell, sizeof s.cell, "%.*s", (int)NAMLEN, Slot(MX_CLN));
  if (check) {
    CellNameCheck(Slot(MX_CLN), 0);
    if (Slot(MX_CLN)[0]) CellExists(Slot(MX_CLN), 0);
  }
  // 2. Result, node and connector-end files: drive, folder and base name;
  // the extensions are fixed.
  struct File {
    int slot;
    char *drive, *folder, *base;
  };
  char d[4], f[SAT_PATH_SIZE];
  const File files[3] = {{MX_CFN, s.resultDrive, s.resultFolder, s.resultBase},
                         {MX_NFN, s.nodeDrive, s.nodeFolder, s.nodeBase},
                         {MX_CEC, d, f, s.endBase}};
  for (const File& fl : files) {
    char fixed[SAT_PATH_SIZE];
    SlotPathFix(fl.slot, fixed, sizeof fixed);
    Split(fixed, fl.drive, fl.folder, fl.base, SAT_PATH_SIZE);
    if (check && fl.base[0]) FileNameCheck(fl.base);
  }
  // 3. Log.
  if (!Slot(MX_WR2)[0]) SetSlot(MX_WR2, "QuilMx.log");
  {
    char fixed[SAT_PATH_SIZE];
    SlotPathFix(MX_WR2, fixed, sizeof fixed);
  }
  // Layers are held to the layers a drawing can have; the field shows it.
  struct Lay {
    int slot;
    int* value;
  };
  const Lay lays[5] = {{MX_NBL, &s.nbl}, {MX_CBL, &s.cbl}, {MX_NTL, &s.ntl}, {MX_CTL, &s.ctl}, {MX_DTL, &s.dtl}};
  for (const Lay& l : lays) {
    *l.value = LayerHeld(l.slot);
    char t[16];
    snprintf(t, sizeof t, "%d", *l.value);
    // One that is no number keeps its text: the run is refused by its name.
    if (!SettingBad(MxKeys[l.slot])) SetSlot(l.slot, t);
  }
  s.nbw = SettingReal(MxKeys[MX_NBW], Slot(MX_NBW));
  s.nbs = SettingReal(MxKeys[MX_NBS], Slot(MX_NBS));
  s.cbw = SettingReal(MxKeys[MX_CBW], Slot(MX_CBW));
  s.cbs = SettingReal(MxKeys[MX_CBS], Slot(MX_CBS));
  s.bxy = SettingReal(MxKeys[MX_BXY], Slot(MX_BXY));
  // 4. Flags; of each radio pair the deciding key.
  UsfFlag(MX_PATH);
  s.boxes = UsfFlag(MX_BOX);
  s.igs = UsfFlag(MX_IGS);
  s.txt = UsfFlag(MX_TXT);
  s.npk = UsfFlag(MX_NPK);
  s.sst = UsfFlag(MX_SST);
  s.shortFirst = UsfFlag(MX_SBS);
  UsfFlag(MX_SBL);
  s.hor = UsfFlag(MX_HOR);
  UsfFlag(MX_VRT);
  s.pos = UsfFlag(MX_POS);
  UsfFlag(MX_NEG);
  UsfFlag(MX_CLF);
  s.right = UsfFlag(MX_CRT);
  s.exb = UsfFlag(MX_EXB);
  s.stp = UsfFlag(MX_STP);
  s.sce = UsfFlag(MX_SCE);
  s.old = UsfFlag(MX_OLD);
  // 5. The window stays on the screen.
  SatRectFit(MX_LFT, MX_TOP, MX_RGT, MX_BOT);
}

void MxRunValuesSet(MxState& st) {
  double s = st.scale;
  MxRunValues& r = st.run;
  r.nbw = Units(st.set.nbw, s);
  r.nbs = Units(st.set.nbs, s);
  r.cbw = Units(st.set.cbw, s);
  r.cbs = Units(st.set.cbs, s);
  double base = std::trunc(st.set.bxy * s);
  if (!(std::fabs(base) < 1e9)) base = base < 0 ? -1e9 : 1e9;
  double q = base / (double)r.nbs;
  r.base = (int64_t)std::trunc(base <= 0 ? q - 0.5 : q + 0.5) * r.nbs;
  if (!st.set.pos) r.nbs = -r.nbs;
}

// ---- node list ----

int MxNodeBusBuild(MxState& st, const char* text, size_t size) {
  st.buses.clear();
  const char* base = st.set.nodeBase;
  size_t pos = 0;
  std::string line;
  auto next = [&]() -> bool {
    if (pos >= size) return false;
    size_t e = pos;
    while (e < size && text[e] != '\n') ++e;
    line.assign(text + pos, e - pos);
    pos = e < size ? e + 1 : e;
    while (!line.empty() && ((unsigned char)line.back() <= ' ' || (unsigned char)line.back() > '~')) line.pop_back();
    return true;
  };
  // The block of the whole name, any case.
  bool found = false;
  while (next()) {
    if (line.size() >= 2 && line[0] == '[') {
      size_t close = line.find(']');
      std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      if (SatStricmp(name.c_str(), base) == 0) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    ErrorF("Node List Block [%s] Not Found in the Node File", base);
    return 0;
  }
  int bus = -1;
  bool any = false;
  while (next()) {
    if (SatStricmp(line.c_str(), "::") == 0) break;
    if (!line.empty() && line[0] == '[') break;  // a block without its closing line
    size_t colon = line.find(':');
    if (colon != std::string::npos && !(line[0] == ' ' || line[0] == '\t')) {
      any = true;
      std::string name = line.substr(0, colon);
      // The extractor writes "NAME:N": a number that is no whole number is a
      // damaged list, not node 0 or the digits it starts with.
      long seq = 0;
      if (SettingWhole(line.c_str() + colon + 1, &seq) != SETNUM_OK)
        return ErrorF("Node %.40s in the Node File has No Node Number: \"%.40s\"", name.c_str(), line.c_str() + colon + 1);
      if (MxOmitted(st, name.c_str()) || name.empty()) {
        bus = -1;
        continue;
      }
      if ((int)st.buses.size() >= MX_MAX_BUSES) {
        ErrorF("Too Many Node Buses ... the Limit is %d", (int)MX_MAX_BUSES);
        return 0;
      }
      MxBus b;
      b.name = name;
      b.seq = (int)seq;
      b.lo = INT64_MAX;
      b.hi = INT64_MIN;
      // Pins the extractor could not name are no net: routing them as one
      // would short them.
      if (name == "?") {
        b.unrouted = 1;
        LogF("Node ? Left Unrouted: its Pins could Not be Named by the Extractor");
        st.skipped++;
      }
      st.buses.push_back(b);
      bus = (int)st.buses.size() - 1;
      continue;
    }
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      if (bus < 0 || st.buses[(size_t)bus].unrouted) continue;
      size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) MxNodeListMatch(st, line.substr(i, j - i).c_str(), bus);
        if (Aborted()) return 0;
        i = j;
      }
    }
  }
  if (!any) LogF("Node List Block [%s] Holds No Nodes ... Nothing Routed", base);
  return Aborted() ? 0 : 1;
}

void MxNodeListMatch(MxState& st, const char* entry, int bus) {
  if (Aborted() || bus < 0 || bus >= (int)st.buses.size()) return;
  const char* dot = std::strchr(entry, '.');
  if (!dot) return;
  std::string dev(entry, (size_t)(dot - entry));
  long whole = 0;
  if (SettingWhole(dot + 1, &whole) != SETNUM_OK || whole < INT32_MIN || whole > INT32_MAX) {
    ErrorF("Connector \"%.40s\" in Node List is Not a Connector Number", entry);
    return;
  }
  int num = (int)whole;
  const MxPlaced* cell = nullptr;
  for (const MxPlaced& p : st.placed)
    if (SameName(p.dev, dev.c_str())) {
      cell = &p;
      break;
    }
  if (!cell) {
    ErrorF("Device Name %s in Node List is Not on a Cell", dev.c_str());
    return;
  }
  if (num == 0) return;
  const MxSlotConn* slot = MxConnFind(*cell, num);
  if (!slot) {
    st.skipped++;
    AskF("Connector %d in Node List is Not a Connector on Cell %s ... Bus not Made", num, cell->name.c_str());
    return;
  }
  MxBus& b = st.buses[(size_t)bus];
  if ((int)b.conns.size() >= MX_MAX_CONN_BUSES) {
    ErrorF("Too Many Connector Buses on Node %s ... the Limit is %d", b.name.c_str(), (int)MX_MAX_CONN_BUSES);
    return;
  }
  MxConnBus c = {cell->x + slot->x, cell->y + slot->y, num, (int)(cell - st.placed.data())};
  b.conns.push_back(c);
  int64_t along = st.set.hor ? c.x : c.y;
  b.lo = std::min(b.lo, along);
  b.hi = std::max(b.hi, along);
}

void MxConnectorText(MxState& st) {
  int64_t p = st.run.cbs;
  int64_t lo = st.set.hor ? st.L : st.B, hi = st.set.hor ? st.R : st.T;
  bool any = false;
  for (MxBus& b : st.buses) {
    if (!b.seq || b.conns.empty()) continue;
    any = true;
    if (!st.set.right)
      b.lo = lo - 2 * p + std::llabs((int64_t)std::fmod((double)lo, (double)p));
    else
      b.hi = hi + 2 * p - std::llabs((int64_t)std::fmod((double)hi, (double)p));
  }
  if (!any)
    AskF("Connector Text is Missing on Node List Cell %s ... No Connector Ends to Extend", st.set.nodeBase);
}

void MxBusSort(MxState& st) {
  std::vector<MxBus>& v = st.buses;
  for (size_t i = 0; i + 1 < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j) {
      int64_t li = v[i].hi - v[i].lo, lj = v[j].hi - v[j].lo;
      if (st.set.shortFirst ? lj > li : lj < li) std::swap(v[i], v[j]);
    }
}

void MxTrackInit(MxState& st) {
  st.tracks.assign(st.buses.size() + 1, {});
  st.track = 0;
  st.steps = 0;
}

int MxTrackFind(MxState& st, int64_t lo, int64_t hi) {
  if (lo > hi) std::swap(lo, hi);
  int top = (int)st.tracks.size() - 1;
  int chosen = 0;
  for (int t = top; t >= 0; --t) {
    bool hit = false;
    for (const MxSpan& s : st.tracks[(size_t)t])
      if (SpanOverlap(s, lo, hi)) {
        hit = true;
        break;
      }
    if (hit) {
      chosen = t + 1;
      break;
    }
  }
  if (chosen >= (int)st.tracks.size()) st.tracks.resize((size_t)chosen + 1);
  if ((int)st.tracks[(size_t)chosen].size() >= MX_MAX_SPANS) {
    ErrorF("Too Many Buses on Track %d ... the Limit is %d", chosen, (int)MX_MAX_SPANS);
    return -1;
  }
  st.tracks[(size_t)chosen].push_back({lo, hi});
  return chosen;
}

namespace {

// The frame of the node buses: u along them, v across.
MxPiece Frame(const MxState& st, const MxPiece& p) {
  return st.set.hor ? p : MxPiece{p.lyr, p.b, p.l, p.t, p.r};
}

// A straight bus from (x0, y0) to (x1, y1) of width w, in half units: a path
// ends flush with its points, a box reaches w / 2 either side.
MxPiece BusPiece(const MxState& st, int lyr, int64_t w, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t h = st.set.boxes ? 2 * (w / 2) : w;
  if (y0 == y1) return {lyr, 2 * std::min(x0, x1), 2 * y0 - h, 2 * std::max(x0, x1), 2 * y0 + h};
  return {lyr, 2 * x0 - h, 2 * std::min(y0, y1), 2 * x0 + h, 2 * std::max(y0, y1)};
}

// The connector-end cell placed at (x, y): its pieces, each on its layer, in
// the frame of the node buses.
std::vector<MxPiece> EndPieces(const MxState& st, int64_t x, int64_t y) {
  std::vector<MxPiece> out;
  for (const MxPiece& e : st.end) out.push_back(Frame(st, {e.lyr, e.l + 2 * x, e.b + 2 * y, e.r + 2 * x, e.t + 2 * y}));
  return out;
}

// What a new piece of a node may not come near: the pieces of other nodes
// already made and the placed cells' metal not its own, on a layer it meets,
// closer than that layer's spacing. Kept in columns along the node buses so
// that a piece looks only at its neighbours; a piece across many columns (a
// node bus across the cell) is kept apart and always looked at.
struct PieceGuard {
  struct Item {
    MxPiece p;        // in the frame of the node buses
    int owner;        // bus index; -1 metal of no node or of several
    int placed, num;  // the placed cell and a pin of that metal (0 none)
  };
  const MxState* st = nullptr;
  std::vector<Item> items;
  std::unordered_map<int64_t, std::vector<int>> columns;
  std::vector<int> wide;
  int64_t column = 1;  // half units
  int64_t space = 2;   // the widest spacing of any layer, half units
  int64_t clear[MX_LAYER_MAX + 1] = {};

  int64_t Col(int64_t u) const { return u >= 0 ? u / column : -((-u + column - 1) / column); }

  void Add(const MxPiece& p, int owner, int placed = -1, int num = 0) {
    int i = (int)items.size();
    items.push_back({p, owner, placed, num});
    int64_t c0 = Col(p.l), c1 = Col(p.r);
    if (c1 - c0 > 64) {
      wide.push_back(i);
      return;
    }
    for (int64_t c = c0; c <= c1; ++c) columns[c].push_back(i);
  }

  // A layer keeps its own spacing; a cut against a layer it joins keeps the
  // larger of the two.
  int64_t Clear(int a, int b) const {
    int64_t ca = a >= 1 && a <= MX_LAYER_MAX ? clear[a] : 2, cb = b >= 1 && b <= MX_LAYER_MAX ? clear[b] : 2;
    return std::max(ca, cb);
  }

  bool Near(const Item& k, const MxPiece& q, int owner) const {
    if (k.owner == owner && owner >= 0) return false;
    if (!Meet(*st, k.p.lyr, q.lyr)) return false;
    return PieceGap(k.p, q) < Clear(k.p.lyr, q.lyr);
  }

  // The first piece of another node (or metal of none) that q would come
  // nearer than the spacing; null when none.
  const Item* Hit(const MxPiece& q, int owner) const {
    for (int i : wide)
      if (Near(items[(size_t)i], q, owner)) return &items[(size_t)i];
    int64_t c0 = Col(q.l - space), c1 = Col(q.r + space);
    if (c1 - c0 >= (int64_t)items.size()) {
      for (const Item& k : items)
        if (Near(k, q, owner)) return &k;
      return nullptr;
    }
    for (int64_t c = c0; c <= c1; ++c) {
      auto it = columns.find(c);
      if (it == columns.end()) continue;
      for (int i : it->second)
        if (Near(items[(size_t)i], q, owner)) return &items[(size_t)i];
    }
    return nullptr;
  }

  const Item* Hit(const std::vector<MxPiece>& qs, int owner) const {
    for (const MxPiece& q : qs)
      if (const Item* k = Hit(q, owner)) return k;
    return nullptr;
  }

  void Add(const std::vector<MxPiece>& qs, int owner) {
    for (const MxPiece& q : qs) Add(q, owner);
  }

  std::string Name(const Item& k) const {
    if (k.owner >= 0) return "Node " + st->buses[(size_t)k.owner].name;
    const std::string& dev = st->placed[(size_t)k.placed].dev;
    if (k.num) return "Pin " + dev + "." + std::to_string(k.num);
    return "Device " + dev;
  }
};

// The grid of a bus layer less the widest thing laid on it across that
// grid (its bus, or the end's piece there or a cut of the end, which joins
// that layer), in half units: how far apart the router lays the pieces of
// two nodes on neighbouring tracks or pins.
int64_t GridSpace(const MxState& st, int lyr, int64_t pitch, int64_t width, bool acrossTracks) {
  int64_t widest = 2 * width;
  for (const MxPiece& e : st.end) {
    if (!Meet(st, e.lyr, lyr)) continue;
    MxPiece f = Frame(st, e);
    widest = std::max(widest, acrossTracks ? f.t - f.b : f.r - f.l);
  }
  return 2 * std::llabs(pitch) - widest;
}

// Each layer's spacing: on the node-bus layer that of the node grid, on the
// connector-bus layer that of the connector grid, but no more than the
// narrowest gap the placed cells themselves keep on that layer (a gap their
// designer drew there); a cut only may not touch. Never less than one unit,
// so that nothing of two nodes touches.
void GuardSet(const MxState& st, PieceGuard& g) {
  g.st = &st;
  for (int l = 1; l <= MX_LAYER_MAX; ++l) g.clear[l] = 2;
  int64_t node = GridSpace(st, st.set.nbl, st.run.nbs, st.run.nbw, true);
  int64_t conn = GridSpace(st, st.set.cbl, st.run.cbs, st.run.cbw, false);
  int64_t* lay[2] = {&g.clear[st.set.nbl], &g.clear[st.set.cbl]};
  *lay[0] = node;
  *lay[1] = st.set.cbl == st.set.nbl ? std::min(node, conn) : conn;
  for (int i = 0; i < 2; ++i) {
    int l = i ? st.set.cbl : st.set.nbl;
    if (st.cellGap[l] > 0) *lay[i] = std::min(*lay[i], st.cellGap[l]);
    *lay[i] = std::max<int64_t>(2, *lay[i]);
  }
  g.space = std::max(g.clear[st.set.nbl], g.clear[st.set.cbl]);
  g.column = 16 * std::max<int64_t>({(int64_t)std::llabs(st.run.nbs), st.run.cbs, st.run.nbw, st.run.cbw});
}

// The placed cells' metal: a group that holds pins of one node only is that
// node's; any other (no pin, a pin on no node, pins of several) is no one's.
void GuardCells(const MxState& st, PieceGuard& g) {
  std::map<std::pair<int, int>, int> nodeOf;  // (placed cell, connector) -> bus
  for (size_t i = 0; i < st.buses.size(); ++i)
    if (!st.buses[i].unrouted)
      for (const MxConnBus& c : st.buses[i].conns) nodeOf[{c.placed, c.num}] = (int)i;
  for (size_t pi = 0; pi < st.placed.size(); ++pi) {
    const MxPlaced& p = st.placed[pi];
    if (p.metal < 0) continue;
    const MxCellMetal& m = st.metals[(size_t)p.metal];
    std::vector<int> owner((size_t)m.groups, -2), pin((size_t)m.groups, 0);
    for (const MxSlotConn& c : p.conn) {
      auto n = nodeOf.find({(int)pi, c.num});
      int node = n == nodeOf.end() ? -1 : n->second;
      for (int gi : c.groups) {
        int& o = owner[(size_t)gi];
        o = o == -2 || o == node ? node : -1;
        if (!pin[(size_t)gi]) pin[(size_t)gi] = c.num;
      }
    }
    for (size_t k = 0; k < m.pieces.size(); ++k) {
      const MxPiece& d = m.pieces[k];
      int64_t e[4];
      OrientExtent(p.o, d.l, d.b, d.r, d.t, 2 * p.x, 2 * p.y, e);
      int gi = m.group[k];
      g.Add(Frame(st, {d.lyr, e[0], e[1], e[2], e[3]}), std::max(-1, owner[(size_t)gi]), (int)pi, pin[(size_t)gi]);
    }
  }
}

// A node's bus on its track, its labels and its connector buses with their
// ends. A piece that would come near another node is left out, named in the
// log and counted, so that the run does not end as complete: without its
// node bus the whole node; else the end at the bus's end, or one connector
// bus with its end.
void NodeBus(MxState& st, MxBus& b, const CellRecs* smash, PieceGuard& guard, int owner) {
  int64_t a = b.lo, e = b.hi;
  if (a > e) std::swap(a, e);
  int track;
  if (st.set.npk) {
    track = MxTrackFind(st, a, e);
    if (track < 0) return;
  } else {
    track = ++st.track;
  }
  int64_t v = st.run.base + st.run.nbs * track;
  if (st.set.exb && st.set.stp && b.seq) {
    int64_t k = st.steps++;
    if (st.set.right)
      e += k * st.run.cbs;
    else
      a -= k * st.run.cbs;
  }
  int64_t x0, y0, x1, y1;
  XY(st, a, v, &x0, &y0);
  XY(st, e, v, &x1, &y1);
  MxPiece bus = Frame(st, BusPiece(st, st.set.nbl, st.run.nbw, x0, y0, x1, y1));
  if (a != e) {
    if (const PieceGuard::Item* k = guard.Hit(bus, owner)) {
      LogF("Node Bus of Node %s at %s= %.*g Would Cross %s ... Node not Made", b.name.c_str(), st.set.hor ? "Y" : "X",
           9, (double)v / st.scale, guard.Name(*k).c_str());
      st.crossings++;
      st.skipped++;
      return;
    }
  }
  // The connector buses with their ends, each judged before any piece of
  // the node is laid (pieces of one node never stand in each other's way).
  struct Conn {
    int64_t tx, ty;
    bool drawn;
    MxPiece bus;
    std::vector<MxPiece> end;
    const PieceGuard::Item* hit;
  };
  std::vector<Conn> conns;
  size_t fit = 0;
  for (const MxConnBus& c : b.conns) {
    Conn k;
    k.tx = st.set.hor ? c.x : v;
    k.ty = st.set.hor ? v : c.y;
    k.drawn = k.tx != c.x || k.ty != c.y;
    k.bus = Frame(st, BusPiece(st, st.set.cbl, st.run.cbw, c.x, c.y, k.tx, k.ty));
    k.end = EndPieces(st, k.tx, k.ty);
    k.hit = k.drawn ? guard.Hit(k.bus, owner) : nullptr;
    if (!k.hit) k.hit = guard.Hit(k.end, owner);
    if (!k.hit) fit++;
    conns.push_back(std::move(k));
  }
  for (size_t i = 0; i < conns.size(); ++i) {
    const MxConnBus& c = b.conns[i];
    if (!conns[i].hit) continue;
    LogF("Connector Bus of Node %s at X= %.*g Y= %.*g Would Cross %s ... Bus not Made", b.name.c_str(), 9,
         (double)c.x / st.scale, 9, (double)c.y / st.scale, guard.Name(*conns[i].hit).c_str());
    st.crossings++;
    st.skipped++;
  }
  // A node bus that no connector bus reaches would be metal of no net.
  if (!fit) {
    LogF("Node Bus of Node %s at %s= %.*g Would Join None of its Pins ... Node not Made", b.name.c_str(),
         st.set.hor ? "Y" : "X", 9, (double)v / st.scale);
    st.skipped++;
    return;
  }
  if (a != e) {
    guard.Add(bus, owner);
    Segment(st, st.set.nbl, st.run.nbw, x0, y0, x1, y1);
  }
  st.nodeBuses++;
  int64_t ex = st.set.right ? x1 : x0, ey = st.set.right ? y1 : y0;
  if (st.set.txt) {
    PutText(st, st.set.ntl, st.run.nbw, 0, ex, ey, b.name.c_str());
    st.labels++;
  }
  if (b.seq) {
    char n[16];
    snprintf(n, sizeof n, "%d", b.seq);
    PutText(st, st.set.ctl, st.run.nbw, 0, ex, ey, n);
    st.connEnds++;
    if (st.set.exb) {
      std::vector<MxPiece> end = EndPieces(st, ex, ey);
      if (const PieceGuard::Item* k = guard.Hit(end, owner)) {
        LogF("Connector End of Node %s at X= %.*g Y= %.*g Would Cross %s ... End not Made", b.name.c_str(), 9,
             (double)ex / st.scale, 9, (double)ey / st.scale, guard.Name(*k).c_str());
        st.crossings++;
        st.skipped++;
      } else {
        guard.Add(end, owner);
        ConnectorEnd(st, ex, ey, smash);
      }
    }
  }
  for (const Conn& k : conns) {
    if (k.hit) continue;
    const MxConnBus& c = b.conns[(size_t)(&k - conns.data())];
    if (k.drawn) {
      guard.Add(k.bus, owner);
      Segment(st, st.set.cbl, st.run.cbw, c.x, c.y, k.tx, k.ty);
    }
    guard.Add(k.end, owner);
    st.connBuses++;
    ConnectorEnd(st, k.tx, k.ty, smash);
  }
}

}  // namespace

static const CellRecs* Smash = nullptr;

void MxRoute(MxState& st) {
  st.steps = 0;
  PieceGuard guard;
  GuardSet(st, guard);
  GuardCells(st, guard);
  for (size_t i = 0; i < st.buses.size(); ++i) {
    MxBus& b = st.buses[i];
    if (Aborted()) return;
    if (b.unrouted) continue;
    if (b.conns.empty()) {
      // No connector of the cell: a bus would run across the cell to nothing.
      LogF("Node %s Matched No Connector ... No Bus Made", b.name.c_str());
      st.skipped++;
      continue;
    }
    NodeBus(st, b, Smash, guard, (int)i);
  }
}

void MxSpacingCheck(MxState& st) {
  // Every connector bus's place across the node buses, sorted: only
  // neighbours closer than the pitch are compared, never all pairs.
  struct Item {
    int64_t u;
    size_t bus;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < st.buses.size(); ++i) {
    if (st.buses[i].unrouted) continue;
    for (const MxConnBus& c : st.buses[i].conns)
      if (c.num) items.push_back({st.set.hor ? c.x : c.y, i});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.u < b.u || (a.u == b.u && a.bus < b.bus); });
  int64_t p = st.run.cbs;
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t k = i + 1; k < items.size() && items[k].u - items[i].u < p; ++k) {
      if (items[k].bus == items[i].bus) continue;
      char t[200];
      snprintf(t, sizeof t, "Possible Connector Bus Spacing Error at %s= %.*g", st.set.hor ? "X" : "Y", 9,
               (double)items[i].u / st.scale);
      LogF("%s\n", t);
      st.spacingWarnings++;
      if (HostMsgBox(t, nullptr, HOST_CAP_WARNING, HOST_OKCANCEL) == HOST_IDCANCEL) return;
      break;
    }
}

// ---- cells ----

static CellRecs* Original = nullptr;

int MxCellInfoLoad(MxState& st) {
  int missing = 0;
  Original->boxes.clear();
  Original->paths.clear();
  Original->texts.clear();
  Original->cells.clear();
  if (!ReadCell(st.set.cell, *Original, "", &missing)) {
    if (missing) ErrorF("Cell is Missing ... Can't Continue");
    return 0;
  }
  for (const CnvBox& b : Original->boxes) PutBox(st, b.lyr, b.l, b.b, b.r, b.t);
  for (const auto& p : Original->paths) {
    int n = p.first.r;
    std::vector<int32_t> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
      xs[i] = p.second[2 * i];
      ys[i] = p.second[2 * i + 1];
    }
    PutPath(st, p.first.lyr, p.first.l, xs.data(), ys.data(), n);
  }
  for (const CnvText& t : Original->texts) PutText(st, t.lyr, t.size, t.o, t.x, t.y, t.text);
  st.placed.clear();
  // A placed-cell record is large: no copies as the table grows.
  st.placed.reserve(std::min(Original->cells.size(), (size_t)MX_MAX_CELLS));
  for (const CnvCell& c : Original->cells) {
    PutCell(st, c.name, c.o, c.x, c.y);
    if ((int)st.placed.size() >= MX_MAX_CELLS)
      return ErrorF("Too Many Placed Cells in %s ... the Limit is %d", st.set.cell, (int)MX_MAX_CELLS);
    st.placed.emplace_back();
    MxPlaced& p = st.placed.back();
    p.name = c.name;
    p.x = c.x;
    p.y = c.y;
    p.o = c.o & 7;
  }
  return 1;
}

namespace {

// The pieces of a cell on the layers that conduct, through every cell it
// places, relative to its origin; each cell is read once a run (flat). The
// placements of a cell are followed as in every walk (SatCellPlaces), so
// the cycle check before the run has seen all of them; depth counts the
// placement levels below the original cell.
// Null when a cell can't be read (the message shown).
const std::vector<MxPiece>* MetalOf(MxState& st, const std::string& name, const CellRecs* recs, int depth,
                                    std::map<std::string, std::vector<MxPiece>>& flat) {
  std::string key = name;
  for (char& ch : key) ch = (char)std::toupper((unsigned char)ch);
  auto it = flat.find(key);
  if (it != flat.end()) return &it->second;
  if (depth > CW_LEVELS) {
    ErrorF("Cells Placed in %s Nest Deeper than %d Levels ... Can't Continue", st.set.cell, (int)CW_LEVELS);
    return nullptr;
  }
  CellRecs own;
  if (!recs) {
    int missing = 0;
    if (!ReadCell(name.c_str(), own, "", &missing)) {
      if (missing) ErrorF("Cell %s Placed in %s is Missing ... Can't Continue", name.c_str(), st.set.cell);
      return nullptr;
    }
    recs = &own;
  }
  std::vector<MxPiece> out;
  PiecesOf(*recs, st.conducts, out);
  if (!SatCellPlaces(GetCinfo(name.c_str()))) return &(flat[key] = std::move(out));
  for (const CnvCell& c : recs->cells) {
    const std::vector<MxPiece>* sub = MetalOf(st, c.name, nullptr, depth + 1, flat);
    if (!sub) return nullptr;
    for (const MxPiece& d : *sub) {
      int64_t e[4];
      OrientExtent(c.o & 7, d.l, d.b, d.r, d.t, 2 * (int64_t)c.x, 2 * (int64_t)c.y, e);
      out.push_back({d.lyr, e[0], e[1], e[2], e[3]});
    }
  }
  return &(flat[key] = std::move(out));
}

int Root(std::vector<int>& up, int i) {
  while (up[(size_t)i] != i) i = up[(size_t)i] = up[(size_t)up[(size_t)i]];
  return i;
}

// The groups of a cell's metal (pieces that touch on a layer or through a
// cut), and the narrowest gap between two of its pieces on each bus layer
// into st.cellGap; gaps wider than the grids' are of no use and not sought.
void MetalGroups(MxState& st, MxCellMetal& m) {
  std::vector<MxPiece>& v = m.pieces;
  std::sort(v.begin(), v.end(), [](const MxPiece& a, const MxPiece& b) { return a.l < b.l; });
  std::vector<int> up(v.size());
  for (size_t i = 0; i < up.size(); ++i) up[i] = (int)i;
  int64_t reach = std::max<int64_t>(2 * std::llabs(st.run.nbs), 2 * st.run.cbs);
  for (size_t i = 0; i < v.size(); ++i)
    for (size_t k = i + 1; k < v.size() && v[k].l <= v[i].r + reach; ++k) {
      if (!Meet(st, v[i].lyr, v[k].lyr)) continue;
      int64_t gap = PieceGap(v[i], v[k]);
      if (gap <= 0) {
        up[(size_t)Root(up, (int)i)] = Root(up, (int)k);
      } else if (v[i].lyr == v[k].lyr && (v[i].lyr == st.set.nbl || v[i].lyr == st.set.cbl)) {
        int64_t& g = st.cellGap[v[i].lyr];
        if (!g || gap < g) g = gap;
      }
    }
  std::map<int, int> number;
  m.group.assign(v.size(), 0);
  for (size_t i = 0; i < v.size(); ++i) {
    auto n = number.emplace(Root(up, (int)i), (int)number.size()).first;
    m.group[i] = n->second;
  }
  m.groups = (int)number.size();
}

}  // namespace

int MxConnectorLoad(MxState& st) {
  // Each cell file is read once, however often it is placed.
  struct Seen {
    std::vector<CnvText> texts;              // on the connector-text layer
    std::vector<std::vector<int>> groups;    // of the metal under each text
    int metal;                               // in st.metals
  };
  std::map<std::string, Seen> seen;
  std::map<std::string, std::vector<MxPiece>> flat;
  st.metals.clear();
  std::memset(st.cellGap, 0, sizeof st.cellGap);
  for (MxPlaced& p : st.placed) {
    std::string key = p.name;
    for (char& ch : key) ch = (char)std::toupper((unsigned char)ch);
    auto it = seen.find(key);
    if (it == seen.end()) {
      CellRecs recs;
      int missing = 0;
      if (!ReadCell(p.name.c_str(), recs, "", &missing)) {
        if (missing) ErrorF("Cell %s Placed in %s is Missing ... Can't Continue", p.name.c_str(), st.set.cell);
        return 0;
      }
      Seen cell;
      for (const CnvText& t : recs.texts)
        if (t.lyr == st.set.ctl) cell.texts.push_back(t);
      const std::vector<MxPiece>* metal = MetalOf(st, p.name, &recs, 1, flat);
      if (!metal) return 0;
      MxCellMetal m;
      m.pieces = *metal;
      // A pin on no metal is a point of the connector-bus layer.
      for (const CnvText& t : cell.texts) {
        MxPiece pt = {st.set.cbl, 2 * (int64_t)t.x, 2 * (int64_t)t.y, 2 * (int64_t)t.x, 2 * (int64_t)t.y};
        bool on = false;
        for (const MxPiece& d : *metal) on = on || PieceGap(d, pt) <= 0;
        if (!on) m.pieces.push_back(pt);
      }
      MetalGroups(st, m);
      // A pin's pad: the groups of the metal that hold its point, edges
      // included.
      for (const CnvText& t : cell.texts) {
        MxPiece pt = {0, 2 * (int64_t)t.x, 2 * (int64_t)t.y, 2 * (int64_t)t.x, 2 * (int64_t)t.y};
        std::vector<int> groups;
        for (size_t k = 0; k < m.pieces.size(); ++k)
          if (PieceGap(m.pieces[k], pt) <= 0 && std::find(groups.begin(), groups.end(), m.group[k]) == groups.end())
            groups.push_back(m.group[k]);
        cell.groups.push_back(std::move(groups));
      }
      cell.metal = (int)st.metals.size();
      st.metals.push_back(std::move(m));
      it = seen.emplace(key, std::move(cell)).first;
      for (const CnvText& t : it->second.texts) {
        int n = TextNumber(t.text);
        if (n >= MX_CONNECTORS) {
          st.skipped++;
          AskF("Connector Text \"%s\" on Cell %s is Numbered Above %d ... Left Out", t.text, p.name.c_str(),
               MX_CONNECTORS - 1);
          if (Aborted()) return 0;
        }
      }
    }
    p.metal = it->second.metal;
    for (size_t ti = 0; ti < it->second.texts.size(); ++ti) {
      const CnvText& t = it->second.texts[ti];
      int n = TextNumber(t.text);
      if (n <= 0 || n >= MX_CONNECTORS) continue;
      int32_t x = t.x, y = t.y;
      OrientXY(p.o, &x, &y);
      // A later text of the same number wins.
      MxSlotConn* had = const_cast<MxSlotConn*>(MxConnFind(p, n));
      if (had)
        *had = {x, y, n, it->second.groups[ti]};
      else
        p.conn.push_back({x, y, n, it->second.groups[ti]});
    }
  }
  return 1;
}

namespace {

// The cells as the walk learns them: each file read once, its texts handed
// over as one-point texts, so that a placement holds every device text that
// lies on anything its cell draws.
struct LearnSource {
  CwCellSource src = {};
  std::map<std::string, CellRecs> read;  // by name as placed, upper case
  const CellRecs* objs = nullptr;
  const CellRecs* bank[CW_LEVELS] = {};
  int32_t point[2] = {0, 0};  // the text last handed over
};

const CellRecs* LearnRead(LearnSource& s, const char* cell) {
  std::string key = cell;
  for (char& ch : key) ch = (char)std::toupper((unsigned char)ch);
  auto at = s.read.find(key);
  if (at == s.read.end()) {
    CellRecs recs;
    int missing = 0;
    if (!ReadCell(cell, recs, "", &missing)) return nullptr;
    at = s.read.emplace(key, std::move(recs)).first;
  }
  return &at->second;
}

int LearnInfo(void*, int index, CwCellInfo* out) { return SatCwCellInfo(index, out); }

int LearnObjects(void* ctx, const char* cell) {
  LearnSource& s = *static_cast<LearnSource*>(ctx);
  s.objs = LearnRead(s, cell);
  return s.objs ? 0 : 1;
}

int32_t LearnBoxCount(void* ctx) {
  const CellRecs* r = static_cast<LearnSource*>(ctx)->objs;
  return r ? (int32_t)r->boxes.size() : 0;
}

void LearnBox(void* ctx, int32_t i, CwBoxRec* out) {
  const CnvBox& b = static_cast<LearnSource*>(ctx)->objs->boxes[(size_t)i - 1];
  *out = {b.lyr, b.l, b.b, b.r, b.t};
}

int32_t LearnPathCount(void* ctx) {
  const CellRecs* r = static_cast<LearnSource*>(ctx)->objs;
  return r ? (int32_t)(r->paths.size() + r->texts.size()) : 0;
}

void LearnPath(void* ctx, int32_t i, CwPathRec* out) {
  const CellRecs& r = *static_cast<LearnSource*>(ctx)->objs;
  size_t k = (size_t)i - 1;
  if (k < r.paths.size()) {
    const auto& p = r.paths[k];
    *out = {(uint32_t)p.first.lyr & 0x1FF, p.first.l, (int32_t)(p.second.size() / 2), p.second.data()};
    return;
  }
  LearnSource& s = *static_cast<LearnSource*>(ctx);
  const CnvText& t = r.texts[k - r.paths.size()];
  s.point[0] = t.x;
  s.point[1] = t.y;
  *out = {((uint32_t)t.lyr & 0x1FF) | 0x80000000u, 0, 1, s.point};
}

int LearnInsts(void* ctx, const char* cell, int level) {
  LearnSource& s = *static_cast<LearnSource*>(ctx);
  if (level < 0 || level >= CW_LEVELS) return 1;
  s.bank[level] = LearnRead(s, cell);
  return s.bank[level] ? 0 : 1;
}

int32_t LearnInstCount(void* ctx, int level) {
  const CellRecs* r = static_cast<LearnSource*>(ctx)->bank[level];
  return r ? (int32_t)r->cells.size() : 0;
}

void LearnInst(void* ctx, int level, int32_t i, CwInstRec* out) {
  const CnvCell& c = static_cast<LearnSource*>(ctx)->bank[level]->cells[(size_t)i - 1];
  int index = GetCinfo(c.name);
  *out = {((uint32_t)index & 0x3fff) | ((uint32_t)(c.o & 7) << 17), c.x, c.y};
}

}  // namespace

int MxDeviceText(MxState& st) {
  // A device text is on the placement whose cell draws where it lies, learnt
  // from the cells' files: the cell list's extents miss the corners of a
  // slanted wide path.
  auto learn = std::make_unique<LearnSource>();
  LearnSource& ls = *learn;
  ls.src.ctx = &ls;
  ls.src.cellInfo = LearnInfo;
  ls.src.readObjects = LearnObjects;
  ls.src.boxCount = LearnBoxCount;
  ls.src.box = LearnBox;
  ls.src.pathCount = LearnPathCount;
  ls.src.path = LearnPath;
  ls.src.readInstances = LearnInsts;
  ls.src.instCount = LearnInstCount;
  ls.src.inst = LearnInst;
  CellWalk walk;
  walk.src = &ls.src;
  for (MxPlaced& p : st.placed) {
    int i = GetCinfo(p.name.c_str());
    int64_t xs[2] = {0, 0}, ys[2] = {0, 0};
    if (i) {
      CwLearn(walk, i);
      const CwLearnt* k = CwLearntOf(walk, i);
      if (k && k->state == 2) {
        xs[0] = k->l;
        xs[1] = k->r;
        ys[0] = k->b;
        ys[1] = k->t;
      } else {
        xs[0] = Cells.cell[i].l;
        xs[1] = Cells.cell[i].r;
        ys[0] = Cells.cell[i].b;
        ys[1] = Cells.cell[i].t;
      }
    }
    bool first = true;
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        int32_t px = (int32_t)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, xs[a]));
        int32_t py = (int32_t)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, ys[b]));
        OrientXY(p.o, &px, &py);
        int64_t X = px + p.x, Y = py + p.y;
        if (first || X < p.l) p.l = X;
        if (first || X > p.r) p.r = X;
        if (first || Y < p.b) p.b = Y;
        if (first || Y > p.t) p.t = Y;
        first = false;
      }
  }
  char note[300];
  if (CwListText(walk, note, sizeof note)) LogF("%s\n", note);
  for (MxPlaced& p : st.placed) {
    for (const CnvText& t : Original->texts) {
      if (t.lyr != st.set.dtl) continue;
      if (t.x >= p.l && t.x <= p.r && t.y >= p.b && t.y <= p.t) {
        std::string d = t.text;
        size_t sp = d.find(' ');
        if (sp != std::string::npos) d.resize(sp);
        p.dev = d;
        break;
      }
    }
    if (p.dev.empty()) return ErrorF("No Device Text on Cell %s", p.name.c_str());
  }
  return 1;
}

// ---- run ----

namespace {

bool LogNameAllowed(const MxState& st) {
  const char* log = Slot(MX_WR2);
  // The output gate's rule for the names of drawing files (trailing dots and
  // blanks as the system drops them), and the node list the router reads.
  if (GateDrawingName(log)) return false;
  std::string tidy = log;
  while (!tidy.empty() && (tidy.back() == '.' || tidy.back() == ' ')) tidy.pop_back();
  if (tidy.size() >= 4 && SatStricmp(tidy.c_str() + tidy.size() - 4, ".nod") == 0) return false;
  char d[4], f[SAT_PATH_SIZE], base[SAT_PATH_SIZE];
  Split(log, d, f, base, sizeof base);
  if (SatStricmp(base, "QUIL7") == 0 || SatStricmp(base, "CELLS7") == 0) return false;
  (void)st;
  return true;
}

// The layers that conduct (the bus layers and the end cell's, a via joining
// them) and the end cell's pieces.
void ConductorsSet(MxState& st, const CellRecs& end) {
  std::memset(st.conducts, 0, sizeof st.conducts);
  st.conducts[st.set.nbl] = st.conducts[st.set.cbl] = 1;
  st.end.clear();
  PiecesOf(end, nullptr, st.end);
  for (const MxPiece& p : st.end)
    if (p.lyr >= 1 && p.lyr <= MX_LAYER_MAX) st.conducts[p.lyr] = 1;
}

int Fail(MxState& st) {
  TlcAbandon();
  st.completed = 0;
  if (!SatFrame.abortFlag) SatFrame.abortFlag = 1;
  return 0;
}

std::string ReadAll(const char* path, int* ok) {
  std::string s;
  FILE* f = SatOpen(path, "rb");
  *ok = f != nullptr;
  if (!f) return s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  if (ferror(f)) *ok = 0;
  fclose(f);
  return s;
}

}  // namespace

int MxRun(MxState& st) {
  SatFrame.abortFlag = 0;
  st.completed = 0;
  if (SettingsRefuse()) return 0;
  st.nodeBuses = st.connBuses = st.connEnds = st.labels = st.skipped = st.spacingWarnings = st.crossings = 0;
  st.nb = st.np = st.nv = st.nc = 0;
  st.anyDrawn = 0;
  st.placed.clear();
  st.buses.clear();
  const MxSet& s = st.set;
  char date[9], timeText[9];
  SatDateTime(date, timeText);
  // Names.
  if (std::strlen(s.resultBase) > NAMLEN || !s.resultBase[0] || s.resultBase[0] == '?') {
    ErrorShow("Can't Open Output TLC File ... Can't Continue");
    return 0;
  }
  snprintf(st.result, sizeof st.result, "%.*s", (int)NAMLEN, s.resultBase);
  Upper(st.result);
  if (SatStricmp(s.resultBase, s.cell) == 0) {
    ErrorShow("Connected Cell has the Same Name as the Original Cell ... Can't Continue");
    return 0;
  }
  if (SatStricmp(s.resultBase, s.endBase) == 0) {
    ErrorShow("Connected Cell has the Same Name as the Connector End Cell ... Can't Continue");
    return 0;
  }
  if (!LogNameAllowed(st)) {
    ErrorShow("Log File Name Stands for a Drawing File ... Not Allowed");
    return 0;
  }
  int ci = GetCinfo(s.cell);
  if (!ci) {
    ErrorShow("Cell is Missing ... Can't Continue");
    return 0;
  }
  st.rank = Cells.cell[ci].flags & 31;
  st.L = Cells.cell[ci].l;
  st.B = Cells.cell[ci].b;
  st.R = Cells.cell[ci].r;
  st.T = Cells.cell[ci].t;
  // The result places what the original places: a hierarchy below it that
  // places itself is refused, named, as every program refuses it.
  char cycle[300];
  if (SatPlaceCycle(ci, cycle, sizeof cycle)) {
    ErrorShow(cycle);
    return 0;
  }
  if (GetCinfo(s.resultBase) &&
      HostMsgBox("Connected Cell Exists ... Overwrite?", nullptr, HOST_CAP_ERROR, HOST_YESNO) != HOST_IDYES)
    return 0;
  char nodePath[3 * SAT_PATH_SIZE];
  snprintf(nodePath, sizeof nodePath, "%s%s%s.nod", s.nodeDrive, s.nodeFolder, s.nodeBase);
  int ok = 0;
  std::string nodes = ReadAll(nodePath, &ok);
  if (!ok) {
    char t[SAT_TEXT_SIZE];
    snprintf(t, sizeof t, "Node File %s is Missing ... Can't Continue", nodePath);
    ErrorShow(t);
    return 0;
  }
  CellRecs endRecs;
  {
    int missing = 0;
    if (!ReadCell(s.endBase, endRecs, "Connector End ", &missing)) {
      if (missing) {
        char t[SAT_TEXT_SIZE];
        snprintf(t, sizeof t, "End File %s is Missing ... Can't Continue", s.endBase);
        ErrorShow(t);
      }
      return 0;
    }
  }
  int endRank = 1;
  if (!s.sce) {
    int ei = GetCinfo(s.endBase);
    endRank = ei ? (Cells.cell[ei].flags & 31) : 0;
    if (endRank != 1) {
      ErrorShow("Connector End Cell Rank must be 1");
      return 0;
    }
  }
  char folder[2 * SAT_PATH_SIZE];
  snprintf(folder, sizeof folder, "%s%s", s.resultDrive, s.resultFolder);
  TlcWriter.hold = 1;
  WriteOldTlc = s.old;
  if (!TlcOutputSet(folder) || !SatTlcCreate(s.resultBase)) {
    char t[SAT_TEXT_SIZE];
    snprintf(t, sizeof t, "Can't Open Output TLC File %s%s.tlc... Can't Continue", folder, s.resultBase);
    ErrorShow(t);
    return Fail(st);
  }
  if (!LogOpen(PathFix(Slot(MX_WR2)))) {
    ErrorShow("Unable to Write Log File ... Can't Continue");
    return Fail(st);
  }
  LogF("*** QuilMx Routing Log File  %s  %s  %s\n", QUIL_VERSION, timeText, date);
  st.scale = SatSetup.scale > 0 ? SatSetup.scale : 1000.0;
  MxRunValuesSet(st);
  auto original = std::make_unique<CellRecs>();
  Original = original.get();
  Smash = &endRecs;
  ConductorsSet(st, endRecs);
  int good = MxCellInfoLoad(st);
  // The result may not place itself.
  for (size_t i = 0; good && i < st.placed.size(); ++i)
    if (SatStricmp(st.placed[i].name.c_str(), s.resultBase) == 0)
      good = ErrorF("Connected Cell %s is Placed in %s ... Can't Continue", st.result, s.cell);
  good = good && MxConnectorLoad(st) && MxDeviceText(st);
  if (good && !MxNodeBusBuild(st, nodes.data(), nodes.size())) {
    if (!Aborted()) ErrorShow("Node Bus Build from NOD File Failed");
    good = 0;
  }
  if (good) {
    MxTrackInit(st);
    if (s.exb) MxConnectorText(st);
    if (s.sst) MxBusSort(st);
    if (!Aborted()) MxRoute(st);
    if (!Aborted() && !s.igs) MxSpacingCheck(st);
  }
  Original = nullptr;
  Smash = nullptr;
  if (!good || Aborted()) return Fail(st);
  std::memset(&TLCh, 0, sizeof TLCh);
  snprintf(TLCh.name, sizeof TLCh.name, "%s", st.result);
  TLCh.scale = st.scale;
  snprintf(TLCh.unit, sizeof TLCh.unit, "%s", SatSetup.physunit);
  snprintf(TLCh.date, sizeof TLCh.date, "%s", date);
  snprintf(TLCh.time, sizeof TLCh.time, "%s", timeText);
  int rank = st.rank < 1 ? 1 : st.rank;
  if (!s.sce && st.connBuses + st.connEnds > 0 && rank < endRank + 1) rank = endRank + 1;
  TLCh.rank = rank;
  if (st.anyDrawn) {
    TLCh.l = (int32_t)st.xl;
    TLCh.b = (int32_t)st.yb;
    TLCh.r = (int32_t)st.xr;
    TLCh.t = (int32_t)st.yt;
  }
  TLCh.nb = (int32_t)st.nb;
  TLCh.np = (int32_t)st.np;
  TLCh.nv = (int32_t)st.nv;
  TLCh.nc = (int32_t)st.nc;
  WriteH();
  if (!TlcWriteClose() || !TlcSettle(s.resultBase, 1)) {
    ErrorShow("Can't Write Output TLC File ... Old Cell Kept");
    st.completed = 0;
    return 0;
  }
  st.completed = 1;
  if (st.skipped) SatRunShort();
  return 1;
}

void MxResultText(const MxState& st, int ok, char* out, size_t size) {
  if (!ok || !st.completed) {
    snprintf(out, size, "Aborted ... File may be Incomplete");
    return;
  }
  char skipped[120] = "";
  if (st.skipped) snprintf(skipped, sizeof skipped, "\n%ld Items Left Out ... See the Log", st.skipped);
  snprintf(out, size,
           "%s.tlc %s\n\n%ld Node Buses\n%ld Connector Buses\n%ld Connector Ends\n%ld Node Labels%s\n\nUse Import to "
           "Register Cell in Drawing",
           st.set.resultBase, st.skipped ? "Written" : "Completed", st.nodeBuses, st.connBuses, st.connEnds,
           st.labels, skipped);
}
