// Settings, messages and the order of a GDSII-to-TLC conversion.
#include "gdsin.h"
#include "outgate.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gdsinpriv.h"
#include "host.h"
#include "namecheck.h"
#include "q7tlcrw.h"
#include "satlib.h"
#include "satutil.h"
#include "version.h"

// Runs parallel to GdsInDefaults, indexed by the IK_ constants: entry k of each array belongs to
// the same setting. Both arrays end with a null pointer after GDSIN_NKEYS entries.
const char* const GdsInKeys[GDSIN_NKEYS + 1] = {
    "cfn=", "tph=", "ldf=", "wr2=", "lta=", "pun=", "lsu=", "lzl=", "mcl=", "ctx=", "cop=",
    "cbb=", "omt=", "mlf=", "nam=", "wtx=", "old=", "lft=", "top=", "rgt=", "bot=", nullptr,
};
const char* const GdsInDefaults[GDSIN_NKEYS + 1] = {
    "",  "",  "",  "GdsIn.log", "-", "um", "1000", "255", "1", "N", "N",
    "N", "N", "N", "N",         "N", "N",  "",     "",    "",  "",  nullptr,
};
const char* const GdsInDisplayName = "GdsIn";

static const char* const kVersion = QUIL_VERSION;

static void SetVal(GdsInState* st, int k, const char* text) {
  // Stores an empty value for a null text. Longer texts are cut to GDSIN_VALLEN - 1 characters.
  snprintf(st->val[k], GDSIN_VALLEN, "%s", text ? text : "");
}

void GdsInReset(GdsInState* st) {
  SettingFaultsReset();  // the settings start afresh
  // The open source file and the text outputs are released first, because the memset wipes the
  // pointers needed to close them.
  if (st->src.f) fclose(st->src.f);
  TextDrop(&st->listing);
  TextDrop(&st->log);
  memset(st, 0, sizeof *st);
  // After the text defaults are set, the numeric fields are set to match them (scale 1000, lzl
  // 255, mcl 1, unit um). The text rows are then rebuilt from the cleared font values.
  for (int k = 0; k < GDSIN_NKEYS; ++k) SetVal(st, k, GdsInDefaults[k]);
  LayerSetAll(&st->sel);
  st->tlcScale = 1000;
  st->lzl = 255;
  st->mcl = 1;
  st->G = 1000;
  st->f = 1;
  st->cap = st->div = st->minDiv = 100000;
  snprintf(st->unit, sizeof st->unit, "um");
  GdsInTextApply(st);
}

// ---- settings ------------------------------------------------------------

static int YesNo(GdsInState* st, int k) { return CnvYesNo(st->val[k], GDSIN_VALLEN); }

// Reads the integer, clamps it to lo..hi and writes the clamped number back as the setting's text.
// Example: lzl "300" becomes 256, and its text becomes "256".
static int IntClamp(GdsInState* st, int k, int dflt, int lo, int hi) {
  long v = SettingInt(GdsInKeys[k], st->val[k], dflt);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  char buf[16];
  snprintf(buf, sizeof buf, "%ld", v);
  // One that is no number keeps its text: the run is refused by its name.
  if (!SettingBad(GdsInKeys[k])) SetVal(st, k, buf);
  return v;
}

static void Tidy(GdsInState* st, int k) {
  const char* t = PathFix(st->val[k]);
  SettingPathPut(st->val[k], GDSIN_VALLEN, t);
}

