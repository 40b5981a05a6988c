/*
 * Builds a text font file from character drawings. The file is a fixed table of TFF_SIZE bytes,
 * and character ch (32..127) owns the slot of TFF_SLOT bytes at offset (ch - 32) * TFF_SLOT. Each
 * stored byte is a grid vertex packed as x * 16 + y, with TFF_END after each path. TffArgs splits
 * the command line into tokens, and TffBatch passes them to TffBuildOnce. TffBuildOnce reads or
 * creates the font file, reads the TLC file's header, then reads the file again so that
 * TffCharRead and TffGlyphAdd can fill the slot. It then copies the slot into the table and writes
 * the table back. TffState carries the table, the slot, the counters and the error and refused
 * flags between these steps, and refused stops both the reading and the write.
 */
#include "tffbuild.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "cnvcommon.h"
#include "host.h"
#include "safewrite.h"
#include "satutil.h"

void TffReset(TffState* st) {
  *st = TffState();
  // Every table and slot byte starts as the end mark TFF_END.
  memset(st->table, TFF_END, sizeof st->table);
  memset(st->slot, TFF_END, sizeof st->slot);
}

void TffError(TffState* st, const char* text) {
  // The error flag only records the failure; the caller decides whether to go on.
  st->error = 1;
  HostMsgBox(text, nullptr, HOST_CAP_ERROR, HOST_OK);
}

void TffWarning(const char* text) { HostMsgBox(text, nullptr, HOST_CAP_WARNING, HOST_OK); }

