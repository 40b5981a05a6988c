/*
 * Converts a TLC cell hierarchy into one CIF file. CifOutConvert runs four stages in order:
 * RunStart applies the settings, checks the text template, reads the main TLC header and chooses
 * the scale. CellList then walks the cell files into the numbered list, RunLayers reads the CIF
 * layer table, and RunWrite emits one DS…DF symbol per cell through WriteSymbol. Each symbol's
 * records are read once by CellRead into st->recs and written layer row by layer row, with every
 * coordinate passing through CifScale and the factor that CifScaleChoose picked. Fail and every
 * writer share st->abort, and the CIF text goes to a scratch file that CnvOutScratchEnd settles
 * with the run's result.
 */
#include "cifout.h"
#include "outgate.h"
#include "satlib.h"
#include "satutil.h"

#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "namecheck.h"
#include "version.h"

// Setting keys indexed by the CK_ slots and ended by a null; SettingReal and SettingLayers use the
// key text to name a setting.
const char* const CifOutKeys[CIFOUT_NKEYS + 1] = {
    "tfn=", "lfn=", "cfn=", "lam=", "ftr=", "cg1=", "cg2=", "ltx=", "mpp=", "p2p=",
    "b2p=", "tmp=", "uec=", "wr2=", "lft=", "top=", "rgt=", "bot=", nullptr,
};
const char* const CifOutDisplayName = "CifOut";
// The default text template; each bracketed token is replaced by CifTextExpand and the first token
// is the command number.
const char* const CifDefaultTemplate = "94 <text> <x> <y> <lname>";
// Written as a second text command after the first whenever the ltx setting is yes.
const char* const CifQuilTemplate = "99 <layer> <size> <orien> <x> <y> <text>";

static const char* const kVersion = QUIL_VERSION;

// Copies the text into slot k, cut to CIFOUT_VALLEN; a null text leaves the slot empty.
static void SetVal(CifOutState* st, int k, const char* text) {
  snprintf(st->val[k], CIFOUT_VALLEN, "%s", text ? text : "");
}

// Every TLC layer row is named NONE with a zero word.
static void LayersClear(CifOutState* st) {
  for (CifTlcLayer& e : st->layers) {
    snprintf(e.name, sizeof e.name, "NONE");
    e.word = 0;
  }
}

// Only CG1 and CG2 get texts here; the closing CifOutSetupApply fills the other default slots
// (tmp, uec, wr2, ftr) and derives g, ltx, mpp, p2p and b2p from the slot texts. The setting
// faults are reset first so old faults do not refuse a later run.
void CifOutReset(CifOutState* st) {
  SettingFaultsReset();  // the settings start afresh
  st->w.out = QFile();
  CnvOutStart(&st->w);
  st->scratch[0] = 0;
  memset(st->val, 0, sizeof st->val);
  memset(st->templates, 0, sizeof st->templates);
  SetVal(st, CK_CG1, "Y");
  SetVal(st, CK_CG2, "N");
  LayerSetAll(&st->sel);
  LayersClear(st);
  st->allLayers = 0;
  st->nCells = 0;
  st->nCif = 0;
  st->s = 1000;
  st->g = 0.01;
  st->lambda = 1;
  st->f = 1;
  st->fWhole = 1;
  st->d = 1;
  st->mpp = st->p2p = st->b2p = st->ltx = 0;
  st->tmpl[0] = 0;
  st->symLayer = 0;
  st->cur = st->max = CifCounts{0, 0, 0, 0, 0};
  st->totalCalls = 0;
  st->abort = 0;
  st->extAbort = nullptr;
  st->curCell[0] = 0;
  st->date[0] = st->time[0] = 0;
  memset(&st->now, 0, sizeof st->now);
  st->fixedNow = 0;
  st->drive[0] = st->folder[0] = st->mainName[0] = st->mainExt[0] = 0;
  st->mainUnit[0] = 0;
  TextDrop(&st->log);
  st->listLine = nullptr;
  st->scaleLine = nullptr;
  st->showCounts = nullptr;
  st->recs = CifCellRecords();
  CifOutSetupApply(st, 0);
}

// ---- settings ----------------------------------------------------------------

static void PathTidy(char* p, int size) {
  // A drive letter is upper-cased, and a bare drive gains a backslash when there is room, so "c:"
  // becomes "C:\".
  if (p[0] && p[1] == ':') {
    p[0] = (char)toupper((unsigned char)p[0]);
    if (!p[2] && size > 3) {
      p[2] = '\\';
      p[3] = 0;
    }
  }
  // Each character after a backslash is upper-cased: "C:\work\a.tlc" becomes "C:\Work\A.tlc".
  for (char* q = p; *q; ++q)
    if (*q == '\\' && q[1]) q[1] = (char)toupper((unsigned char)q[1]);
}

// Slot k with extension ext: its own name, or (empty) the name of slot from.
static void FileWithExt(CifOutState* st, int k, int from, const char* ext) {
  // With from at -1 there is no fallback slot.
  const char* src = st->val[k][0] ? st->val[k] : (from >= 0 ? st->val[from] : "");
  // Both slots empty: slot k stays empty.
  if (!*src) return;
  char drive[CNV_PATHLEN], folder[CNV_PATHLEN], name[CNV_PATHLEN], old[CNV_PATHLEN];
  // The old extension is split off and dropped; ext takes its place.
  CnvPathSplit(src, drive, folder, name, old);
  // Four path parts fit here whole; SetVal then cuts the result to the slot size.
  char out[4 * CNV_PATHLEN];
  snprintf(out, sizeof out, "%s%s%s%s", drive, folder, name, ext);
  SetVal(st, k, out);
  PathTidy(st->val[k], CIFOUT_VALLEN);
}

