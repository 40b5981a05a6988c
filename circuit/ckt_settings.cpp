/*
 * Holds the extractor's settings as text values in seven key groups and derives the working
 * variables from that text. The key table is built on first use by BuildKeys, and every public
 * entry that touches keys calls it first. UsfRead splits a file into lines and UsfReadLine stores
 * the text after each matched key. SetupApply then normalises each group in place (upper case,
 * paths, clamps) and fills the derived fields of st.set, writing clamped numbers back so the text
 * matches them. SetupDefaults and UsfWrite both apply every group first, and the layer tests read
 * the layerKind, hidden and text-layer fields that this applying fills.
 */
#include "ckt_settings.h"

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ckt_run.h"
#include "ckt_state.h"
#include "ckt_store.h"
#include "host.h"
#include "namecheck.h"
#include "outgate.h"
#include "satlib.h"
#include "satutil.h"

namespace ckt {


namespace {

// Position in this table is the slot number: it follows the S_ enum order, 36 keys, so
// kMainDefaults must stay the same length and order.
const char* const kMainKeys[] = {
    "cfn=", "paf=", "hfn=", "ffn=", "nnl=", "col=", "dvl=", "pml=", "hcl=", "ttl=",
    "cnl=", "cnt=", "ccl=", "cct=", "cvl=", "cva=", "tts=", "soc=", "sfc=", "sdn=",
    "wnf=", "otl=", "war=", "wav=", "wmc=", "cso=", "sch=", "ald=", "stm=", "cld=",
    "vnp=", "wr2=", "lft=", "top=", "rgt=", "bot="};
const char* const kMainDefaults[] = {
    "", "", "", "", "4", "5", "6", "7", "", "0",
    "Y", "N", "N", "N", "N", "N", "Y", "Y", "Y", "Y",
    "Y", "N", "N", "N", "N", "N", "N", "Y", "1.0", "1",
    "vn", "QuilCkt.log", "0", "0", "0", "0"};
const char* const kLvsKeys[] = {"lfn=", "sfn=", "bas=", "wc2=", "sfx="};
// ApplyLvs also refills any empty LVS slot from this table, so an LVS value is never left empty
// after applying.
const char* const kLvsDefaults[] = {"?.nod", "?.nod", "?", "LvsError.log", "_SCH"};

// Keys of the generated groups, built once.
char g_keys[CKT_GROUPS][CKT_SLOTS][16];
int g_keyCount[CKT_GROUPS];
int g_keysBuilt = 0;

void BuildKeys() {
  if (g_keysBuilt) return;
  g_keysBuilt = 1;
  int n = 0;
  for (const char* k : kMainKeys) snprintf(g_keys[GRP_MAIN][n++], 16, "%s", k);
  g_keyCount[GRP_MAIN] = n;
  n = 0;
  for (const char* k : kLvsKeys) snprintf(g_keys[GRP_LVS][n++], 16, "%s", k);
  g_keyCount[GRP_LVS] = n;
  n = 0;
  for (int i = 0; i < 8; i++) snprintf(g_keys[GRP_TRACE][n++], 16, "con%d_0=", i);
  for (int i = 0; i < 8; i++) snprintf(g_keys[GRP_TRACE][n++], 16, "con%d_1=", i);
  for (int i = 0; i < 8; i++) snprintf(g_keys[GRP_TRACE][n++], 16, "ins%d=", i);
  g_keyCount[GRP_TRACE] = n;
  n = 0;
  snprintf(g_keys[GRP_CAP][n++], 16, "capu=");
  snprintf(g_keys[GRP_CAP][n++], 16, "capn=");
  for (int i = 0; i < 16; i++) snprintf(g_keys[GRP_CAP][n++], 16, "layer1_%d=", i);
  for (int i = 0; i < 16; i++) snprintf(g_keys[GRP_CAP][n++], 16, "layer2_%d=", i);
  for (int i = 0; i < 16; i++) snprintf(g_keys[GRP_CAP][n++], 16, "capa_%d=", i);
  for (int i = 0; i < 16; i++) snprintf(g_keys[GRP_CAP][n++], 16, "capf_%d=", i);
  g_keyCount[GRP_CAP] = n;
  n = 0;
  snprintf(g_keys[GRP_ANT][n++], 16, "eant=");
  snprintf(g_keys[GRP_ANT][n++], 16, "edge=");
  snprintf(g_keys[GRP_ANT][n++], 16, "antchan=");
  for (int i = 1; i <= 8; i++) snprintf(g_keys[GRP_ANT][n++], 16, "antlyr%d=", i);
  for (int i = 1; i <= 8; i++) snprintf(g_keys[GRP_ANT][n++], 16, "antthk%d=", i);
  g_keyCount[GRP_ANT] = n;
  n = 0;
  for (int i = 0; i < 32; i++) snprintf(g_keys[GRP_SMASH][n++], 16, "smsh%d=", i);
  g_keyCount[GRP_SMASH] = n;
  n = 0;
  for (int i = 0; i < 20; i++) snprintf(g_keys[GRP_OMIT][n++], 16, "omit%d=", i);
  snprintf(g_keys[GRP_OMIT][n++], 16, "cac=");
  g_keyCount[GRP_OMIT] = n;
}

// Returns the slot's own buffer, so callers such as Upper change the stored value in place.
char* Val(CktState& st, int g, int s) { return st.set.val[g][s]; }

// Text longer than 255 characters is cut to fit the slot.
void SetVal(CktState& st, int g, int s, const char* text) { snprintf(st.set.val[g][s], CKT_VALUE, "%s", text); }

void Upper(char* s) {
  for (; *s; s++) *s = (char)toupper((unsigned char)*s);
}

// Drops trailing blanks, control characters (the CR of a CRLF line) and bytes above '~'; for
// example "cfn=ABC \r" becomes "cfn=ABC".
void TrimTail(char* s) {
  size_t n = strlen(s);
  while (n > 0 && ((unsigned char)s[n - 1] <= ' ' || (unsigned char)s[n - 1] > '~')) s[--n] = 0;
}

// Runs of at most four decimal digits; any other character separates (so
// does a fifth digit, which is dropped). At most max numbers.
int DigitRuns(const char* s, int* out, int max) {
  int n = 0;
  while (*s && n < max) {
    if (!isdigit((unsigned char)*s)) {
      s++;
      continue;
    }
    int v = 0, d = 0;
    while (isdigit((unsigned char)*s) && d < 4) v = v * 10 + (*s++ - '0'), d++;
    out[n++] = v;
    if (isdigit((unsigned char)*s)) s++;  // the separating fifth digit
  }
  return n;
}

// A whole number of the one reader, clamped to +-1e9; fallback for any
// other text (a window place that is no number is the default place, a
// main setup option keeps its value).
int IntOf(const char* s, int fallback = 0) {
  long v;
  if (SettingWhole(s, &v) != SETNUM_OK) return fallback;
  if (v > 1000000000L) v = 1000000000L;
  if (v < -1000000000L) v = -1000000000L;
  return (int)v;
}

// A numeric setting of group g: read through the one reader, by its key.
// One that is no number keeps its text (the Rewrites below leave it): the
// run is refused by its name.
int IntAt(CktState& st, int g, int s) { return (int)SettingInt(SetupKey(g, s), Val(st, g, s)); }
double RealAt(CktState& st, int g, int s) { return SettingReal(SetupKey(g, s), Val(st, g, s)); }

// Writes the clamped number back so the file and the derived variable agree.
void RewriteInt(CktState& st, int g, int s, int v) {
  if (SettingBad(SetupKey(g, s))) return;
  char b[16];
  snprintf(b, sizeof b, "%d", v);
  SetVal(st, g, s, b);
}

// Eight significant digits: 1.0 is stored as "1".
void RewriteG8(CktState& st, int g, int s, double v) {
  if (SettingBad(SetupKey(g, s))) return;
  char b[40];
  snprintf(b, sizeof b, "%.8g", v);
  SetVal(st, g, s, b);
}

// With check set, the cell name is checked for form and existence and each file name for form;
// without it the values are only normalised and derived.
void ApplyMain(CktState& st, int check) {
  Upper(Val(st, GRP_MAIN, S_CFN));
  if (check && Val(st, GRP_MAIN, S_CFN)[0]) {
    ::CellNameCheck(Val(st, GRP_MAIN, S_CFN), 0);
    CellCheckExists(st, Val(st, GRP_MAIN, S_CFN), 0);
  }
  for (int s : {S_PAF, S_HFN, S_FFN}) {
    if (!Val(st, GRP_MAIN, s)[0]) continue;
    SettingPathPut(Val(st, GRP_MAIN, s), CKT_VALUE, PathFix(Val(st, GRP_MAIN, s)));
    if (check) {
      // The name part: after the last backslash or colon, before the dot.
      const char* v = Val(st, GRP_MAIN, s);
      const char* base = v;
      for (const char* p = v; *p; p++)
        if (*p == '\\' || *p == ':' || *p == '/') base = p + 1;
      char name[CKT_VALUE];
      snprintf(name, sizeof name, "%s", base);
      char* dot = strrchr(name, '.');
      if (dot) *dot = 0;
      ::FileNameCheck(name);
    }
  }
  // An empty text-layer slot becomes 1..4 here, while SetupDefaults starts these slots at 4..7.
  const int textSlots[] = {S_NNL, S_COL, S_DVL, S_PML};
  const char* emptyDefaults[] = {"1", "2", "3", "4"};
  for (int i = 0; i < 4; i++) {
    if (!Val(st, GRP_MAIN, textSlots[i])[0]) SetVal(st, GRP_MAIN, textSlots[i], emptyDefaults[i]);
    RewriteInt(st, GRP_MAIN, textSlots[i], IntAt(st, GRP_MAIN, textSlots[i]));
  }
  if (!Val(st, GRP_MAIN, S_TTL)[0]) SetVal(st, GRP_MAIN, S_TTL, "0");
  RewriteInt(st, GRP_MAIN, S_TTL, IntAt(st, GRP_MAIN, S_TTL));
  // Cleared first because DigitRuns leaves unfound entries alone, and zero marks an empty entry
  // that ListHas never matches.
  memset(st.set.hidden, 0, sizeof st.set.hidden);
  DigitRuns(Val(st, GRP_MAIN, S_HCL), st.set.hidden, CKT_LIST);
  // Main slots 10..27 are Y/N flags; each is normalised to "Y..." or "N" and stored as 1 or 0.
  for (int s = S_CNL; s <= S_ALD; s++) st.set.flag[s] = UsfFlag(st, GRP_MAIN, s);
  st.set.nnl = IntAt(st, GRP_MAIN, S_NNL);
  st.set.col = IntAt(st, GRP_MAIN, S_COL);
  st.set.dvl = IntAt(st, GRP_MAIN, S_DVL);
  st.set.pml = IntAt(st, GRP_MAIN, S_PML);
  st.set.ttl = IntAt(st, GRP_MAIN, S_TTL);
  double stm = fabs(RealAt(st, GRP_MAIN, S_STM));
  // The negative sign is dropped, and zero, NaN or infinity becomes 1.0; for example, "-2.5" gives
  // 2.5.
  if (!(stm > 0) || !std::isfinite(stm)) stm = 1.0;
  st.set.stm = stm;
  RewriteG8(st, GRP_MAIN, S_STM, stm);
  if (!Val(st, GRP_MAIN, S_VNP)[0]) SetVal(st, GRP_MAIN, S_VNP, "vn");
  if (!Val(st, GRP_MAIN, S_WR2)[0]) SetVal(st, GRP_MAIN, S_WR2, "QuilCkt.log");
  else SettingPathPut(Val(st, GRP_MAIN, S_WR2), CKT_VALUE, PathFix(Val(st, GRP_MAIN, S_WR2)));
  int cld = IntAt(st, GRP_MAIN, S_CLD);
  // The range is 1..24: 0 gives 1 and 30 gives 24.
  if (cld <= 1) cld = 1;
  if (cld > 23) cld = 24;
  st.set.cld = cld;
  RewriteInt(st, GRP_MAIN, S_CLD, cld);
  // A side whose text is no number reads as 0.
  int l = IntOf(Val(st, GRP_MAIN, S_LFT)), t = IntOf(Val(st, GRP_MAIN, S_TOP));
  int r = IntOf(Val(st, GRP_MAIN, S_RGT)), b = IntOf(Val(st, GRP_MAIN, S_BOT));
  // Moves the window back onto the screen without going past the left edge. For example, with
  // screenW 1024, l 200 and r 1300, the shift of 276 is cut to 200, giving l 0 and r 1100. A
  // negative l allows no shift.
  if (st.set.screenW > 0 && r > st.set.screenW) {
    int shift = r - st.set.screenW;
    if (shift > l) shift = l > 0 ? l : 0;
    l -= shift;
    r -= shift;
  }
  if (st.set.screenH > 0 && b > st.set.screenH) {
    int shift = b - st.set.screenH;
    if (shift > t) shift = t > 0 ? t : 0;
    t -= shift;
    b -= shift;
  }
  st.set.winLeft = l; st.set.winTop = t; st.set.winRight = r; st.set.winBottom = b;
  RewriteInt(st, GRP_MAIN, S_LFT, l); RewriteInt(st, GRP_MAIN, S_TOP, t);
  RewriteInt(st, GRP_MAIN, S_RGT, r); RewriteInt(st, GRP_MAIN, S_BOT, b);
}

// Slots 0, 1 and 3 hold paths; slot 2 is upper-cased.
void ApplyLvs(CktState& st) {
  const int paths[] = {0, 1, 3};
  for (int s : paths)
    if (Val(st, GRP_LVS, s)[0]) SettingPathPut(Val(st, GRP_LVS, s), CKT_VALUE, PathFix(Val(st, GRP_LVS, s)));
  Upper(Val(st, GRP_LVS, 2));
  for (int s = 0; s < 5; s++)
    if (!Val(st, GRP_LVS, s)[0]) SetVal(st, GRP_LVS, s, kLvsDefaults[s]);
}

void ApplyCap(CktState& st) {
  const char* u = Val(st, GRP_CAP, 0);
  // A unit of pF, fF or aF in any case is kept as written; anything else becomes "pF".
  if (strcasecmp(u, "pF") && strcasecmp(u, "fF") && strcasecmp(u, "aF")) SetVal(st, GRP_CAP, 0, "pF");
  int n = IntAt(st, GRP_CAP, 1);
  // capn outside 1..7 becomes 0.
  if (n < 1 || n > 7) n = 0;
  st.set.capFlags = n;
  RewriteInt(st, GRP_CAP, 1, n);
  for (int i = 0; i < 16; i++) {
    for (int k = 0; k < 2; k++) {
      int s = 2 + k * 16 + i;
      int v = IntAt(st, GRP_CAP, s);
      if (v < 0) v = 0;
      // The layer range is 0..256, so 300 is stored as 256.
      if (v > 255) v = 256;
      RewriteInt(st, GRP_CAP, s, v);
      if (k == 0) st.set.cap[i].layer1 = v; else st.set.cap[i].layer2 = v;
    }
    // Area and fringe are only read; their text is not rewritten.
    st.set.cap[i].area = RealAt(st, GRP_CAP, 34 + i);
    st.set.cap[i].fringe = RealAt(st, GRP_CAP, 50 + i);
  }
}

// Slot 2 is antchan and slots 3..10 are antlyr1..8. A value below 1 (or NaN) is 0 with its text
// emptied, and a fraction is cut: "3.7" gives 3 and is rewritten "3". Text that the reader marked
// bad is kept, with the value 0.
void ApplyAnt(CktState& st) {
  st.set.antOn = UsfFlag(st, GRP_ANT, 0);
  st.set.antEdge = UsfFlag(st, GRP_ANT, 1);
  for (int i = 0; i < 9; i++) {
    int s = 2 + i;
    // The channel layer may be written as a real number ("1.0").
    double d = RealAt(st, GRP_ANT, s);
    int v = !(d >= 1) ? 0 : d > 256 ? 256 : (int)d;
    if (SettingBad(SetupKey(GRP_ANT, s))) {
      v = 0;
    } else if (v < 1) {
      v = 0;
      SetVal(st, GRP_ANT, s, "");
    } else {
      if (v > 255) v = 256;
      RewriteInt(st, GRP_ANT, s, v);
    }
    if (i == 0) st.set.antChan = v; else st.set.antLayer[i - 1] = v;
  }
  for (int i = 0; i < 8; i++) {
    int s = 11 + i;
    // Thickness is made positive; a zero one has its text emptied unless the reader marked it bad.
    double t = fabs(RealAt(st, GRP_ANT, s));
    if (t > 0) RewriteG8(st, GRP_ANT, s, t);
    else if (!SettingBad(SetupKey(GRP_ANT, s))) SetVal(st, GRP_ANT, s, "");
    st.set.antThick[i] = t;
  }
}

void CopyName(char* dst, const char* src) {
  // A 33-byte destination, so at most 32 characters are kept.
  snprintf(dst, 33, "%s", src);
  Upper(dst);
}

}  // namespace

int SetupKeyCount(int group) {
  BuildKeys();
  // An unknown group has 0 keys.
  return (group >= 0 && group < CKT_GROUPS) ? g_keyCount[group] : 0;
}

const char* SetupKey(int group, int slot) {
  BuildKeys();
  // Out-of-range group or slot gives "", which no line can match.
  if (group < 0 || group >= CKT_GROUPS || slot < 0 || slot >= g_keyCount[group]) return "";
  return g_keys[group][slot];
}

// For example, "yes" is stored as "YES" and gives 1, while "" or "x" is replaced by "N" and gives
// 0.
int UsfFlag(CktState& st, int group, int slot) {
  char* v = Val(st, group, slot);
  Upper(v);
  if (v[0] == 'Y') return 1;
  SetVal(st, group, slot, "N");
  return 0;
}

void TraceTableParse(CktState& st) {
  // All three list tables are cleared because DigitRuns and the token loop fill only the entries
  // they find.
  memset(st.set.traced, 0, sizeof st.set.traced);
  memset(st.set.merged, 0, sizeof st.set.merged);
  memset(st.set.insul, 0, sizeof st.set.insul);
  for (int i = 0; i < CKT_TRACE_LEVELS; i++) {
    DigitRuns(Val(st, GRP_TRACE, i), st.set.traced[i], CKT_LIST);
    DigitRuns(Val(st, GRP_TRACE, 8 + i), st.set.merged[i], CKT_LIST);
    snprintf(st.set.mergedText[i], CKT_VALUE, "%s", Val(st, GRP_TRACE, 8 + i));
    // Insulator lists: pieces between blanks and commas, each an integer.
    char buf[CKT_VALUE];
    snprintf(buf, sizeof buf, "%s", Val(st, GRP_TRACE, 16 + i));
    int n = 0;
    char bad[CKT_VALUE] = "";
    // Splits a copy, since strtok writes into its buffer. Tokens beyond CKT_LIST are ignored, and
    // an out-of-range token still takes a position, as a zero.
    for (char* tok = strtok(buf, " ,"); tok && n < CKT_LIST; tok = strtok(nullptr, " ,")) {
      long w = 0;
      if (SettingWhole(tok, &w) != SETNUM_OK && !bad[0]) snprintf(bad, sizeof bad, "%s", tok);
      int v = (int)w;
      if (v < 0 || v > 256) v = 0;  // not a layer: an empty entry
      st.set.insul[i][n++] = v;
    }
    // A piece that is no whole number ("7.9", "0x10", "12abc") names the
    // list and starts no run, rather than add layer 7, 0 or 12.
    SettingInt(SetupKey(GRP_TRACE, 16 + i), bad[0] ? bad : "0");
  }
  // Rebuilt from all levels. Layers come from con_0 (conductor and traced), con_1 (conductor only)
  // and ins (insulator). A number of 512 or more, possible from four-digit runs, gets no kind.
  memset(st.set.layerKind, 0, sizeof st.set.layerKind);
  for (int i = 0; i < CKT_TRACE_LEVELS; i++)
    for (int k = 0; k < CKT_LIST; k++) {
      int t = st.set.traced[i][k], m = st.set.merged[i][k], n = st.set.insul[i][k];
      if (t > 0 && t < 512) st.set.layerKind[t] |= LAYER_CONDUCTOR | LAYER_TRACED;
      if (m > 0 && m < 512) st.set.layerKind[m] |= LAYER_CONDUCTOR;
      if (n > 0 && n < 512) st.set.layerKind[n] |= LAYER_INSULATOR;
    }
}

// Only the main group uses check; an unknown group does nothing.
void SetupApply(CktState& st, int group, int check) {
  BuildKeys();
  switch (group) {
    case GRP_MAIN: ApplyMain(st, check); break;
    case GRP_LVS: ApplyLvs(st); break;
    case GRP_TRACE: TraceTableParse(st); break;
    case GRP_CAP: ApplyCap(st); break;
    case GRP_ANT: ApplyAnt(st); break;
    case GRP_SMASH:
      for (int i = 0; i < 32; i++) {
        Upper(Val(st, GRP_SMASH, i));
        CopyName(st.set.smash[i], Val(st, GRP_SMASH, i));
      }
      break;
    case GRP_OMIT:
      for (int i = 0; i < 20; i++) {
        Upper(Val(st, GRP_OMIT, i));
        CopyName(st.set.omit[i], Val(st, GRP_OMIT, i));
      }
      st.set.compileAll = UsfFlag(st, GRP_OMIT, 20);
      break;
  }
}

void SetupDefaults(CktState& st) {
  SettingFaultsReset();  // the settings start afresh
  BuildKeys();
  // The screen size is kept across the clearing because it describes the display, not the settings
  // file.
  int sw = st.set.screenW, sh = st.set.screenH;
  // After this every value is empty, which is the default for the trace lists and the smash and
  // omit names.
  memset(&st.set, 0, sizeof st.set);
  st.set.screenW = sw;
  st.set.screenH = sh;
  for (int s = 0; s < g_keyCount[GRP_MAIN]; s++) SetVal(st, GRP_MAIN, s, kMainDefaults[s]);
  for (int s = 0; s < g_keyCount[GRP_LVS]; s++) SetVal(st, GRP_LVS, s, kLvsDefaults[s]);
  SetVal(st, GRP_CAP, 0, "pF");
  SetVal(st, GRP_CAP, 1, "3");
  for (int i = 0; i < 16; i++) {
    SetVal(st, GRP_CAP, 2 + i, "0");
    SetVal(st, GRP_CAP, 18 + i, "0");
    SetVal(st, GRP_CAP, 34 + i, "0.");
    SetVal(st, GRP_CAP, 50 + i, "0.");
  }
  SetVal(st, GRP_ANT, 0, "N");
  SetVal(st, GRP_ANT, 1, "N");
  SetVal(st, GRP_ANT, 2, "1.0");
  SetVal(st, GRP_OMIT, 20, "N");
  for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
}

// Each key, with its '=', is matched as a case-insensitive prefix, and the first match in group
// then slot order wins. "CFN=top" fills cfn with "top"; a bare "cfn=" stores "".
int UsfReadLine(CktState& st, char* line) {
  BuildKeys();
  TrimTail(line);
  for (int g = 0; g < CKT_GROUPS; g++)
    for (int s = 0; s < g_keyCount[g]; s++) {
      const char* key = g_keys[g][s];
      size_t kl = strlen(key);
      if (strncasecmp(line, key, kl) == 0) {
        const char* eq = strchr(line, '=');
        SetVal(st, g, s, (eq && strlen(line) > kl) ? eq + 1 : "");
        return 1;
      }
    }
  for (int n = 0; n < 16; n++) {
    char key[12];
    for (int k = 0; k < 2; k++) {
      // "rdp1=" does not match "rdp10=", because the '=' must follow the digits.
      snprintf(key, sizeof key, k ? "rdf%d=" : "rdp%d=", n);
      if (strncasecmp(line, key, strlen(key)) == 0) {
        char* dst = k ? st.set.rdf[n] : st.set.rdp[n];
        const char* eq = strchr(line, '=');
        snprintf(dst, 260, "%s", (strlen(line) > 5 && eq) ? eq + 1 : "");
        return 1;
      }
    }
  }
  return 0;
}

// Keys missing from the file keep their current values, so a fresh load needs SetupDefaults first.
int UsfRead(CktState& st, const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  char line[CKT_VALUE + 2];
  int c;
  for (;;) {
    int n = 0, any = 0;
    while ((c = fgetc(f)) != EOF && c != '\n') {
      any = 1;
      if (n < CKT_VALUE - 1) line[n++] = (char)c;  // the rest of a long line is dropped
    }
    line[n] = 0;
    // A last line with no newline is still read; the empty piece after a final newline is not.
    if (any || c == '\n') UsfReadLine(st, line);
    if (c == EOF) break;
  }
  fclose(f);
  // Applied unchecked, so a bad cell name in the file shows no message here.
  for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
  return 1;
}

int UsfWrite(CktState& st, const char* path) {
  BuildKeys();
  // Applied first so the file holds normalised text. Keys and rdp/rdf entries are written in the
  // forms UsfReadLine takes, so the file reads back the same.
  for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
  FILE* f = GateFopen(path, "w", GATE_OWN);  // its own settings file
  if (!f) return 0;
  for (int g = 0; g < CKT_GROUPS; g++)
    for (int s = 0; s < g_keyCount[g]; s++) fprintf(f, "%s%s\n", g_keys[g][s], st.set.val[g][s]);
  for (int n = 0; n < 16; n++) {
    fprintf(f, "rdp%d=%s\n", n, st.set.rdp[n]);
    fprintf(f, "rdf%d=%s\n", n, st.set.rdf[n]);
  }
  int bad = ferror(f);
  if (!GateFclose(f, bad)) bad = 1;
  // 0 if any write failed or the close reported failure.
  return bad ? 0 : 1;
}

// Only the six keys below are taken; other lines are ignored. Lines longer than 1023 characters
// are cut.
int UsfMainRead(CktState& st, const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return 2;
  // Cleared per file, and again by each good scale line, so only a bad scale after the last good
  // one remains.
  SatSetup.scaleBad[0] = 0;
  char line[1024];
  int c;
  for (;;) {
    int n = 0, any = 0;
    while ((c = fgetc(f)) != EOF && c != '\n') {
      any = 1;
      if (n < 1023) line[n++] = (char)c;
    }
    line[n] = 0;
    TrimTail(line);
    const char* eq = strchr(line, '=');
    if (any && eq) {
      const char* v = eq + 1;
      if (strncasecmp(line, "scale=", 6) == 0) {
        // A whole number of units; one below 1 leaves the scale as it was,
        // one that is no scale is named when a run is asked for.
        double s = 0;
        if (SatScaleRead(v, &s)) {
          SatSetup.scaleBad[0] = 0;
          // The scale is floored; one below 1 leaves st.run.scale unchanged.
          if (s >= 1) st.run.scale = floor(s);
        } else {
          snprintf(SatSetup.scaleBad, sizeof SatSetup.scaleBad, "%.24s", v);
        }
      } else if (strncasecmp(line, "physunit=", 9) == 0) {
        snprintf(st.run.physUnit, sizeof st.run.physUnit, "%s", v);
      } else if (strncasecmp(line, "notips=", 7) == 0) {
        // Text that is no number keeps the current value.
        st.run.noTips = IntOf(v, st.run.noTips);
      } else if (strncasecmp(line, "stdmsgbox=", 10) == 0) {
        st.run.stdMsgBox = IntOf(v, st.run.stdMsgBox);
      } else if (strncasecmp(line, "texttoolbar=", 12) == 0) {
        st.run.textToolbar = IntOf(v, st.run.textToolbar);
      } else if (strncasecmp(line, "winemods=", 9) == 0) {
        st.run.wineMods = IntOf(v, st.run.wineMods);
      }
    }
    if (c == EOF) break;
  }
  fclose(f);
  return 0;
}

// Tokens are split on blanks and tabs. For example, "TOP top.hdr Y" fills cfn, hfn and sch and
// returns 3. Values are stored raw; SetupApply normalises them later.
int SetupBatchTokens(CktState& st, const char* cmdline) {
  const int slots[3] = {S_CFN, S_HFN, S_SCH};
  const int limits[3] = {32, CKT_VALUE - 1, CKT_VALUE - 1};
  int count = 0;
  const char* p = cmdline ? cmdline : "";
  while (*p) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    int len = (int)(p - start);
    if (count < 3) {
      int k = count;
      // A token that is too long leaves its slot unchanged but is still counted.
      if (len > limits[k]) {
        char msg[160];
        snprintf(msg, sizeof msg, "Command Line Argument %d is Longer than %d Characters", k + 1, limits[k]);
        HostError(msg);
      } else {
        char tok[CKT_VALUE];
        memcpy(tok, start, (size_t)len);
        tok[len] = 0;
        SetVal(st, GRP_MAIN, slots[k], tok);
      }
    }
    count++;
  }
  return count;
}

