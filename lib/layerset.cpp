/*
 * Keeps layers 1..256 as four 64-bit words and converts between the set and a text of numbers and
 * ranges. LyrSelParse cuts the text into tokens and hands each to LyrSelRange, which sets one
 * layer or a clipped run through LyrSelSet; LyrSetText writes the set back word by word through
 * LyrRangeText.
 */
#include "layerset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void LayerSetClear(LayerSet* set) {
  for (int i = 0; i < LAYERSET_WORDS; ++i) set->w[i] = 0;
}

void LayerSetAll(LayerSet* set) {
  for (int i = 0; i < LAYERSET_WORDS; ++i) set->w[i] = ~uint64_t(0);
}

int LayerSetEmpty(const LayerSet* set) {
  for (int i = 0; i < LAYERSET_WORDS; ++i)
    if (set->w[i]) return 0;
  return 1;
}

void LyrSelSet(LayerSet* set, int n) {
  if (n < 1 || n > LAYERSET_LAYERS) return;
  // Layer 65 is bit 0 of word 1; layer 256 is bit 63 of word 3.
  set->w[(n - 1) / 64] |= uint64_t(1) << ((n - 1) % 64);
}

int LyrSelTest(const LayerSet* set, int n) {
  if (n < 1 || n > LAYERSET_LAYERS) return 0;
  return (set->w[(n - 1) / 64] >> ((n - 1) % 64)) & 1 ? 1 : 0;
}

// The digits a piece starts with, after a minus sign (LyrSelValid tells
// whether that is all of it): at most 7 characters, so any value fits an int.
static int PieceNumber(const char* piece) {
  const char* p = piece;
  int neg = *p == '-';
  if (neg) ++p;
  int v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
  return neg ? -v : v;
}

int LyrSelValid(const char* text) {
  if (!text) return 1;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    int dashes = 0, digits = 0;
    for (; *p && *p != ' '; ++p) {
      if (*p == '-') ++dashes;
      else if (*p >= '0' && *p <= '9') ++digits;
      else return 0;
    }
    // "5-", "-5" and "-" pass while "1-2-3" fails; numbers above 256 pass here too, though
    // LyrSelSet ignores them.
    if (dashes > 1 || (!dashes && !digits)) return 0;
  }
  return 1;
}

void LyrSelRange(LayerSet* set, const char* token) {
  if (!token) return;
  char t[8];
  size_t n = 0;
  while (n < 7 && token[n]) {
    t[n] = token[n];
    ++n;
  }
  t[n] = '\0';
  char* dash = strchr(t, '-');
  if (!dash) {
    LyrSelSet(set, PieceNumber(t));
    return;
  }
  *dash = '\0';
  int a = PieceNumber(t);
  int b = PieceNumber(dash + 1);
  // A missing side reads as 0: "12-" gives b = 0, so 256, and "9-3" is swapped to 3..9.
  if (a == 0) a = 1;
  if (b == 0) b = LAYERSET_LAYERS;
  int lo = a < b ? a : b;
  int hi = a < b ? b : a;
  // Only layers 1..256 can be set: clip the run instead of walking a
  // possibly huge range one number at a time.
  if (lo < 1) lo = 1;
  if (hi > LAYERSET_LAYERS) hi = LAYERSET_LAYERS;
  for (int i = lo; i <= hi; ++i) LyrSelSet(set, i);
}

void LyrSelParse(LayerSet* set, const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p == ' ') ++p;
  if (!*p) return;
  LayerSetClear(set);
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    char token[8];
    size_t n = 0;
    while (*p && *p != ' ') {
      // Characters past the seventh are skipped, so "123456789" becomes 1234567, a layer LyrSelSet
      // ignores.
      if (n < sizeof token - 1) token[n++] = *p;
      ++p;
    }
    token[n] = '\0';
    LyrSelRange(set, token);
  }
}

// Appends one piece; gives 0 once the text may no longer grow.
static int Append(char* text, size_t size, const char* piece) {
  size_t len = strlen(text);
  if (len > LAYERSET_TEXT_LIMIT) return 0;
  size_t add = strlen(piece);
  if (len + add + 1 > size) return 0;
  memcpy(text + len, piece, add + 1);
  return 1;
}

void LyrRangeText(uint64_t mask, int offset, char* text, size_t size) {
  if (!text || size == 0 || mask == 0) return;
  char piece[32];
  int i = 1;
  while (i <= 64) {
    if (!((mask >> (i - 1)) & 1)) {
      ++i;
      continue;
    }
    int first = i;
    while (i + 1 <= 64 && ((mask >> i) & 1)) ++i;
    if (i > first)
      snprintf(piece, sizeof piece, "%d-%d ", offset + first, offset + i);
    else
      snprintf(piece, sizeof piece, "%d ", offset + first);
    if (!Append(text, size, piece)) return;
    ++i;
  }
}

void LyrSetText(const LayerSet* set, char* text, size_t size) {
  if (!text || size == 0) return;
  text[0] = '\0';
  // A run across words splits: layers 60..70 come out as "60-64 65-70 ".
  for (int g = 0; g < LAYERSET_WORDS; ++g) LyrRangeText(set->w[g], 64 * g, text, size);
}
