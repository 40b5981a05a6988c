/*
 * Reads a Calma GDS-I text file one character at a time and writes a TLC cell file, beside the
 * input, for each cell it accepts. GdsiRun looks for '!' cell headers and checks each name.
 * Objects then reads the cell's '?'-led objects up to DEL, and Polygon and Placement add <P> and
 * <C> records to a Cell body. WriteCell writes that body with a header and the layer list through
 * the output gate, and keeps it as a scratch copy. Settle puts the copies in place only when every
 * write succeeded. Every reader shares st->ch, the current character, and uses ungetc where the
 * next field must start at it.
 */
#include "gdsiread.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cnvcommon.h"
#include "namecheck.h"
#include "ringsplit.h"
#include "tlcrec.h"
#include "outgate.h"

// Coordinate bound used by the polygon and placement checks: a value above 2^29 or below -2^29 is
// refused.
static const int64_t kCoordMax = (int64_t)1 << 29;
// Object codes, each compared whole with the code read after a '?'. Objects accepts the two skip
// codes and passes over them without a message.
static const char kPolygon[] = "1040000000000100";
static const char kPlace[] = "1030000000000104";
static const char kSkipA[] = "1190000000000104";
static const char kSkipB[] = "1040000000001100";
// DEL ends a cell: Objects reports a cell as whole only when it stops on this character.
static const int kDel = 127;

// Scratch copies still held from an earlier run are discarded before the list is cleared, so none
// is left behind on disk.
void GdsiReset(GdsiState* st) {
  st->in = nullptr;
  st->con = stdout;
  st->drive[0] = st->folder[0] = 0;
  st->cells = st->dropped = st->incomplete = 0;
  st->nLayers = 0;
  st->made.clear();
  st->failed.clear();
  for (const auto& h : st->held) GateDiscardScratch(h.first.c_str());
  st->held.clear();
  st->writeFailed = 0;
  st->date[0] = st->time[0] = 0;
  memset(&st->now, 0, sizeof st->now);
  st->fixedNow = 0;
  st->orient = 0;
  st->ch = EOF;
}

void GdsiUsage(FILE* con) {
  fputs("This converts an original Calma GDSI file to Quil TLC files\n\n", con);
  fputs("Command line:  gdsiread7.exe  calmafile (full path)\n\n\n", con);
  fputs("* TLC files are placed in the same folder as the Calma file.\n\n", con);
  fputs("* Only Polygons, cells and layers are presently extracted.\n\n", con);
  fprintf(con, "* Scale is initially set to %s units/um. Adjust if necessary.\n\n", "100");
  fputs("* Placement of cells and their orientation may not be correct.\n\n", con);
  fputs("* Cells without lower cells are given rank 1.\n\n", con);
  fputs("* Cells with lower cells are initially given rank 2.\n\n", con);
  fputs("* Higher cell ranks may require adjustmant using the\n  ReRank command if lower cells appear only as outlines.",
        con);
}

// Every read goes through here, so st->ch always holds the last character read, or EOF at the end.
static int Next(GdsiState* st) { return st->ch = getc(st->in); }

static void SkipBlanks(GdsiState* st) {
  while (st->ch == ' ') Next(st);
}

// The characters up to (not including) end, or a blank when end is ' ';
// at most GDSI_FIELDLEN kept. Stops at end of file, '?' and DEL too. The
// terminator is consumed.
static int Field(GdsiState* st, char* out, int end) {
  // The character already in st->ch is passed over first, so a field starts after the terminator
  // the previous read left there. Example: with "!ABC!" and end '!', out is "ABC", ch ends on the
  // second '!' and the result is 1. When end is ' ', a '!' also stops the field, and the result is
  // then 0. An overlong field also returns 0.
  int n = 0, cut = 0;
  Next(st);
  while (st->ch != EOF && st->ch != end && st->ch != '?' && st->ch != kDel && !(end == ' ' && st->ch == '!')) {
    if (n < GDSI_FIELDLEN)
      out[n++] = (char)st->ch;
    else
      cut = 1;
    Next(st);
  }
  out[n] = 0;
  return !cut && st->ch == end;
}