int GdsInSetupApply(GdsInState* st, int check) {
  char d[CNV_PATHLEN], f[CNV_PATHLEN], n[CNV_PATHLEN], e[CNV_PATHLEN], out[4 * CNV_PATHLEN];
  // The input name keeps its folder and name but always takes the .gds extension.
  if (st->val[IK_CFN][0]) {
    Tidy(st, IK_CFN);
    CnvPathSplit(st->val[IK_CFN], d, f, n, e);
    snprintf(out, sizeof out, "%s%s%s.gds", d, f, n);
    SetVal(st, IK_CFN, out);
  }
  char gd[CNV_PATHLEN], gf[CNV_PATHLEN], gn[CNV_PATHLEN], ge[CNV_PATHLEN];
  CnvPathSplit(st->val[IK_CFN], gd, gf, gn, ge);
  if (!st->val[IK_TPH][0]) {
    snprintf(out, sizeof out, ".\\%s_files\\", gn[0] ? gn : "Gds");
    SetVal(st, IK_TPH, out);
  }
  Tidy(st, IK_TPH);
  size_t len = strlen(st->val[IK_TPH]);
  // Appends a trailing separator when there is room, because output paths are built by plain
  // concatenation with file names.
  if (len && st->val[IK_TPH][len - 1] != '\\' && st->val[IK_TPH][len - 1] != '/' && len + 1 < GDSIN_VALLEN) {
    st->val[IK_TPH][len] = '\\';
    st->val[IK_TPH][len + 1] = 0;
  }
  // An empty layer map name follows the GDS file name. A given name keeps its folder and name but
  // always ends in .ldm.
  if (!st->val[IK_LDF][0]) {
    if (gn[0]) {
      snprintf(out, sizeof out, "%s%s%s.ldm", gd, gf, gn);
      SetVal(st, IK_LDF, out);
    }
  } else {
    CnvPathSplit(st->val[IK_LDF], d, f, n, e);
    snprintf(out, sizeof out, "%s%s%s.ldm", d, f, n);
    SetVal(st, IK_LDF, out);
  }
  if (st->val[IK_LDF][0]) Tidy(st, IK_LDF);
  if (!st->val[IK_WR2][0]) SetVal(st, IK_WR2, "GdsIn.log");
  if (!st->val[IK_LTA][0]) SetVal(st, IK_LTA, "-");
  SettingLayers(GdsInKeys[IK_LTA], st->val[IK_LTA]);
  if (!st->val[IK_PUN][0]) SetVal(st, IK_PUN, "um");
  // The scale is taken as a magnitude. Zero, NaN and infinity become 1, and the value is capped at
  // 1e9. Example: "-500" gives 500 and the text "500".
  double scale = std::fabs(SettingReal(GdsInKeys[IK_LSU], st->val[IK_LSU], 1000));
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  if (scale > 1e9) scale = 1e9;
  st->tlcScale = scale;
  snprintf(out, sizeof out, "%.9g", scale);
  if (!SettingBad(GdsInKeys[IK_LSU])) SetVal(st, IK_LSU, out);
  st->lzl = IntClamp(st, IK_LZL, 255, 1, 256);
  st->mcl = IntClamp(st, IK_MCL, 1, 1, 256);
  st->ctx = YesNo(st, IK_CTX);
  st->cop = YesNo(st, IK_COP);
  st->cbb = YesNo(st, IK_CBB);
  st->omt = YesNo(st, IK_OMT);
  st->mlf = YesNo(st, IK_MLF);
  st->nam = YesNo(st, IK_NAM);
  st->wtx = YesNo(st, IK_WTX);
  st->old = YesNo(st, IK_OLD);
  // Resets the selection to all layers before parsing, so a previous list does not carry over.
  LayerSetAll(&st->sel);
  LyrSelParse(&st->sel, st->val[IK_LTA]);
  int faults = 0;
  // Only with check set are the input and layer map names tested. The return value is the number
  // of faults found.
  if (check) {
    const char* const files[2] = {st->val[IK_CFN], st->val[IK_LDF]};
    faults += CnvFileNamesCheck(files, 2);
  }
  return faults;
}