// Fills an empty slot with the default, then clamps its first character into '0'..'9'. A space
// becomes '0' and a letter such as 'x' becomes '9'.
static void DigitFirst(CifOutState* st, int k, const char* dflt) {
  if (!st->val[k][0]) SetVal(st, k, dflt);
  char& c = st->val[k][0];
  if (c < '0') c = '0';
  if (c > '9') c = '9';
}

int CifOutSetupApply(CifOutState* st, int check) {
  // Only a non-empty main name is tidied and given .tlc, so an empty one stays empty.
  if (st->val[CK_TFN][0]) {
    PathTidy(st->val[CK_TFN], CIFOUT_VALLEN);
    FileWithExt(st, CK_TFN, -1, ".tlc");
  }
  // An empty CIF name takes the main TLC name with .cif.
  FileWithExt(st, CK_CFN, CK_TFN, ".cif");
  // With a main file named, an empty layer file name becomes the CIF file's name, so by default
  // the CIF file serves as its own layer file.
  if (!st->val[CK_LFN][0] && st->val[CK_TFN][0]) SetVal(st, CK_LFN, st->val[CK_CFN]);
  FileWithExt(st, CK_LFN, -1, ".cif");
  char buf[64];
  // Lambda is taken as an absolute value and clamped to 0.01..100. For example, -0.5 gives 0.5,
  // 0.001 gives 0.01 and 250 gives 100. The negated test also catches a NaN.
  double lam = std::fabs(SettingReal(CifOutKeys[CK_LAM], st->val[CK_LAM], 1.0));
  if (!(lam >= 0.01)) lam = 0.01;
  if (lam > 100) lam = 100;
  st->lambda = lam;
  snprintf(buf, sizeof buf, "%.9g", lam);
  // One that is no number keeps its text: the run is refused by its name.
  if (!SettingBad(CifOutKeys[CK_LAM])) SetVal(st, CK_LAM, buf);
  // An empty filter becomes "-" before it is parsed.
  if (!st->val[CK_FTR][0]) SetVal(st, CK_FTR, "-");
  SettingLayers(CifOutKeys[CK_FTR], st->val[CK_FTR]);
  // CG1 yes gives a grid of 0.01 um per CIF unit, otherwise 0.001; CG2 is not read here.
  st->g = CnvYesNo(st->val[CK_CG1], CIFOUT_VALLEN) ? 0.01 : 0.001;
  st->ltx = CnvYesNo(st->val[CK_LTX], CIFOUT_VALLEN);
  st->mpp = CnvYesNo(st->val[CK_MPP], CIFOUT_VALLEN);
  st->p2p = CnvYesNo(st->val[CK_P2P], CIFOUT_VALLEN);
  st->b2p = CnvYesNo(st->val[CK_B2P], CIFOUT_VALLEN);
  DigitFirst(st, CK_TMP, CifDefaultTemplate);
  DigitFirst(st, CK_UEC, "9");
  if (!st->val[CK_WR2][0]) SetVal(st, CK_WR2, "CifOut.log");
  PathTidy(st->val[CK_WR2], CIFOUT_VALLEN);
  // Without check the result is always 0; with it, the count of bad names among the TLC, CIF and
  // layer files.
  int faults = 0;
  if (check) {
    const char* const files[3] = {st->val[CK_TFN], st->val[CK_CFN], st->val[CK_LFN]};
    faults += CnvFileNamesCheck(files, 3);
  }
  return faults;
}

// A template already held is moved to the front, and a new one goes in front while the last slot
// is lost. With A,B,C,D,E, pushing C gives C,A,B,D,E and pushing F gives F,A,B,C,D. An empty or
// null text changes nothing.
void CifTemplatePush(CifOutState* st, const char* text) {
  if (!text || !*text) return;
  char t[CIFOUT_VALLEN];
  snprintf(t, sizeof t, "%s", text);
  int at = CIFOUT_TEMPLATES - 1;  // the oldest is dropped
  for (int i = 0; i < CIFOUT_TEMPLATES; ++i)
    if (CnvSameName(st->templates[i], t)) {
      at = i;
      break;
    }
  for (int i = at; i > 0; --i) memcpy(st->templates[i], st->templates[i - 1], CIFOUT_VALLEN);
  memcpy(st->templates[0], t, CIFOUT_VALLEN);
}

void CifOutSelParse(CifOutState* st, const char* text) {
  // A null text leaves the selection as it was.
  if (text) LyrSelParse(&st->sel, text);
}

// ---- messages ----------------------------------------------------------------

void CifOutList(CifOutState* st, const char* text) {
  // Each destination is used only when present.
  if (st->listLine) st->listLine(text);
  if (st->log) TextLine(st->log, text);
}

// Adapter so shared geometry checks in CnvGeom can list through this state.
static void ListTo(void* ctx, const char* text) { CifOutList(static_cast<CifOutState*>(ctx), text); }

// Bundles the scale, the mpp flag, the current cell name, the abort flag and the list callback for
// the shared box and path checks.
static CnvGeom Geom(CifOutState* st) { return CnvGeom{st->s, st->mpp, st->curCell, &st->abort, ListTo, st}; }

// Shows the error, sets abort and returns 0, so callers can write return Fail(...).
static int Fail(CifOutState* st, const char* text) {
  HostError(text);
  st->abort = 1;
  return 0;
}