// A signed whole number field ended by '!'; 0 when malformed or too long.
static int Number(GdsiState* st, int64_t* v) {
  char f[GDSI_FIELDLEN + 1];
  if (!Field(st, f, '!')) return 0;
  const char* p = f;
  while (*p == ' ') ++p;
  char* e = nullptr;
  long long x = strtoll(p, &e, 10);
  // Leading blanks are allowed, but not trailing text or an empty field. The value must lie within
  // ±INT32_MAX, so " -12" gives -12 while "12x" or "" gives 0.
  if (e == p || *e || x > INT32_MAX || x < -INT32_MAX) return 0;
  *v = x;
  return 1;
}

// Stops on the next object's '?', on the cell's DEL, or at the end of the file.
static void SkipObject(GdsiState* st) {
  while (st->ch != EOF && st->ch != '?' && st->ch != kDel) Next(st);
}

struct Cell {
  std::string body;
  int polys, placements;
  long verts;
};

// Layers are kept in first-seen order and duplicates are ignored. Once GDSI_MAXLAYERS are listed,
// further layers are not listed at all.
static void AddLayer(GdsiState* st, int layer) {
  for (int i = 0; i < st->nLayers; ++i)
    if (st->layers[i] == layer) return;
  if (st->nLayers < GDSI_MAXLAYERS) st->layers[st->nLayers++] = layer;
}

static void Polygon(GdsiState* st, Cell* c, const char* cell) {
  // Layout after the code: blanks, a layer field, blanks, a four-character vertex count, then nv
  // x/y number fields. The layer number is read from the field's second character on, so a
  // one-character field gives layer 0 and the polygon is refused.
  Next(st);
  SkipBlanks(st);
  char layerField[GDSI_FIELDLEN + 1];
  int n = 0;
  while (st->ch != EOF && st->ch != ' ' && st->ch != '?' && st->ch != kDel) {
    if (n < GDSI_FIELDLEN) layerField[n++] = (char)st->ch;
    Next(st);
  }
  layerField[n] = 0;
  SkipBlanks(st);
  char count[5] = {0};
  for (int i = 0; i < 4 && st->ch != EOF; ++i) {
    count[i] = (char)st->ch;
    Next(st);
  }
  int nv = atoi(count);
  int layer = n > 1 ? atoi(layerField + 1) : 0;
  // Back one: the vertex fields begin at the current character.
  if (st->ch != EOF) ungetc(st->ch, st->in);
  std::vector<int64_t> xy;
  int bad = 0;
  for (int i = 0; i < nv && st->ch != EOF; ++i) {
    int64_t x = 0, y = 0;
    if (!Number(st, &x) || !Number(st, &y)) {
      bad = 1;
      break;
    }
    // An out-of-range point does not stop the loop. Every pair is still read, so the count check
    // below and the reader's position stay right.
    if (x > kCoordMax || x < -kCoordMax || y > kCoordMax || y < -kCoordMax) bad = 2;
    xy.push_back(x);
    xy.push_back(y);
  }
  // Moves past the '!' that ended the last vertex field.
  if (st->ch != EOF) Next(st);
  const char* why = nullptr;
  // The first failing check names the reason. Example: layer 300 with bad vertices reports only
  // the layer.
  if (layer < 1 || layer > 256) why = "Layer outside 1..256";
  else if (bad == 1 || (int)xy.size() != 2 * nv || nv < 1) why = "Incorrect Vertices";
  else if (bad == 2) why = "Coordinate beyond 2^29";
  else if (nv > GDSI_MAXVERTS) why = "Too Many Vertices";
  if (why) {
    fprintf(st->con, "\n??? %s in Polygon on Layer %s in %s ... Polygon Skipped\n", why, layerField, cell);
    ++st->dropped;
    return;
  }
  AddLayer(st, layer);
  // Closed whether or not its last point is its first, and more points
  // than the editor opens as closed polygons within its limit that
  // together cover what the polygon covers.
  std::vector<int32_t> px((size_t)nv), py((size_t)nv);
  // Every coordinate was checked to lie within ±2^29, so each one fits in int32_t.
  for (int i = 0; i < nv; ++i) {
    px[(size_t)i] = (int32_t)xy[2 * (size_t)i];
    py[(size_t)i] = (int32_t)xy[2 * (size_t)i + 1];
  }
  std::vector<std::vector<RingXY>> parts;
  // Splits the ring into parts of at most TLC_EDIT_PATH_MAX points each. A part count of 1 means
  // the polygon is kept whole.
  PolygonRecords(px.data(), py.data(), nv, TLC_EDIT_PATH_MAX, &parts);
  char line[96];
  for (const std::vector<RingXY>& part : parts) {
    const int n = (int)part.size();
    // Each part becomes a <P> record holding the layer, 0 and its point count, then its points at
    // five pairs per line. Seven points give lines of five and two.
    snprintf(line, sizeof line, "<P>\n%d %ld %ld\n", layer, 0L, (long)n);
    c->body += line;
    for (int i = 0; i < n; ++i) {
      const RingXY& q = part[(size_t)i];
      snprintf(line, sizeof line, "%ld %ld ", (long)q.x, (long)q.y);
      c->body += line;
      if ((i + 1) % 5 == 0) c->body += "\n";
    }
    if (n % 5) c->body += "\n";
    c->body += "</P>\n";
    ++c->polys;
    c->verts += n;
  }
  // The message counts nv + 1 vertices, taking in the closing one as GDSI_MAXVERTS's note does.
  if (parts.size() > 1)
    fprintf(st->con, "\nPolygon of %d Vertices on Layer %d Split into %d Polygons in %s\n", nv + 1, layer,
            (int)parts.size(), cell);
}