void GdsInTextApply(GdsInState* st) {
  for (int r = 0; r < GDSIN_ROWS; ++r) {
    // Each row uses six consecutive font values: size, font, text type, then three Y/N switches.
    // The value after the last row holds the CR delimiter switch.
    char(*t)[GDSIN_VALLEN] = &st->font[6 * r];
    GdsTextRowIn& row = st->rows[r];
    // The row's settings are the list's font<n>= lines.
    char key[3][16];
    for (int k = 0; k < 3; ++k) snprintf(key[k], sizeof key[k], "font%d", 6 * r + k);
    double size = std::fabs(SettingReal(key[0], t[0], r + 1));
    // The size is held in TLC units and clamped to 1..9830400, then written back in user units.
    // Example: with tlcScale 1000, a size of 0.0004 rounds to 0, is raised to 1, and its text
    // becomes "0.001".
    double held = std::round(size * st->tlcScale);
    if (!(held >= 1)) held = 1;
    if (held > 9830400) held = 9830400;
    row.size = (int32_t)held;
    if (!SettingBad(key[0])) snprintf(t[0], GDSIN_VALLEN, "%.9g", held / st->tlcScale);
    // An empty font takes the row number, "-" turns the font off (-1), and any other value is
    // clamped to 0..3.
    if (!t[1][0]) {
      row.font = r;
    } else if (strcmp(t[1], "-") == 0) {
      row.font = -1;
    } else {
      row.font = (int)SettingInt(key[1], t[1]);
      if (row.font < 0) row.font = 0;
      if (row.font > 3) row.font = 3;
    }
    if (row.font >= 0 && !SettingBad(key[1])) snprintf(t[1], GDSIN_VALLEN, "%d", row.font);
    // "-" gives -1. Anything else is clamped to 0..256.
    if (strcmp(t[2], "-") == 0) {
      row.texttype = -1;
    } else {
      row.texttype = (int)SettingInt(key[2], t[2]);
      if (row.texttype < 0) row.texttype = 0;
      if (row.texttype > 256) row.texttype = 256;
      if (!SettingBad(key[2])) snprintf(t[2], GDSIN_VALLEN, "%d", row.texttype);
    }
    int* sw[3] = {&row.mag, &row.oren, &row.just};
    // Any text starting with y or Y counts as yes, and the value is rewritten as a plain Y or N.
    for (int c = 0; c < 3; ++c) {
      char* v = t[3 + c];
      *sw[c] = toupper((unsigned char)v[0]) == 'Y';
      snprintf(v, GDSIN_VALLEN, "%s", *sw[c] ? "Y" : "N");
    }
  }
  char* cr = st->font[GDSIN_ROWS * 6];
  st->delimCR = toupper((unsigned char)cr[0]) == 'Y';
  snprintf(cr, GDSIN_VALLEN, "%s", st->delimCR ? "Y" : "N");
}

// ---- messages ------------------------------------------------------------------

void GdsInList(GdsInState* st, const char* text) {
  // Sends the line to the listing callback and to the log, each only when present.
  if (st->listLine) st->listLine(text);
  if (st->log) TextLine(st->log, text);
}

int GdsFail(GdsInState* st, const char* text) {
  // Only the first failure is reported and logged, because the abort flag silences later calls.
  // The function always returns 0, so callers can return its result directly.
  if (st->abort) return 0;
  if (st->log)
    TextPrintf(st->log, "\nStopped at Record Offset %lld (RL=%X RT=%X DT=%X): %s\n", (long long)st->recPos, st->rl,
               st->rt, st->dt, text);
  HostError(text);
  st->abort = 1;
  return 0;
}

void GdsPoll(GdsInState* st, int ms) { CnvRunPoll(ms, &st->abort, st->extAbort); }

void GdsCounter(GdsInState* st, int id, const char* text) {
  // Without a counter callback, only ids 500 and 519 reach the host status line. Others, such as
  // the file size sent under 514, are dropped.
  if (st->counter)
    st->counter(id, text);
  else if (id == 500 || id == 519)
    HostStatus(text);
}

void GdsProgress(GdsInState* st) {
  // Reports the position as a rounded percentage of the source size; for example, 512 of 2048
  // bytes gives 25. A size of zero or less reports nothing.
  if (!st->progress || st->src.size <= 0) return;
  st->progress((int)std::llround(100.0 * (double)st->src.pos / (double)st->src.size));
}

// ---- the run ---------------------------------------------------------------------

static TextFile OutOpen(GdsInState* st, const char* name) {
  char path[2 * CNV_PATHLEN];
  // After GdsInSetupApply, outFolder ends in a separator, so plain concatenation gives the full
  // path.
  snprintf(path, sizeof path, "%s%s", st->outFolder, name);
  return TextOpen(path, GATE_REPORT);
}

static void CollectionLog(GdsInState* st) {
  if (!st->log) return;
  // Lists every structure with its rank and cell name once naming is done, so the log shows the
  // mapping before any cell is written.
  TextPrintf(st->log, "\n%d Cells in Converted Cell Collection:\n\n", st->nSt);
  TextPrintf(st->log, "Structures                       Rank   Cells\n");
  TextPrintf(st->log, "----------------------------------------------------\n");
  for (int i = 1; i <= st->nSt; ++i)
    TextPrintf(st->log, "%-34s%-6d%-34s\n", st->structs[i].name, st->structs[i].rank, st->structs[i].cell);
  TextPrintf(st->log, "\n");
}

