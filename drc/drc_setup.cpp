/*
 * Keeps the checker's settings as texts, one per key of DrcKeyName, read from and written to a
 * file of key=value lines. DrcSetupApply is the step every read, write and change goes through: it
 * fills empty required fields, clamps numbers, forces flags to Y or N and writes lengths with the
 * drawing's unit. It also clears the restart point when the owner text (cell, rule file, window,
 * check range) differs from the one recorded. DrcRestartSave records a restart point and stamps
 * its owner, so the next apply keeps it.
 */
#include "drc_setup.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "drc_state.h"
#include "host.h"
#include "outgate.h"
#include "satlib.h"
#include "satutil.h"


const char* const DrcKeyName[K_COUNT] = {
    "cln=", "ckf=", "wr2=", "csn=", "cfn=", "hcl=", "ptm=", "rscl=", "res=", "dis=", "arp=", "msz=", "ckl=",
    "ckb=", "wl=",  "wb=",  "wr=",  "wt=",  "enh=", "enp=", "ers=",  "epx=", "lft=", "top=", "rgt=", "bot=",
};

const char* const DrcArgKeyName[3] = {"Command Line X", "Command Line Y", "Command Line Width"};

namespace {

// Indexed like DrcKeyName and the DrcKey enum, so the three must stay in the same order; an empty
// ptm= becomes "1" at the first apply.
const char* const kDefault[K_COUNT] = {
    "", "", "QuilDrc.log", "1", "1", "10", "", "1.", "", "", ".1", "2", "",
    "", "0.", "0.", "100.", "100.", "Y", "Y", "Y", "N", "0", "0", "0", "0",
};

// Texts longer than 255 characters are cut to fit the 256-byte field.
void Set(DrcState& st, int key, const char* text) { std::snprintf(st.set.v[key], sizeof st.set.v[key], "%s", text); }

// A setting that is no number keeps its text: the run is refused by its
// name, not made with what 0 would give.
void SetNum(DrcState& st, int key, double v) {
  if (SettingBad(DrcKeyName[key])) return;
  char t[64];
  // Nine significant digits: 0.1 prints as "0.1", 1/3 as "0.333333333".
  std::snprintf(t, sizeof t, "%.*g", 9, v);
  Set(st, key, t);
}

bool Empty(DrcState& st, int key) {
  const char* p = st.set.v[key];
  while (*p == ' ' || *p == '\t') ++p;
  return *p == 0;
}

// Drops trailing bytes outside '!'..'~', so newline, CR, blanks and any non-ASCII tail go.
void Clip(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && ((unsigned char)s[n - 1] < '!' || (unsigned char)s[n - 1] > '~')) s[--n] = 0;
}

// Case-insensitive prefix test: 1 when the line starts with key; a line shorter than the key fails
// at its terminator.
int KeyIs(const char* line, const char* key) {
  for (; *key; ++line, ++key)
    if (std::tolower((unsigned char)*line) != std::tolower((unsigned char)*key)) return 0;
  return 1;
}

// The cell, rule file, four window edges and check range joined by '|', compared as one text.
void Owner(DrcState& st, char* out, size_t cap) {
  std::snprintf(out, cap, "%s|%s|%s|%s|%s|%s|%s|%s", st.set.v[K_CLN], st.set.v[K_CKF], st.set.v[K_WL],
                st.set.v[K_WB], st.set.v[K_WR], st.set.v[K_WT], st.set.v[K_CSN], st.set.v[K_CFN]);
}

}  // namespace

void DrcSetupReset(DrcState& st) {
  SettingFaultsReset();  // the settings start afresh
  std::memset(&st.set, 0, sizeof st.set);
  for (int k = 0; k < K_COUNT; ++k) Set(st, k, kDefault[k]);
  st.set.pauseSeconds = 1;
  st.set.fileLimit = 10;
}

double DrcNum(const DrcState& st, int key) {
  return SettingReal(DrcKeyName[key], st.set.v[key], 0, st.g.physunit);
}