// Polls with both abort flags, the run's own and the one the host may set.
static void Poll(CifOutState* st, int ms) { CnvRunPoll(ms, &st->abort, st->extAbort); }

static void Status(const char* before, const char* name, const char* after) {
  // The joined message is cut to the buffer size.
  char msg[CNV_PATHLEN + 40];
  snprintf(msg, sizeof msg, "%s%s%s", before, name, after);
  HostStatus(msg);
}

// ---- the CIF file ---------------------------------------------------------------

// " <v>" in decimal, the common case of every command: made in the buffer
// itself, as a copy of a few bytes through the C library is a call into the
// system's library under Windows (a sixth of a run, four numbers a box).
static void PutNum(CifWriter* w, int64_t v) {
  // The magnitude is taken through unsigned negation, which also holds for INT64_MIN.
  uint64_t u = v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v;
  int digits = 1;
  for (uint64_t t = u; t >= 10; t /= 10) ++digits;
  // k counts the space, an optional minus and the digits: -305 takes 5 bytes, " -305".
  size_t k = (size_t)(1 + (v < 0) + digits);
  // The buffer is flushed first when the number would not fit, so a number is never split across a
  // flush.
  if (sizeof w->buf - w->used < k) CnvOutFlush(w);
  char* out = w->buf + w->used;
  out[0] = ' ';
  if (v < 0) out[1] = '-';
  // Digits are filled from the last position backward, lowest first.
  for (char* d = out + k - 1; digits--; u /= 10) *d-- = (char)('0' + u % 10);
  w->used += k;
  // The running byte count is the one the closing message reports.
  w->bytes += (int64_t)k;
}

// ---- scale ------------------------------------------------------------------------

static int Whole(double r) { return std::fabs(r - std::floor(r + 0.5)) <= 1e-9 * (std::fabs(r) > 1 ? std::fabs(r) : 1); }

// r is CIF units per TLC database unit, lambda / (s × g). It is multiplied by 10 up to four times
// until it is whole and at least 1, and d keeps the multiplier that the DS command writes as 1/d.
// For example, lambda 1, s 1000 and g 0.01 give r 0.1, so one step makes r 1 and d 10. A fraction
// left after four steps stays in f, with fWhole 0, and the double path is used.
int CifScaleChoose(CifOutState* st) {
  double r = st->lambda / (st->s * st->g);
  int d = 1;
  for (int k = 0; k < 4 && !(Whole(r) && r >= 1 - 1e-9); ++k) {
    r *= 10;
    d *= 10;
  }
  st->d = d;
  st->f = Whole(r) ? std::floor(r + 0.5) : r;
  // fWhole is 0 when r is not whole or too large for int64, and that sends CifScale to the double
  // path.
  st->fWhole = Whole(r) && r < 4e18 ? (int64_t)std::floor(r + 0.5) : 0;
  return st->f > 0;
}

// CIF coordinates are kept within ±INT32_MAX.
static const int64_t kCifMax = INT32_MAX;

// Gives v × f. In the integer path an operand out of range yields INT64_MAX, which the range check
// below then refuses. Any result beyond ±INT32_MAX gives 0 and a Fail that aborts the run. For
// example, fWhole 10 and v 300 give 3000.
int CifScale(CifOutState* st, int64_t v, int64_t* out) {
  if (st->fWhole) {
    // |v| < 2^32 and f below 2^31 keep the product in 64 bits.
    if (st->fWhole <= kCifMax && v <= ((int64_t)1 << 32) && v >= -((int64_t)1 << 32))
      *out = v * st->fWhole;
    else
      *out = INT64_MAX;
  } else {
    double p = st->f * (double)v;
    *out = std::fabs(p) < 9e18 ? CnvRound(p) : INT64_MAX;
  }
  if (*out > kCifMax || *out < -kCifMax) {
    *out = 0;
    return Fail(st, "Coordinate exceeds 32 Bits in CIF File ... Can't Continue");
  }
  return 1;
}

// f x v exactly whole.
static int ScaleExact(CifOutState* st, double v) { return st->fWhole ? 1 : Whole(st->f * v); }

// ---- texts ---------------------------------------------------------------------------

int CifTemplateTokens(const char* tmpl, char tokens[][CIFOUT_VALLEN], int max) {
  // Splits on spaces only. The result is -1 only when a token is found past max, so exactly max
  // tokens still fit. The default template gives 5 tokens.
  int n = 0;
  const char* p = tmpl;
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const char* e = p;
    while (*e && *e != ' ') ++e;
    if (n >= max) return -1;
    snprintf(tokens[n], CIFOUT_VALLEN, "%.*s", (int)(e - p), p);
    ++n;
    p = e;
  }
  return n;
}

static const char* LayerName(CifOutState* st, int tlc) {
  // Returns the first CIF row for the TLC layer, or null when no row has it.
  for (int i = 0; i < st->nCif; ++i)
    if (st->cif[i].tlc == tlc) return st->cif[i].name;
  return nullptr;
}