static void NamesFile(GdsInState* st) {
  char name[CNV_PATHLEN + 8];
  snprintf(name, sizeof name, "%s.nam", st->gdsName);
  TextFile f = OutOpen(st, name);
  // A failure to open or close the names file only warns, and the run continues.
  int bad = !f;
  if (f) {
    TextPrintf(f, "Structure Name to Cell Name/Rank List for %s%s\n\n", st->gdsName, st->gdsExt);
    for (int i = 1; i <= st->nSt; ++i)
      TextPrintf(f, "%-34s %-34s %d\n", st->structs[i].name, st->structs[i].cell, st->structs[i].rank);
    bad = !TextClose(&f);
  }
  if (bad) HostWarning("Unable to Write NAM File ... Conversion will Continue.");
}

static int LayersFile(GdsInState* st) {
  char name[CNV_PATHLEN + 16];
  snprintf(name, sizeof name, "layers_%s.tld", st->gdsName);
  TextFile f = OutOpen(st, name);
  if (!f) return 0;
  // The old format starts with an =L header and has no closing tag. The newer format wraps the
  // count and the list in <L> and </L>. Each line pairs a GDS-prefixed name with the layer number.
  TextPrintf(f, st->old ? "=L\n%d\n" : "<L>\n%d\n", st->nLayers);
  for (int i = 0; i < st->nLayers; ++i) TextPrintf(f, "GDS%d %d\n", st->layers[i], st->layers[i]);
  if (!st->old) TextPrintf(f, "</L>\n");
  return TextClose(&f);
}