static int ListHas(const int* list, int layer) {
  // Zero marks an empty entry, so layer 0 is never in a list.
  if (layer == 0) return 0;
  for (int k = 0; k < CKT_LIST; k++)
    if (list[k] == layer) return 1;
  return 0;
}

int TraceLayerIn(CktState& st, int layer, int level, int list) {
  if (level < 0 || level >= CKT_TRACE_LEVELS) return 0;
  // list nonzero selects the con_1 (merged) lists, zero the con_0 (traced) ones. Only the low 9
  // bits count: 0x205 tests layer 5.
  return ListHas(list ? st.set.merged[level] : st.set.traced[level], layer & 0x1ff);
}

int ConductorLayer(CktState& st, int layer) {
  int l = layer & 0x1ff;
  // Returns the masked layer number, so layer 0 reads the same as "not a conductor".
  return (st.set.layerKind[l] & LAYER_CONDUCTOR) ? l : 0;
}

int TracedLayer(CktState& st, int layer) { return (st.set.layerKind[layer & 0x1ff] & LAYER_TRACED) ? 1 : 0; }

int InsulatorLayer(CktState& st, int layer) { return (st.set.layerKind[layer & 0x1ff] & LAYER_INSULATOR) ? 1 : 0; }

int HiddenLayer(CktState& st, int layer) { return ListHas(st.set.hidden, layer & 0x1ff); }