static int Failed(GdsiState* st, const char* name) {
  for (const std::string& s : st->failed)
    if (CnvSameName(s.c_str(), name)) return 1;
  return 0;
}

// Layout: a word that is passed over, four numbers read and thrown away, then the orientation
// code, the cell name, and x and y.
static void Placement(GdsiState* st, Cell* c, const char* cell) {
  Next(st);
  SkipBlanks(st);
  while (st->ch != EOF && st->ch != ' ' && st->ch != '?' && st->ch != kDel) Next(st);
  SkipBlanks(st);
  if (st->ch != EOF) ungetc(st->ch, st->in);
  int64_t v;
  int ok = 1;
  for (int i = 0; i < 4 && ok; ++i) ok = Number(st, &v);
  char orient[GDSI_FIELDLEN + 1] = "", name[GDSI_FIELDLEN + 1] = "";
  int64_t x = 0, y = 0;
  ok = ok && Field(st, orient, '!') && Field(st, name, '!') && Number(st, &x) && Number(st, &y);
  if (st->ch != EOF) Next(st);
  if (!ok) {
    fprintf(st->con, "\n??? Incorrect Cell Placement in %s ... Placement Skipped\n", cell);
    ++st->dropped;
    return;
  }
  static const struct {
    const char* code;
    int o;
  } kOrients[] = {{"0001A0", 0}, {"0001B0", 4}, {"0001C0", 6}, {"0001D0", 2}};
  // An unknown code leaves st->orient as the last known placement set it (0 after reset). The
  // placement is still written and is also counted as dropped.
  int known = 0;
  for (const auto& k : kOrients)
    if (strcmp(orient, k.code) == 0) {
      st->orient = k.o;
      known = 1;
    }
  if (!known) {
    // Placed all the same, turned as the last one was: it may stand wrong.
    fprintf(st->con, "\n??? Unknown Cell Orientation %s in %s\n", orient, cell);
    ++st->dropped;
  }
  // Cut to GDSI_NAMELEN like cell header names, so the two compare alike.
  name[GDSI_NAMELEN] = 0;
  // Only names refused earlier in the file are known here. A placement of a cell that is refused
  // later is still written.
  if (!CellNameValid(name) || Failed(st, name)) {
    fprintf(st->con, "\n??? Placement of Skipped Cell %s in %s ... Placement Skipped\n", name, cell);
    ++st->dropped;
    return;
  }
  if (x > kCoordMax || x < -kCoordMax || y > kCoordMax || y < -kCoordMax) {
    fprintf(st->con, "\n??? Coordinate beyond 2^29 in Placement of %s in %s ... Placement Skipped\n", name, cell);
    ++st->dropped;
    return;
  }
  char line[GDSI_FIELDLEN + 96];
  // The <C> record holds the name, then the orientation number, x, y and 0.
  snprintf(line, sizeof line, "<C>\n%s\n%d %ld %ld %d\n</C>\n", name, st->orient, (long)x, (long)y, 0);
  c->body += line;
  ++c->placements;
}