// Tokens are stored from index 1 and count starts at 1, so the return value is one more than the
// number of tokens. For example, "font.tff a.tlc A" gives 4, with tokens[1..3] filled. Null or
// blank args give 1, and 0 is returned only for too many tokens. A token longer than TFF_PATHLEN -
// 1 is cut.
int TffArgs(TffState* st, const char* args) {
  // Counted before anything is stored: the table has three places.
  int tokens = 0;
  for (const char* p = args ? args : ""; *p;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    ++tokens;
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  if (tokens > TFF_TOKENS) {
    TffError(st, "Command Line is TFFfile TLCfile Character");
    return 0;
  }
  st->count = 1;
  for (const char* p = args ? args : ""; *p;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    size_t n = strcspn(p, " \t");
    char* t = st->tokens[st->count++];
    size_t keep = n < TFF_PATHLEN - 1 ? n : TFF_PATHLEN - 1;
    memcpy(t, p, keep);
    t[keep] = 0;
    p += n;
  }
  return st->count;
}

// This returns 0 when the file cannot be opened and -1 when it holds fewer than TFF_SIZE bytes.
// The data is read into scratch first, so a short file leaves st->table untouched. Bytes past
// TFF_SIZE are not read.
int TffFontRead(TffState* st, const char* path) {
  FILE* f = SatOpenToReplace(path, "rb");
  if (!f) return 0;
  uint8_t scratch[TFF_SIZE];
  size_t got = fread(scratch, 1, TFF_SIZE, f);
  fclose(f);
  if (got < TFF_SIZE) return -1;
  memcpy(st->table, scratch, TFF_SIZE);
  return 1;
}

int TffFontWrite(const TffState* st, const char* path) {
  // The font file the program reads and extends, under the name the user
  // gave: never the character drawing nor any other drawing's file.
  SafeWrite sw;
  if (!GateOpen(&sw, path, "wb", GATE_USER)) return 0;
  // The write's outcome is handed to the commit, whose result is returned. A return of 0 means the
  // font was not written.
  int failed = fwrite(st->table, 1, TFF_SIZE, sw.f.get()) != TFF_SIZE;
  return SafeWriteCommit(&sw, failed);
}

// Every vertex is checked before any byte is stored, so a refused path adds nothing to the slot.
// Once refused is set, later paths are ignored as well.
void TffGlyphAdd(TffState* st, const CnvPath* p, int pathNo) {
  // A path without vertices would end the glyph early and hide the rest.
  if (p->nv <= 0 || st->refused) return;
  char text[200];
  for (int j = 0; j < p->nv; ++j) {
    int32_t x = p->x[j], y = p->y[j];
    if (x < 0 || x > 15 || y < 0 || y > 15) {
      snprintf(text, sizeof text,
               "Vertex %d (%ld, %ld) of Path %d is Outside the Grid 0 .. 15\n\nCharacter Not Assigned", j + 1,
               (long)x, (long)y, pathNo);
      TffError(st, text);
      st->refused = 1;
      return;
    }
    if (x == 15 && y == 15) {
      snprintf(text, sizeof text,
               "Vertex %d (15, 15) of Path %d is the End Mark of the Font\n\nCharacter Not Assigned", j + 1,
               pathNo);
      TffError(st, text);
      st->refused = 1;
      return;
    }
  }
  // Each vertex is packed as x * 16 + y; for example, (3, 5) gives 53. Vertices beyond
  // TFF_VERTEX_ROOM are counted in dropped and not stored. The path's end mark is checked against
  // TFF_SLOT instead.
  for (int j = 0; j < p->nv; ++j) {
    if (st->next < TFF_VERTEX_ROOM)
      st->slot[st->next++] = (uint8_t)(p->x[j] * 16 + p->y[j]);
    else
      ++st->dropped;
  }
  if (st->next < TFF_SLOT) st->slot[st->next++] = TFF_END;
  ++st->polygons;
}

void TffCharRead(TffState* st, TlcIn* in) {
  std::unique_ptr<CnvPath> path(new CnvPath());
  CnvCell c;
  CnvBox b;
  CnvText t;
  int pathNo = 0;
  const char* line;
  // Cell, box and text records are read only to step past them. A failed path record is reported
  // but reading goes on. pathNo counts every path record, including those without vertices, so
  // messages give the path's place in the file.
  while (!st->refused && (line = TlcNextLine(in)) != nullptr) {
    switch (TlcLineKind(line)) {
      case TLC_CELL:
        ReadC(in, &c);
        break;
      case TLC_BOX:
        if (!ReadB(in, &b)) TffError(st, "Box Record Read Error");
        break;
      case TLC_PATH:
        ++pathNo;
        if (ReadP(in, path.get()))
          TffGlyphAdd(st, path.get(), pathNo);
        else
          TffError(st, "Path Record Read Error");
        break;
      case TLC_TEXT:
        ReadT(in, &t);
        break;
      default:
        break;
    }
  }
}

namespace {

// The character file, named in upper case as the system names it.
int CharOpen(TlcIn* in, const char* charPath) {
  char host[3 * TFF_PATHLEN];
  in->open = 0;
  // The host buffer is three times the path length to leave room for conversion. A null or empty
  // path, or a failed conversion, returns 0 with in->open cleared.
  if (!charPath || !charPath[0] || !SatHostPathTo(host, sizeof host, PathUpper(charPath))) return 0;
  snprintf(in->path, sizeof in->path, "%s", host);
  // The cell's name, for the message of a file cut short.
  char name[CNV_PATHLEN];
  CnvPathSplit(charPath, nullptr, nullptr, name, nullptr);
  size_t n = strlen(name);
  // The cell name is cut to NAMLEN characters.
  TlcCopyCut(in->name, name, n < NAMLEN ? (int)n : NAMLEN, 0);
  in->open = TlcLineOpenFile(&in->src, in->path, 1);
  return in->open;
}

void CantWrite(TffState* st, const char* path) {
  char text[TFF_PATHLEN + 40];
  snprintf(text, sizeof text, "Unable to Write %s", path);
  TffError(st, text);
}

}  // namespace

// This returns 1 only when the character was assigned and the font file was written. A character
// outside 32..127, or an assign of 0, stops after the header pass and returns 0.
int TffBuildOnce(TffState* st, const char* fontPath, const char* charPath, int ch, int assign) {
  GateRunBegin();  // a run of its own (lib/outgate.h)
  char text[TFF_PATHLEN + 120];
  int r = TffFontRead(st, fontPath);
  // A font file of the wrong length is not overwritten; the user is told to erase it.
  if (r < 0) {
    TffWarning("Font File is the Wrong Length ... Erase it");
    return 0;
  }
  if (r == 0) {
    snprintf(text, sizeof text, "Font File %s is Missing ... New File will be Created", fontPath);
    if (HostMsgBox(text, nullptr, HOST_CAP_WARNING, HOST_OKCANCEL) != HOST_IDOK) return 0;
    // After OK, a table holding only TFF_END is written at once, so the file exists even if the
    // character is not assigned later.
    memset(st->table, TFF_END, sizeof st->table);
    if (!TffFontWrite(st, fontPath)) {
      CantWrite(st, fontPath);
      return 0;
    }
  }
  std::unique_ptr<TlcIn> in(new TlcIn());
  if (!CharOpen(in.get(), charPath)) {
    TffWarning("Character TLC File is Missing");
    return 0;
  }
  st->hdr = CnvHdr();
  // A header error is reported but does not stop the run. The header's np and nv are the counts
  // shown in the final message.
  if (TlcFindHeader(in.get(), &st->hdr) < 0) TffError(st, "Header Record Read Error");
  TlcCloseRead(in.get());
  if (!assign || ch < 32 || ch > 127) return 0;

  // The per-character counters are cleared because the same TffState serves every attempt from the
  // dialog loop. The file is then opened again so it is read from its start.
  memset(st->slot, TFF_END, sizeof st->slot);
  st->next = st->dropped = st->refused = st->polygons = 0;
  if (!CharOpen(in.get(), charPath)) {
    TffWarning("Character TLC File is Missing");
    return 0;
  }
  TffCharRead(st, in.get());
  char cut[128];
  // A character file cut short would give the font a glyph it does not draw.
  if (!st->refused && !TlcReadWhole(in.get(), cut, sizeof cut)) {
    TffError(st, cut);
    st->refused = 1;
  }
  TlcCloseRead(in.get());
  if (st->refused) return 0;
  // The whole slot replaces the character's old glyph. For example, 'A' (65) goes to offset 33 *
  // TFF_SLOT.
  if (st->next < TFF_SLOT) st->slot[st->next] = TFF_END;
  memcpy(&st->table[(ch - 32) * TFF_SLOT], st->slot, TFF_SLOT);
  if (!TffFontWrite(st, fontPath)) {
    CantWrite(st, fontPath);
    return 0;
  }
  // The dropped vertices are reported after the font has already been written.
  if (st->dropped) {
    snprintf(text, sizeof text, "%d Vertices Do Not Fit the Slot of Character %c and are Left Out", st->dropped,
             ch);
    TffWarning(text);
  }
  snprintf(text, sizeof text, "%ld Polygons with %ld Vertices\nAssigned to Character %c (%d)", (long)st->hdr.np,
           (long)st->hdr.nv, ch, ch);
  HostMsgBox(text, "TffBuild", HOST_CAP_OWN, HOST_OK);
  return 1;
}

int TffBatch(TffState* st, int count) {
  snprintf(st->fontPath, sizeof st->fontPath, "%s", st->tokens[1]);
  // tokens[2] is the character file and the first byte of tokens[3] is the character. Only four
  // tokens allow an assignment; with two, the character path is empty and CharOpen fails.
  snprintf(st->charPath, sizeof st->charPath, "%s", count >= 3 ? st->tokens[2] : "");
  st->ch = count >= 4 && st->tokens[3][0] ? (int)(unsigned char)st->tokens[3][0] : (int)TFF_NO_CHAR;
  if (count < 4) TffWarning("Character Not recognized in Batch Arguments ... Insert Character Manually");
  return TffBuildOnce(st, st->fontPath, st->charPath, st->ch, count == 4);
}