// Returns 0 and leaves out empty when the template is 7 characters or fewer, has fewer than two
// tokens, or a scale fails, in which case abort is set. An <lname> whose layer has no row adds
// nothing, <orien> keeps the low three bits, and an unknown token is copied as it stands.
int CifTextExpand(CifOutState* st, const char* tmpl, const CnvText* t, char* out, int size) {
  out[0] = 0;
  if (strlen(tmpl) <= 7) return 0;
  static char tok[CIFOUT_TOKENS][CIFOUT_VALLEN];
  int n = CifTemplateTokens(tmpl, tok, CIFOUT_TOKENS);
  if (n < 2) return 0;
  char text[4 * CNV_TEXTLEN + 3];
  // Other readers take "94" as a text on the current layer, and pass over
  // any other extension, or a 94 without a layer, up to its first ';'
  // whatever the quotes.
  CifTextQuote(t->text, text, sizeof text, strcmp(tok[0], "94") != 0 || !st->symLayer);
  int used = snprintf(out, (size_t)size, "%s", tok[0]);
  // The loop stops once the output would be cut (used reaches size).
  for (int i = 1; i < n && used >= 0 && used < size; ++i) {
    char piece[CIFOUT_VALLEN + 4 * CNV_TEXTLEN + 8];
    piece[0] = 0;
    int64_t v;
    if (CnvSameName(tok[i], "<layer>")) {
      snprintf(piece, sizeof piece, " %d", t->lyr);
    } else if (CnvSameName(tok[i], "<lname>")) {
      const char* name = LayerName(st, t->lyr);
      if (name) snprintf(piece, sizeof piece, " %s", name);
    } else if (CnvSameName(tok[i], "<size>")) {
      if (!CifScale(st, t->size, &v)) return 0;
      snprintf(piece, sizeof piece, " %lld", (long long)v);
    } else if (CnvSameName(tok[i], "<orien>")) {
      snprintf(piece, sizeof piece, " %d", t->o & 7);
    } else if (CnvSameName(tok[i], "<x>") || CnvSameName(tok[i], "<y>")) {
      // The second character of the token tells <x> from <y>.
      if (!CifScale(st, tok[i][1] == 'x' || tok[i][1] == 'X' ? t->x : t->y, &v)) return 0;
      snprintf(piece, sizeof piece, " %lld", (long long)v);
    } else if (CnvSameName(tok[i], "<text>")) {
      snprintf(piece, sizeof piece, " %s", text);
    } else {
      snprintf(piece, sizeof piece, " %s", tok[i]);
    }
    used += snprintf(out + used, (size_t)(size - used), "%s", piece);
  }
  // The ";\n" is added only when it fits with its terminator.
  if (used >= 0 && used + 2 < size) snprintf(out + used, (size_t)(size - used), ";\n");
  return 1;
}

// ---- cell list ------------------------------------------------------------------------

// The symbol number of a cell: its place in the sorted list.
static int SymbolNumber(CifOutState* st, const char* name) {
  // The 1-based place in the list, the same number the DS commands use; 0 when the name is not
  // listed.
  for (int i = 1; i <= st->nCells; ++i)
    if (CnvSameName(st->cells[i].name, name)) return i;
  return 0;
}

// Called for each cell file the walk reads; returning 0 stops the walk once the run is aborted.
static int CellReading(void* ctx, int i) {
  CifOutState* st = static_cast<CifOutState*>(ctx);
  Status("Reading ", st->cells[i].name, ".tlc ...");
  Poll(st, 500);
  return !st->abort;
}

static void CellHeader(void* ctx, int i) {
  CifOutState* st = static_cast<CifOutState*>(ctx);
  // A cell whose unit or scale differs from the main file's is only listed; it is still converted
  // at the main scale.
  if (!CnvSameName(st->hdr.unit, st->mainUnit) || st->hdr.scale != st->s) {
    char msg[CNV_PATHLEN + 80];
    snprintf(msg, sizeof msg, "TLC Scale Units do not agree in %s", st->cells[i].name);
    CifOutList(st, msg);
  }
}

static int CellSorting(void*) {
  HostStatus("Sorting CelList ...");
  return 1;
}

// Names are kept upper-cased and compared as they stand.
static int CellList(CifOutState* st) {
  // The walk from the main name fills cells[1..nCells], which gives every symbol its number.
  CnvCellWalk w = {st->cells, &st->nCells, CIFOUT_MAXCELLS, &st->in, &st->hdr, &st->cell, st->drive, st->folder,
                   1, 0, 0, "%s.tlc File is Missing ... Can't Continue", "Cell Record Read Error ... Can't Continue",
                   &st->abort, st, CellReading, CellHeader, CellSorting};
  return CnvCellListWalk(&w, st->mainName);
}

// ---- objects ---------------------------------------------------------------------------

// The vertices of a P or W command, six to a line.
static int PutPoints(CifOutState* st, const int32_t* x, const int32_t* y, int n) {
  // Stops with 0 at the first coordinate out of range, abort being set by CifScale.
  CifWriter* w = &st->w;
  for (int i = 0; i < n; ++i) {
    int64_t cx, cy;
    if (!CifScale(st, x[i], &cx) || !CifScale(st, y[i], &cy)) return 0;
    PutNum(w, cx);
    PutNum(w, cy);
    // A newline and a space follow every sixth vertex unless it is the last; 8 points give 6 on
    // the first line and 2 on the next.
    if ((i + 1) % 6 == 0 && i + 1 < n) CnvOutPuts(w, "\n ");
  }
  CnvOutPuts(w, ";\n");
  return 1;
}

static int PutPoly(CifOutState* st, const int32_t* x, const int32_t* y, int n) {
  CnvOutPuts(&st->w, "P");
  ++st->cur.polys;
  return PutPoints(st, x, y, n);
}