// The objects of one cell up to DEL; 0 when the file ended inside it.
static int Objects(GdsiState* st, Cell* c, const char* cell) {
  // Passes over the rest of the cell header, up to the first object's '?' or the DEL.
  SkipObject(st);
  while (st->ch == '?') {
    char code[GDSI_FIELDLEN + 1];
    int n = 0;
    Next(st);
    while (st->ch != EOF && st->ch != ' ' && st->ch != '?' && st->ch != kDel) {
      if (n < GDSI_FIELDLEN) code[n++] = (char)st->ch;
      Next(st);
    }
    code[n] = 0;
    // The blank after the code is pushed back, so the handler's first Next reads it again instead
    // of the character after it.
    if (st->ch == ' ') ungetc(' ', st->in);
    if (strcmp(code, kPolygon) == 0) {
      Polygon(st, c, cell);
    } else if (strcmp(code, kPlace) == 0) {
      Placement(st, c, cell);
    } else if (strcmp(code, kSkipA) != 0 && strcmp(code, kSkipB) != 0) {
      fprintf(st->con, "\n??? Unknown Object Code %s in %s\n", code, cell);
      ++st->dropped;  // an object left out
      // For unknown codes and skip codes, the pushed-back blank is read again here before
      // SkipObject.
      if (st->ch == ' ') Next(st);
    } else if (st->ch == ' ') {
      Next(st);
    }
    SkipObject(st);
  }
  // Returns 0 when the loop stopped at EOF instead of DEL.
  return st->ch == kDel;
}

static int Made(GdsiState* st, const char* name) {
  for (const std::string& s : st->made)
    if (CnvSameName(s.c_str(), name)) return 1;
  return 0;
}

static void WriteCell(GdsiState* st, const char* name, const Cell& c) {
  char path[3 * 260 + 48];
  snprintf(path, sizeof path, "%s%s%s.tlc", st->drive, st->folder, name);
  // Through the output gate, beside the earlier cell file, which only a run
  // that wrote every cell whole replaces.
  SafeWrite sw;
  int open = GateOpen(&sw, path, "wb", GATE_FILE);
  FILE* f = sw.f.get();
  // The name is recorded even when the open fails. A later header with the same name is then
  // refused and the file is never opened twice.
  st->made.push_back(name);
  if (!open) {
    fprintf(st->con, "\n??? Unable to Create %s ... Cell Skipped\n", path);
    ++st->incomplete;
    st->writeFailed = 1;
    return;
  }
  fprintf(st->con, "\nCreating %s\n", path);
  fputs("<?xml version=\"1.0\"?>\n<TLC>\n", f);
  fwrite(c.body.data(), 1, c.body.size(), f);
  fprintf(f, "<H>\n%s\n7.0.0\n7.0.0\n100\num\n%s\n%s\n", name, st->date, st->time);
  // Rank 2 when the cell places others and 1 otherwise, followed by fixed values.
  fprintf(f, "%d %ld %ld %ld %ld\n", c.placements ? 2 : 1, 0L, 0L, 1000L, 1000L);
  fprintf(f, "%d %d %ld %d\n</H>\n", 0, c.polys, c.verts, c.placements);
  fprintf(f, "<L>\n%d\n", st->nLayers);
  // Each cell file lists every layer met so far in the input, not only the layers of its own
  // polygons.
  for (int i = 0; i < st->nLayers; ++i) fprintf(f, "L%d %d\n", st->layers[i], st->layers[i]);
  fputs("</L>\n</TLC>\n", f);
  // The stream's error state is passed to the gate. On success the scratch copy and its target are
  // held until Settle.
  if (!GateSetAside(&sw, ferror(f) != 0)) {
    fprintf(st->con, "Write Error Occurred\n");
    ++st->incomplete;
    st->writeFailed = 1;
    return;
  }
  st->held.push_back(std::make_pair(std::string(sw.scratch), std::string(sw.path)));
  ++st->cells;
}