// True for any kind bit: traced, merged or insulator.
int TraceTableLayer(CktState& st, int layer) { return st.set.layerKind[layer & 0x1ff] != 0; }

int TextLayer(CktState& st, int layer) {
  int l = layer & 0x1ff;
  return l == st.set.nnl || l == st.set.col || l == st.set.dvl || l == st.set.pml;
}

int CellCheckExists(CktState& st, const char* name, int wildcard) {
  // GetCinfo is asked for the name; with wildcard, "*" passes without that lookup.
  if ((wildcard && strcmp(name, "*") == 0) || GetCinfo(st, name)) return 1;
  char msg[200];
  // The name is cut to 100 characters in the message.
  snprintf(msg, sizeof msg, "Cell \"%.100s\" does Not Exist", name);
  HostMsgBox(msg, CKT_DISPLAY_NAME, HOST_CAP_OWN, HOST_OK);
  HostPause(20);
  return 0;
}

// The result is a static buffer overwritten by the next call, so callers copy it at once. For
// example, "c:dir\sub\a.TXT" becomes "C:\dir\Sub\A.txt".
const char* PathFix(const char* path) {
  // Whole for any value (a drive's backslash may make it one longer than a
  // value holds): what goes back into a value goes through SettingPathPut.
  static char out[CKT_VALUE + 4];
  int n = 0;
  for (int i = 0; path[i] && n < CKT_VALUE + 1; i++) {
    char c = (char)tolower((unsigned char)path[i]);
    if (i > 0 && path[i - 1] == '\\') c = (char)toupper((unsigned char)c);
    if (i == 0 && path[1] == ':') c = (char)toupper((unsigned char)c);
    out[n++] = c;
    if (i == 1 && path[1] == ':' && path[2] != '\\' && n < CKT_VALUE + 1) out[n++] = '\\';
  }
  out[n] = 0;
  return out;
}

}  // namespace ckt