// A box the shared check rejects is skipped unless that check aborted. With b2p every box becomes
// a polygon. Otherwise CIF writes length, width and centre, so the centre must land on a whole
// unit.
static int WriteBox(CifOutState* st, const CnvBox* b) {
  CnvGeom g = Geom(st);
  if (!BoxCheck(&g, b)) return st->abort ? 0 : 1;
  if (st->b2p) {
    BoxToPoly(b, &st->path);
    return PutPoly(st, st->path.x, st->path.y, st->path.nv);
  }
  double l = b->l, r = b->r, bb = b->b, t = b->t;
  int64_t sumX = (int64_t)b->l + b->r, sumY = (int64_t)b->b + b->t;
  int centred;
  if (st->fWhole) {
    // Bounds the integer products in doubles before any 64-bit multiply is done.
    if (std::fabs((double)st->fWhole * (std::fabs(l) + std::fabs(r) + std::fabs(bb) + std::fabs(t))) > 2.0 * kCifMax)
      return Fail(st, "Coordinate exceeds 32 Bits in CIF File ... Can't Continue");
    // The centre f (l + r) / 2 is whole when f (l + r) is even.
    centred = st->fWhole % 2 == 0 || (sumX % 2 == 0 && sumY % 2 == 0);
  } else {
    // In the fractional path the sides and both centre halves must all scale to whole units.
    centred = ScaleExact(st, r - l) && ScaleExact(st, t - bb) && ScaleExact(st, (l + r) / 2) &&
              ScaleExact(st, (bb + t) / 2);
  }
  if (!centred) {
    if (ScaleExact(st, l) && ScaleExact(st, r) && ScaleExact(st, bb) && ScaleExact(st, t)) {
      // A centre between two grid points: the corners are exact.
      BoxToPoly(b, &st->path);
      return PutPoly(st, st->path.x, st->path.y, st->path.nv);
    }
    char where[96], head[256];
    CnvWhere(&g, where, sizeof where, b->l, b->b, b->lyr);
    snprintf(head, sizeof head, "Can't Center Box at %s in %s", where, st->curCell);
    // Cancel returns 0; continuing writes the box with its centre rounded.
    if (!CnvAskText(&g, head, "Continue or Cancel Conversion?")) return 0;
  }
  int64_t len, wid, cx, cy;
  if (st->fWhole) {
    int64_t f = st->fWhole;
    len = f * ((int64_t)b->r - b->l);
    wid = f * ((int64_t)b->t - b->b);
    cx = f * sumX / 2;
    cy = f * sumY / 2;
    if (len > kCifMax || len < -kCifMax || wid > kCifMax || wid < -kCifMax || cx > kCifMax || cx < -kCifMax ||
        cy > kCifMax || cy < -kCifMax)
      return Fail(st, "Coordinate exceeds 32 Bits in CIF File ... Can't Continue");
  } else {
    len = CnvRound(st->f * (r - l));
    wid = CnvRound(st->f * (t - bb));
    cx = CnvRound(st->f * (l + r) / 2);
    cy = CnvRound(st->f * (bb + t) / 2);
    if (std::fabs((double)cx) > kCifMax || std::fabs((double)cy) > kCifMax || std::fabs((double)len) > kCifMax ||
        std::fabs((double)wid) > kCifMax)
      return Fail(st, "Coordinate exceeds 32 Bits in CIF File ... Can't Continue");
  }
  CifWriter* w = &st->w;
  CnvOutPut(w, "B", 1);
  // Length and width are written as magnitudes, so reversed corners still give a positive box.
  PutNum(w, len < 0 ? -len : len);
  PutNum(w, wid < 0 ? -wid : wid);
  PutNum(w, cx);
  PutNum(w, cy);
  CnvOutPut(w, ";\n", 2);
  ++st->cur.boxes;
  return 1;
}

// Duplicate points are removed first, and a path that PolyCleanUp rejects is skipped unless that
// aborted.
static int WritePath(CifOutState* st, CnvPath* p) {
  CnvGeom g = Geom(st);
  CnvDupRemove(&g, p);
  if (!PolyCleanUp(&g, p)) return st->abort ? 0 : 1;
  if (p->w != 0 && st->p2p) {
    // An outline that PathToPoly cannot make is left out and the run goes on.
    if (!PathToPoly(p, &st->ring)) return 1;
    return PutPoly(st, st->ring.x, st->ring.y, st->ring.n);
  }
  // A path of width 0 is written as a polygon.
  if (p->w == 0) return PutPoly(st, p->x, p->y, p->nv);
  if (p->w > 0 && !PathEndsPullIn(&g, p)) {
    // Ends shorter than the pull would fold: the outline keeps its ground.
    if (!PathToPoly(p, &st->ring)) return 1;
    return PutPoly(st, st->ring.x, st->ring.y, st->ring.n);
  }
  int64_t w;
  // The wire width is written as a magnitude, so negative widths become wires too.
  if (!CifScale(st, p->w < 0 ? -(int64_t)p->w : p->w, &w)) return 0;
  CnvOutPuts(&st->w, "W");
  PutNum(&st->w, w);
  ++st->cur.wires;
  return PutPoints(st, p->x, p->y, p->nv);
}

static int WriteText(CifOutState* st, const CnvText* t) {
  // Room for every token of a template and a text quoted in full.
  char line[CIFOUT_TOKENS * (CIFOUT_VALLEN + 1) + 4 * CNV_TEXTLEN + 8];
  // Each text command written is counted; a scale failure inside the expansion shows up as abort.
  if (CifTextExpand(st, st->tmpl, t, line, sizeof line)) {
    CnvOutPuts(&st->w, line);
    ++st->cur.texts;
  }
  if (st->abort) return 0;
  if (st->ltx && CifTextExpand(st, CifQuilTemplate, t, line, sizeof line)) {
    CnvOutPuts(&st->w, line);
    ++st->cur.texts;
  }
  return st->abort ? 0 : 1;
}