static int Run(GdsInState* st) {
  // 1. A fresh run.
  CnvTakeNow(&st->now, st->fixedNow, st->date, sizeof st->date, st->time, sizeof st->time);
  // Clears every per-run table and counter so that a second run on the same state starts empty.
  // The three hash tables must be zero because Find treats zero as an empty slot.
  st->nSt = 0;
  memset(st->hashName, 0, sizeof st->hashName);
  memset(st->hashUpper, 0, sizeof st->hashUpper);
  memset(st->hashCell, 0, sizeof st->hashCell);
  st->nLayers = 0;
  LdmMapClear(&st->ldm);
  st->cellCount = st->total = st->maxCount = GdsInCounts{0, 0, 0, 0, 0};
  st->files = 0;
  st->abort = 0;
  st->pass = 0;
  st->firstHeader = 1;
  st->cap = st->div = st->minDiv = 100000;
  st->G = 1000;
  st->metres = 1e-6;
  snprintf(st->unit, sizeof st->unit, "um");
  st->unitsSeen = 0;
  st->highestRank = 1;
  st->cellOpen = 0;
  st->xyWarned = 0;
  st->curName[0] = 0;
  // Reapplies the settings without the file check. SettingsRefuse then stops the run if any
  // setting text was left bad.
  GdsInSetupApply(st, 0);
  GdsInTextApply(st);
  if (SettingsRefuse()) {
    st->abort = 1;
    return 0;
  }
  // G still holds the reset value of 1000 here, so tlcScale 1000 gives f = 1.
  st->f = st->tlcScale / st->G;
  snprintf(st->gdsPath, sizeof st->gdsPath, "%s", st->val[IK_CFN]);
  {
    char d[CNV_PATHLEN], f[CNV_PATHLEN];
    CnvPathSplit(st->gdsPath, d, f, st->gdsName, st->gdsExt);
  }
  // The folder must differ from the drawing folder, which PathDiffer against an empty path
  // detects; otherwise the run fails.
  snprintf(st->outFolder, sizeof st->outFolder, "%s", st->val[IK_TPH]);

  // 2. The output folder.
  if (!PathDiffer(st->outFolder, ""))
    return GdsFail(st, "Cell Files will be Written to the Drawing Folder ... Can't Continue");
  {
    char text[CNV_PATHLEN + 80];
    // A newly created folder is announced, an existing one is accepted, and any other outcome
    // fails the run.
    switch (SatMkdir(st->outFolder)) {
      case 0:
        snprintf(text, sizeof text, "Folder %s was Created", st->outFolder);
        HostMsgBox(text, GdsInDisplayName, HOST_CAP_PROGRAM, HOST_OK);
        break;
      case SAT_MKDIR_THERE:
        break;
      case SAT_MKDIR_DENIED:
        snprintf(text, sizeof text, "Folder %s can't be Created ... the Drawing Folder can't be Written",
                 st->outFolder);
        return GdsFail(st, text);
      default:
        snprintf(text, sizeof text, "Folder %s is Invalid", st->outFolder);
        return GdsFail(st, text);
    }
  }
  if (!TlcOutputSet(st->outFolder)) return GdsFail(st, "Unable to Write TLC File ... Can't Continue");
  WriteOldTlc = st->old;

  // 3. The layer map.
  {
    char built[2 * CNV_PATHLEN];
    snprintf(built, sizeof built, "%s%s", st->gdsName, st->gdsExt);
    // The layer map is read before the stream file is opened, and a failure to read it stops the
    // run.
    if (!LdmMapRead(&st->ldm, st->val[IK_LDF], GdsInDisplayName, built, 65535))
      return GdsFail(st, "LDM File is Incorrect or Missing ... Can't Continue");
  }

  // 4. The stream file.
  if (!st->src.mem) {
    // A source already held in memory is used as it is. Otherwise the file is opened, and if it is
    // missing the name setting is marked with "?" before the run fails.
    FILE* in = st->gdsPath[0] ? SatOpen(st->gdsPath, "rb") : nullptr;
    if (!in) {
      SetVal(st, IK_CFN, "?");
      return GdsFail(st, "GDS File is Missing ... Can't Continue");
    }
    GdsSourceFile(&st->src, in);
  }
  {
    char size[32];
    snprintf(size, sizeof size, "%lld", (long long)st->src.size);
    // Sends the source size as text under counter id 514.
    GdsCounter(st, 514, size);
  }

  // 5. The log, 6. the listing.
  st->log = OutOpen(st, "GdsIn.log");
  // The log is required. The listing is opened only when wtx is set, and is then required too.
  if (!st->log) return GdsFail(st, "Unable to Write Log File ... Can't Continue");
  TextPrintf(st->log, "*** GDS to TLC Conversion Log  %s  %s  %s\n\n", kVersion, st->date, st->time);
  TextPrintf(st->log, "Note: Read Text with Fixed Pitch Font\n\n");
  TextPrintf(st->log, "GDS File Name: %s\n\n", st->gdsPath);
  if (st->wtx) {
    st->listing = OutOpen(st, "GdsRead.txt");
    if (!st->listing) return GdsFail(st, "Unable to Write Gds Text File ... Can't Continue");
    TextPrintf(st->listing, "*** Gds to TLC Conversion  %s  %s  %s\n\n", kVersion, st->date, st->time);
    TextPrintf(st->listing, "Note: Read Text with Fixed Pitch Font\n\n");
    TextPrintf(st->listing, "GDS File Name: %s\n\n", st->gdsPath);
    TextPrintf(st->listing, "* Indicates Record not used by QUIL\n\n");
    TextPrintf(st->listing, "  RL  RT  DT    Record  Data\n");
    TextPrintf(st->listing, "------------------------------\n\n");
  }

  // 7. Hierarchy and names.
  if (!GdsHierarchy(st)) return 0;
  // Names are made only after the hierarchy passes, since they need the full structure table. The
  // converting pass comes after both.
  if (!GdsCellNames(st)) return 0;
  GdsCounter(st, 519, "");
  CollectionLog(st);
  GdsPoll(st, 500);
  if (st->abort) return 0;

  // 8. The table head, 9. the names file.
  TextPrintf(st->log, "TLC Files:\n\n");
  TextPrintf(st->log, "Cells              Rank  Boxes   Paths   Text  (Vertex)  Cells\n");
  TextPrintf(st->log, "------------------------------------------------------------------\n");
  if (st->nam) NamesFile(st);

  // 10. The cells.
  GdsCounter(st, 500, "Constructing TLC Files ...");
  GdsPoll(st, 500);
  if (st->abort) return 0;
  if (!GdsConvertPass(st)) return 0;

  // 11. The layers file.
  if (st->mlf && !LayersFile(st)) HostWarning("Unable to Write Layers File ... Conversion will Continue.");
  return 1;
}