namespace {

long Whole(DrcState& st, int key) { return SettingInt(DrcKeyName[key], st.set.v[key]); }

}  // namespace

// Only a one-character "Y" or "y" counts; "YES" is false.
int DrcFlag(const DrcState& st, int key) {
  const char* v = st.set.v[key];
  return (v[0] == 'Y' || v[0] == 'y') && v[1] == 0;
}

// A bad text stays as typed; otherwise "2.50" with unit um becomes "2.5um".
void DrcFieldNormalise(DrcState& st, int key) {
  if (Empty(st, key)) {
    st.set.v[key][0] = 0;
    return;
  }
  char t[300];
  std::snprintf(t, sizeof t, "%.*g%s", 9, DrcNum(st, key), st.g.physunit);
  if (!SettingBad(DrcKeyName[key])) Set(st, key, t);
}

int DrcUsfRead(DrcState& st, const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    // Without this, the rest of an over-long line would be read as the next line and could match a
    // key.
    if (n == sizeof line - 1 && line[n - 1] != '\n') {
      int c;  // the rest of an over-long line is not a line of its own
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    // Cuts every line to 255 characters, the size of a setting field.
    line[255] = 0;
    Clip(line);
    bool done = false;
    // The first key that prefixes the line wins; lines matching no key are ignored.
    for (int k = 0; k < K_COUNT && !done; ++k) {
      size_t kl = std::strlen(DrcKeyName[k]);
      if (kl && KeyIs(line, DrcKeyName[k])) {
        const char* eq = std::strchr(line, '=');
        Set(st, k, eq ? eq + 1 : "");
        done = true;
      }
    }
    for (int i = 0; i < DRC_RECENT && !done; ++i) {
      char kp[16], kf[16];
      std::snprintf(kp, sizeof kp, "rdp%d=", i);
      std::snprintf(kf, sizeof kf, "rdf%d=", i);
      if (KeyIs(line, kp)) {
        std::snprintf(st.set.rdp[i], sizeof st.set.rdp[i], "%s", line + std::strlen(kp));
        done = true;
      } else if (KeyIs(line, kf)) {
        std::snprintf(st.set.rdf[i], sizeof st.set.rdf[i], "%s", line + std::strlen(kf));
        done = true;
      }
    }
  }
  std::fclose(f);
  // An empty owner makes the following apply keep the restart point just read instead of clearing
  // it.
  st.set.owner[0] = 0;
  DrcSetupApply(st, 0);
  return 1;
}

// Applies first so the file holds normalised texts; the result follows GateFclose, passed whether
// any write failed.
int DrcUsfWrite(DrcState& st, const char* path) {
  DrcSetupApply(st, 0);
  FILE* f = GateFopen(path, "w", GATE_OWN);  // its own settings file
  if (!f) return 1;
  for (int k = 0; k < K_COUNT; ++k) std::fprintf(f, "%s%s\n", DrcKeyName[k], st.set.v[k]);
  for (int i = 0; i < DRC_RECENT; ++i) std::fprintf(f, "rdp%d=%s\nrdf%d=%s\n", i, st.set.rdp[i], i, st.set.rdf[i]);
  return GateFclose(f, std::ferror(f) != 0) ? 0 : 1;
}