// Orientation codes (low three bits) as CIF transforms: R a b turns the x axis to (a, b), giving
// 90, 180 and 270 degrees for codes 1 to 3, and codes 4 to 7 mirror in y first.
static const char* const kOrient[8] = {"", " R 0 1", " R -1 0", " R 0 -1", " MY", " MY R 0 1", " MY R -1 0", " MY R 0 -1"};

static int WriteCall(CifOutState* st, const CnvCell* c) {
  int64_t x, y;
  // Both coordinates are scaled before anything is written, so a failed call leaves no partial
  // command.
  if (!CifScale(st, c->x, &x) || !CifScale(st, c->y, &y)) return 0;
  CifWriter* w = &st->w;
  CnvOutPut(w, "C", 1);
  // A name missing from the cell list gives symbol number 0.
  PutNum(w, SymbolNumber(st, c->name));
  CnvOutPuts(w, kOrient[c->o & 7]);
  // CIF applies the transforms in order, so the translation comes after the orientation.
  CnvOutPut(w, " T", 2);
  PutNum(w, x);
  PutNum(w, y);
  CnvOutPut(w, ";\n", 2);
  ++st->cur.calls;
  ++st->totalCalls;
  return 1;
}

// Reads the cell file once, keeping its records by kind (boxes and paths
// also by layer).
static int CellRead(CifOutState* st, const char* name) {
  // Every container is emptied so no record of the previous symbol stays.
  CifCellRecords& r = st->recs;
  r.boxes.clear();
  r.paths.clear();
  r.xy.clear();
  for (auto& v : r.byLayer) v.clear();
  r.texts.clear();
  r.calls.clear();
  TlcIn& in = st->in;
  if (!TlcOpenRead(&in, st->drive, st->folder, name)) {
    char msg[CNV_PATHLEN + 60];
    snprintf(msg, sizeof msg, "%s.tlc File is Missing ... Can't Continue", name);
    return Fail(st, msg);
  }
  const char* line;
  int ok = 1;
  while (ok && (line = TlcNextLine(&in)) != nullptr) {
    switch (TlcLineKind(line)) {
      case TLC_BOX:
        if (!ReadB(&in, &st->box)) {
          ok = Fail(st, "Box Record Read Error ... Can't Continue");
        } else if (st->box.lyr >= 1 && st->box.lyr <= 256) {
          r.byLayer[st->box.lyr].push_back({0, (int32_t)r.boxes.size()});
          r.boxes.push_back(st->box);
        }
        break;
      case TLC_PATH:
        if (!ReadP(&in, &st->path)) {
          ok = Fail(st, "Path Record Read Error ... Can't Continue");
        } else if (st->path.lyr >= 1 && st->path.lyr <= 256) {
          r.byLayer[st->path.lyr].push_back({1, (int32_t)r.paths.size()});
          // Vertices are stored flat in r.xy as x,y pairs starting at the recorded offset.
          r.paths.push_back({st->path.lyr, st->path.w, st->path.nv, (int64_t)r.xy.size()});
          for (int i = 0; i < st->path.nv; ++i) {
            r.xy.push_back(st->path.x[i]);
            r.xy.push_back(st->path.y[i]);
          }
        }
        break;
      case TLC_TEXT:
        if (!ReadT(&in, &st->text))
          ok = Fail(st, "Text Record Read Error ... Can't Continue");
        else
          r.texts.push_back(st->text);
        break;
      case TLC_CELL:
        if (!ReadC(&in, &st->cell))
          ok = Fail(st, "Cell Record Read Error ... Can't Continue");
        else
          r.calls.push_back(st->cell);
        break;
      default:
        break;
    }
  }
  char cut[96];
  // The whole-file check runs only after a clean read; its failure text comes back in cut.
  if (ok && !TlcReadWhole(&in, cut, sizeof cut)) ok = Fail(st, cut);
  TlcCloseRead(&in);
  if (!ok) st->abort = 1;
  return ok;
}

// One symbol: its definition line, name command, objects by layer row,
// texts, calls.
static int WriteSymbol(CifOutState* st, int i) {
  // Refuses a rank outside 1..24, reads the cell, then writes the DS with scale 1/d.
  const CifCellEntry& e = st->cells[i];
  snprintf(st->curCell, sizeof st->curCell, "%s", e.name);
  char msg[CNV_PATHLEN + 60];
  if (e.rank < 1 || e.rank > 24) {
    snprintf(msg, sizeof msg, "%s Rank is Incorrect ... Can't Continue", e.name);
    return Fail(st, msg);
  }
  if (!CellRead(st, e.name)) return 0;
  CifWriter* w = &st->w;
  CnvOutPrintf(w, "DS#%d %u/%u;\n", i, 1u, (unsigned)st->d);
  // After setup the UEC slot is never empty, so every symbol gets its name command.
  if (st->val[CK_UEC][0]) CnvOutPrintf(w, "%s %s;\n", st->val[CK_UEC], e.name);
  CifCellRecords& r = st->recs;
  st->symLayer = 0;
  // Layer rows go in CIF table order; a row that is unselected or has no records gets no L
  // command.
  for (int k = 0; k < st->nCif && !st->abort; ++k) {
    int tlc = st->cif[k].tlc;
    if (!LyrSelTest(&st->sel, tlc) || r.byLayer[tlc].empty()) continue;
    CnvOutPrintf(w, "L%s;\n", st->cif[k].name);
    // Marks that a layer is current, which changes how texts are quoted.
    st->symLayer = 1;
    for (const CifCellRecords::Item& it : r.byLayer[tlc]) {
      int ok;
      if (it.kind == 0) {
        ok = WriteBox(st, &r.boxes[(size_t)it.index]);
      } else {
        // Each row works on the record as it was read.
        const CifCellRecords::PathRef& pr = r.paths[(size_t)it.index];
        CnvPath& p = st->path;
        p.lyr = pr.lyr;
        p.w = pr.w;
        p.nv = pr.nv;
        // The cut mark is cleared for the copy, so nothing from the previous path carries over.
        p.cut = 0;
        for (int v = 0; v < pr.nv; ++v) {
          p.x[v] = r.xy[(size_t)(pr.at + 2 * v)];
          p.y[v] = r.xy[(size_t)(pr.at + 2 * v + 1)];
        }
        ok = WritePath(st, &p);
      }
      if (!ok || st->abort) return 0;
    }
  }
  // Texts follow the last layer command, and calls come last.
  for (const CnvText& t : r.texts)
    if (!WriteText(st, &t)) return 0;
  for (const CnvCell& c : r.calls)
    if (!WriteCall(st, &c)) return 0;
  CnvOutPuts(w, "DF;\n");
  return st->abort ? 0 : 1;
}