// The cells of a run are written beside the old ones and take their place
// only when the whole run went through: a failed run leaves the folder as
// the last good run left it.
static int CellsSettle(GdsInState* st, int keep) {
  // Settles only structures whose cell was written, and keep decides whether the new files replace
  // the old ones or are discarded. A failure on one structure sets ok to 0, but the remaining
  // structures are still settled.
  int ok = 1;
  for (int i = 1; i <= st->nSt; ++i) {
    if (!st->structs[i].written) continue;
    if (!TlcSettle(st->structs[i].cell, keep)) ok = 0;
  }
  return ok;
}

int GdsInConvert(GdsInState* st) {
  GateRunBegin();  // a run of its own (lib/outgate.h)
  // While hold is set, the TLC writer keeps new cells apart until CellsSettle decides what happens
  // to them.
  TlcWriter.hold = 1;
  int ok = Run(st) && !st->abort;
  // A cell left open by a stopped run is abandoned before settling.
  if (st->cellOpen) {
    TlcAbandon();
    st->cellOpen = 0;
  }
  // Settling also runs for a failed run, with keep 0, so its partial files are dropped. A settle
  // failure turns only a good run into a failure.
  if (!CellsSettle(st, ok) && ok) ok = GdsFail(st, "Unable to Write TLC File ... Can't Continue");
  TlcWriter.hold = 0;
  if (st->src.f) {
    fclose(st->src.f);
    st->src.f = nullptr;
  }
  // The listing is closed here, while the log stays open for GdsInClosing.
  if (!TextClose(&st->listing) && ok) ok = GdsFail(st, "Unable to Write Gds Text File ... Can't Continue");
  return ok && !st->abort;
}

int GdsInClosing(GdsInState* st, int converted, char* text, int size) {
  // The result starts as aborted. Only a successful write of the layer map gives GI_ADDED, and a
  // plain finish gives GI_DONE.
  int result = GI_ABORTED;
  if (!converted) {
    snprintf(text, (size_t)size, "Aborted ... Files may be Incomplete");
  } else {
    // Minimum feature is minDiv in user units; for example, minDiv 50 with G 1000 gives 0.05.
    if (st->log)
      TextPrintf(st->log, "\nMin Feature=%.*g%s\nScales: GDS=%.*gunits/%s  TLC=%.*gunits/%s\n", 9,
                 (double)st->minDiv / st->G, st->unit, 9, st->G, st->unit, 9, st->tlcScale, st->unit);
    // When layers were added to the map, the map is written back and the user is asked to run
    // again instead of being told the run completed.
    if (st->ldm.added) {
      char built[2 * CNV_PATHLEN], d[CNV_PATHLEN], f[CNV_PATHLEN], n[CNV_PATHLEN], e[CNV_PATHLEN];
      snprintf(built, sizeof built, "%s%s", st->gdsName, st->gdsExt);
      CnvPathSplit(st->val[IK_LDF], d, f, n, e);
      if (!LdmMapWrite(&st->ldm, st->val[IK_LDF], built)) {
        snprintf(text, (size_t)size, "Unable to Write LDM File %s%s", n, e);
      } else {
        snprintf(text, (size_t)size, "Layers have been Added to the LDM File %s%s.\n\nRun GdsIn Again", n, e);
        result = GI_ADDED;
      }
    } else {
      snprintf(text, (size_t)size,
               "Completed ...\n\n%d TLC Files have been created in the %s folder\n\nTo Create a Drawing from the TLC "
               "files go to the GDS Conversion\n Help and select the Creating a New Drawing Topic.",
               st->files, st->outFolder);
      result = GI_DONE;
    }
  }
  if (st->log) TextPrintf(st->log, "\n%s\n", text);
  // A log that fails to close turns a successful result into the abort message.
  if (!TextClose(&st->log) && result != GI_ABORTED) {
    snprintf(text, (size_t)size, "Aborted ... Files may be Incomplete");
    result = GI_ABORTED;
  }
  return result;
}

int GdsInGo(GdsInState* st) {
  char text[3 * CNV_PATHLEN];
  // Closing always follows the conversion, so the log is closed and a message is built even after
  // a failed run.
  int result = GdsInClosing(st, GdsInConvert(st), text, sizeof text);
  return CnvGoShow(result, GI_ABORTED, text);
}