void DrcSetupApply(DrcState& st, int nameChecks) {
  if (nameChecks)
    for (const char* key : DrcArgKeyName) SettingFaultClear(key);
  // The smallest step is 1/sc, 0.001 with the default scale of 1000.
  const double sc = st.g.scale > 0 ? st.g.scale : 1000.0;
  for (char* p = st.set.v[K_CLN]; *p; ++p) *p = (char)std::toupper((unsigned char)*p);
  if (Empty(st, K_CSN)) Set(st, K_CSN, "1");
  if (Empty(st, K_CFN)) Set(st, K_CFN, "1");
  if (Empty(st, K_PTM)) Set(st, K_PTM, "1");
  if (Empty(st, K_HCL)) Set(st, K_HCL, "10");
  st.set.pauseSeconds = (int)Whole(st, K_PTM);
  st.set.fileLimit = (int)Whole(st, K_HCL);
  Whole(st, K_CSN);  // the run reads the check range as it stands
  Whole(st, K_CFN);
  long m = Empty(st, K_MSZ) ? 1 : Whole(st, K_MSZ);
  // Clamps to 1..4: 7 gives 4, 0 gives 1, an empty field gives 1.
  if (m > 3) m = 4;
  if (m < 1) m = 1;
  char t[16];
  std::snprintf(t, sizeof t, "%ld", m);
  if (!SettingBad(DrcKeyName[K_MSZ])) Set(st, K_MSZ, t);
  double r = std::fabs(DrcNum(st, K_RSCL));
  if (r < 0.0001) r = 0.0001;
  if (r > 10000) r = 10000;
  SetNum(st, K_RSCL, r);
  double a = std::fabs(DrcNum(st, K_ARP));
  if (a < 1.0 / sc) a = 1.0 / sc;
  SetNum(st, K_ARP, a);
  // Only the first letter is tested here: "yes" becomes "YES" and is kept, "x" becomes "N".
  for (int k : {K_ENH, K_ENP, K_ERS, K_EPX}) {
    for (char* p = st.set.v[k]; *p; ++p) *p = (char)std::toupper((unsigned char)*p);
    if (st.set.v[k][0] != 'Y') Set(st, k, "N");
  }
  if (Empty(st, K_WR2)) Set(st, K_WR2, "QuilDrc.log");
  double wl, wb, wr, wt;
  // A pending window is used once and then cleared.
  if (st.set.pending) {
    wl = st.set.pendL;
    wb = st.set.pendB;
    wr = st.set.pendR;
    wt = st.set.pendT;
    st.set.pending = 0;
  } else {
    wl = DrcNum(st, K_WL);
    wb = DrcNum(st, K_WB);
    wr = DrcNum(st, K_WR);
    wt = DrcNum(st, K_WT);
  }
  // A window not wider than 1/sc is widened to 10/sc: with sc 1000, wl 5 and wr 5 give wr 5.01.
  if (wr - wl <= 1.0 / sc) wr = wl + 10.0 / sc;
  if (wt - wb <= 1.0 / sc) wt = wb + 10.0 / sc;
  SetNum(st, K_WL, wl);
  SetNum(st, K_WB, wb);
  SetNum(st, K_WR, wr);
  SetNum(st, K_WT, wt);
  for (int k : {K_RES, K_DIS, K_CKL, K_CKB, K_WL, K_WB, K_WR, K_WT, K_ARP}) DrcFieldNormalise(st, k);
  // A restart point made for another cell, rule file, window or check range
  // would start this run in the middle of nowhere.
  char now[sizeof st.set.owner];
  Owner(st, now, sizeof now);
  // Cleared only when an owner was recorded and differs; an empty owner keeps the point.
  if (st.set.owner[0] && std::strcmp(now, st.set.owner) != 0) {
    st.set.v[K_CKL][0] = 0;
    st.set.v[K_CKB][0] = 0;
  }
  std::memcpy(st.set.owner, now, sizeof now);
}

// csn is overwritten before the owner is taken, so the next apply sees a matching owner and keeps
// the point.
void DrcRestartSave(DrcState& st, double left, double bottom, int check) {
  SetNum(st, K_CKL, left);
  SetNum(st, K_CKB, bottom);
  DrcFieldNormalise(st, K_CKL);
  DrcFieldNormalise(st, K_CKB);
  char t[16];
  std::snprintf(t, sizeof t, "%d", check);
  Set(st, K_CSN, t);
  Owner(st, st.set.owner, sizeof st.set.owner);
}

void DrcRestartClear(DrcState& st) {
  st.set.v[K_CKL][0] = 0;
  st.set.v[K_CKB][0] = 0;
}

void DrcOverrideClear(DrcState& st) {
  st.set.v[K_RES][0] = 0;
  st.set.v[K_DIS][0] = 0;
}