// ---- the run ----------------------------------------------------------------------------

static void ScaleText(CifOutState* st, char* text, int size) {
  // Each value is shown with up to 9 significant digits.
  snprintf(text, (size_t)size, "TLC Scale= %.*gunits/um   CIF Grid= %.*gum/unit   Lambda= %.*gum", 9, st->s, 9, st->g,
           9, st->lambda);
}

static int RunStart(CifOutState* st) {
  // Counters and lists are reset, and the settings are applied again without the file checks.
  CnvTakeNow(&st->now, st->fixedNow, st->date, sizeof st->date, st->time, sizeof st->time);
  st->nCells = 0;
  st->nCif = 0;
  st->cur = st->max = CifCounts{0, 0, 0, 0, 0};
  st->totalCalls = 0;
  st->abort = 0;
  CifOutSetupApply(st, 0);
  if (SettingsRefuse()) {
    st->abort = 1;
    return 0;
  }
  snprintf(st->tmpl, sizeof st->tmpl, "%s", st->val[CK_TMP]);
  // One row larger than the limit the check below uses.
  static char tok[CIFOUT_TOKENS + 1][CIFOUT_VALLEN];
  if (CifTemplateTokens(st->tmpl, tok, CIFOUT_TOKENS) < 0)
    return Fail(st, "Too Many Tokens in Text Template ... Can't Continue");
  CnvPathSplit(st->val[CK_TFN], st->drive, st->folder, st->mainName, st->mainExt);

  Status("Reading ", st->mainName, ".tlc ...");
  Poll(st, 500);
  if (st->abort) return 0;
  TlcIn& in = st->in;
  // An empty or missing main file sets the slot to "?.tlc" before the run fails.
  if (!st->mainName[0] || !TlcOpenRead(&in, st->drive, st->folder, st->mainName)) {
    SetVal(st, CK_TFN, "?.tlc");
    return Fail(st, "Main TLC File is Missing ... Can't Continue");
  }
  // The log is opened only once the main file is known to exist.
  st->log = TextOpen(st->val[CK_WR2], GATE_REPORT);
  if (!st->log) {
    TlcCloseRead(&in);
    return Fail(st, "Unable to Write Log File ... Can't Continue");
  }
  TextPrintf(st->log, "*** TLC to CIF Conversion Log  %s  %s  %s\n\n", kVersion, st->date, st->time);
  TextPrintf(st->log, "Note: Read Text with Fixed Pitch Font\n\n");
  TextPrintf(st->log, "Main TLC File Name: %s\n", st->val[CK_TFN]);
  TextPrintf(st->log, "Layer File Name: %s\n", st->val[CK_LFN]);
  TextPrintf(st->log, "CIF File Name: %s\n", st->val[CK_CFN]);
  TextPrintf(st->log, "Filtered Layers: %s\n", st->val[CK_FTR]);
  // The main file is closed right after its header; its scale and unit become the run's own, and
  // CellHeader compares every cell against them.
  int hok = TlcReadH(&in, &st->hdr);
  TlcCloseRead(&in);
  if (!hok) return Fail(st, "Header Record Read Error ... Can't Continue");
  if (!(st->hdr.scale > 0)) return Fail(st, "TLC Scale is Missing ... Can't Continue");
  st->s = st->hdr.scale;
  snprintf(st->mainUnit, sizeof st->mainUnit, "%s", st->hdr.unit);
  if (!CifScaleChoose(st)) return Fail(st, "TLC Scale is Missing ... Can't Continue");
  char line[200];
  ScaleText(st, line, sizeof line);
  if (st->scaleLine) st->scaleLine(line);
  TextPrintf(st->log, "TLC Scale: %.*gunits/um\n", 9, st->s);
  TextPrintf(st->log, "CIF Grid: %.*gum/unit\n", 9, st->g);
  TextPrintf(st->log, "Lambda: %.*g\n\n", 9, st->lambda);
  return 1;
}