// The run's cells into place, or (a cell not written) none of them.
static void Settle(GdsiState* st) {
  // If any cell failed to be written, every scratch copy is discarded. Otherwise each one replaces
  // its target, and a failed replacement takes back that cell's count.
  for (const auto& h : st->held) {
    if (st->writeFailed) {
      GateDiscardScratch(h.first.c_str());
    } else if (!SafeWriteReplace(h.first.c_str(), h.second.c_str())) {
      fprintf(st->con, "\n??? Unable to Create %s ... Cell Skipped\n", h.second.c_str());
      ++st->incomplete;
      --st->cells;
    }
  }
  st->held.clear();
  if (st->writeFailed) {
    fputs("\n??? Write Error ... No Cell File was Replaced\n", st->con);
    st->cells = 0;
  }
}

// Returns 1 when the input can't be opened, before any output is made.
int GdsiRun(GdsiState* st, const char* path) {
  GateRunBegin();
  st->in = fopen(path, "rb");
  if (st->in) GateProtect(path);  // the input is no output of the run
  if (!st->in) {
    fputs("Calma is File Missing\n", st->con);
    return 1;
  }
  char name[260], ext[260];
  CnvPathSplit(path, st->drive, st->folder, name, ext);
  CnvTakeNow(&st->now, st->fixedNow, st->date, sizeof st->date, st->time, sizeof st->time);
  fprintf(st->con, "\nReading %s\n", path);
  for (;;) {
    // Cell headers start at '!'. Anything before one is passed over.
    while (Next(st) != EOF && st->ch != '!') {
    }
    if (st->ch == EOF) break;
    char cell[GDSI_FIELDLEN + 1] = "";
    // A header counts as named only when the character after '!' is '1'.
    int named = Next(st) == '1';
    if (named) Field(st, cell, ' ');
    cell[GDSI_NAMELEN] = 0;
    Cell c{std::string(), 0, 0, 0};
    const char* why = nullptr;
    // The first failing check gives the reason: no name, then an invalid name, then a duplicate in
    // this file.
    if (!named || !cell[0]) why = "Cell Header without Name";
    else if (!CellNameValid(cell)) why = "Incorrect Cell Name";
    else if (Made(st, cell)) why = "Cell Made Before in this File";
    const char* shown = why ? (cell[0] ? cell : "?") : cell;
    // The objects of a refused cell are read as well, so the reader moves past them to the next
    // header.
    int whole = Objects(st, &c, shown);
    if (why) {
      fprintf(st->con, "\n??? %s %s ... Cell Skipped\n", why, cell);
      // A refused name goes into failed, so later placements of it are dropped. The exception is a
      // name already made, which stays valid for placements.
      if (cell[0] && !Made(st, cell)) st->failed.push_back(cell);
      ++st->dropped;
    } else {
      WriteCell(st, cell, c);
    }
    // Reading stops at the first cell that DEL did not end. It is counted as incomplete only when
    // the file ran out.
    if (!whole) {
      if (st->ch == EOF) {
        fprintf(st->con, "\n??? File Ended inside Cell %s\n", shown);
        ++st->incomplete;
      }
      break;
    }
  }
  fclose(st->in);
  st->in = nullptr;
  // Settle runs after the input is closed and after every cell has been tried, so the all-or-none
  // rule sees the whole run.
  Settle(st);
  fprintf(st->con, "\n%d Cells Created\n", st->cells);
  if (st->dropped || st->incomplete) {
    fputs("\n??? Some Cells or Objects were Skipped ... Files may be Incomplete\n", st->con);
    return 1;
  }
  return 0;
}