static int RunLayers(CifOutState* st) {
  HostStatus("Reading CIF Layer File ...");
  int more = 0;
  // more receives how many rows lay past CIF_LAYERROWS.
  st->nCif = CifLayerFileRead(st->val[CK_LFN], st->cif, CIF_LAYERROWS, 0, &more);
  if (st->nCif == 0) return Fail(st, "CIF Layer File is Incorrect or Missing ... Can't Continue");
  // The CIF file carries its own layer table (the layer file by default):
  // read whole, it may be replaced by the new one.
  if (PathSameFile(st->val[CK_LFN], st->val[CK_CFN])) GateForget(st->val[CK_LFN]);
  if (more) {
    char msg[120];
    snprintf(msg, sizeof msg, "%d Layers past %d in the CIF Layer File are Ignored", more, CIF_LAYERROWS);
    CifOutList(st, msg);
  }
  char line[200];
  ScaleText(st, line, sizeof line);
  if (st->scaleLine) st->scaleLine(line);
  TextPrintf(st->log, "Layers:\n\n");
  TextPrintf(st->log, "  No. Name\n");
  TextPrintf(st->log, "-----------\n");
  for (int i = 0; i < st->nCif; ++i)
    if (LyrSelTest(&st->sel, st->cif[i].tlc)) TextPrintf(st->log, "  %-4d%s\n", st->cif[i].tlc, st->cif[i].name);
  TextPrintf(st->log, "\nCIF File:\n\n");
  TextPrintf(st->log, "Symbols        Boxes     Poly      Wires     Text     Cells\n");
  TextPrintf(st->log, "--------------------------------------------------------------\n");
  return 1;
}

static int RunWrite(CifOutState* st) {
  HostStatus("Writing CIF File ...");
  // Written beside the old file, which is replaced only by a complete one.
  CifWriter* w = &st->w;
  if (!CnvOutScratchOpen(w, st->scratch, sizeof st->scratch, st->val[CK_CFN]))
    return Fail(st, "Unable to Write CIF File ... Can't Continue");
  // Comment lines first: the source, the grid and lambda, the whole layer table and the symbol
  // names with their numbers.
  CnvOutPrintf(w, "(CIF file of %s made by CIFOUT  %s  %s);\n", st->val[CK_TFN], st->date, st->time);
  CnvOutPrintf(w, "(CIF Grid= %.*gum  Lambda= %.*g);\n\n", 9, st->g, 9, st->lambda);
  // Every row, selected or not: the file serves as the next run's layer file.
  for (int i = 0; i < st->nCif; ++i) CnvOutPrintf(w, "(LAYER %d CIF= %s);\n", st->cif[i].tlc, st->cif[i].name);
  CnvOutPuts(w, "\n");
  for (int i = 1; i <= st->nCells; ++i) CnvOutPrintf(w, "(#%d %s);\n", i, st->cells[i].name);
  CnvOutPuts(w, "\n");
  for (int i = 1; i <= st->nCells && !st->abort; ++i) {
    Status("Converting ", st->cells[i].name, " ...");
    CifOutList(st, st->cells[i].name);
    // Counts are per symbol; the maxima are kept across the run for the counts hook.
    st->cur = CifCounts{0, 0, 0, 0, 0};
    if (!WriteSymbol(st, i)) return 0;
    CifCounts& m = st->max;
    const CifCounts& c = st->cur;
    if (c.boxes > m.boxes) m.boxes = c.boxes;
    if (c.polys > m.polys) m.polys = c.polys;
    if (c.wires > m.wires) m.wires = c.wires;
    if (c.texts > m.texts) m.texts = c.texts;
    if (c.calls > m.calls) m.calls = c.calls;
    if (st->showCounts) st->showCounts(&st->cur, &st->max);
    Poll(st, 50);
    TextPrintf(st->log, "%-16s%-10ld%-10ld%-10ld%-10ld%-10ld\n", " ", c.boxes, c.polys, c.wires, c.texts, c.calls);
  }
  if (st->abort) return 0;
  // A call of the symbol numbered nCells, then the end mark.
  CnvOutPrintf(w, "C#%d;\nE\n", st->nCells);
  return 1;
}

static int Run(CifOutState* st) {
  // RunStart must come first, as the cell list needs the main name it sets.
  if (!RunStart(st)) return 0;
  if (!CellList(st) || !RunLayers(st)) return 0;
  return RunWrite(st);
}

int CifOutConvert(CifOutState* st) {
  GateRunBegin();  // a run of its own (lib/outgate.h)
  int ok = Run(st) && !st->abort;
  // The read file is closed and the scratch file settled whatever the result, and only a run
  // without abort counts as done.
  TlcCloseRead(&st->in);
  ok = CnvOutScratchEnd(&st->w, st->scratch, st->val[CK_CFN], ok, "Unable to Write CIF File ... Can't Continue",
                        &st->abort);
  // Frees the record store of the last symbol.
  st->recs = CifCellRecords();
  return ok && !st->abort;
}

int CifOutClosing(CifOutState* st, int converted, char* text, int size) {
  if (converted)
    snprintf(text, (size_t)size, "Completed ... %lld Bytes in CIF File", (long long)st->w.bytes);
  else
    snprintf(text, (size_t)size, "Aborted ... Files may be Incomplete");
  return CnvLogClosing(&st->log, converted, text, size);
}

int CifOutGo(CifOutState* st) {
  char text[200];
  // Converts, builds the closing text, then shows it.
  int done = CifOutClosing(st, CifOutConvert(st), text, sizeof text);
  return CnvGoShow(done, 0, text);
}

// ---- layer table --------------------------------------------------------------------

int CifOutLayersRead(CifOutState* st) {
  // Reads the layer table of the main TLC file into st->layers and the selection.
  return CnvLayersRead(&st->in, st->val[CK_TFN], st->layers, 4, 0, &st->sel);
}

void CifOutLayersApply(CifOutState* st) {
  // Writes the layer choice back into the filter slot as text.
  CnvLayersApply(st->layers, st->allLayers, &st->sel, st->val[CK_FTR], CIFOUT_VALLEN);
}
