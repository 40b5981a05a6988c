// Wide paths through the rule checker's raster, for the outside checks: the
// paths come from a text file (first line "L B RES COLS ROWS", then one path
// a line "WIDTH N X Y X Y ..."), the map's rows go to standard output, top
// row first, one character a pixel ('1' set).
//   drcpaths FILE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drc_map.h"
#include "drc_raster.h"
#include "drc_state.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: drcpaths FILE\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  long long L, B, res, cols, rows;
  if (!(in >> L >> B >> res >> cols >> rows)) return 2;
  static DrcState st;
  if (MapAlloc(st) != 1 || cols > st.maps.mapw || rows > st.maps.maph) return 2;
  st.ras.areaL = L;
  st.ras.areaB = B;
  st.ras.res = (double)res;
  st.ras.areaR = L + st.maps.mapw * res;
  st.ras.areaT = B + st.maps.maph * res;
  st.ras.layer = 1;
  MapClear(st, st.maps.W);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    int32_t w, n;
    if (!(ls >> w >> n)) continue;
    std::vector<int32_t> xy((size_t)n * 2);
    for (auto& v : xy) ls >> v;
    DrcPathRec p = {1, w, n, xy.data()};
    MapPath(st, p, -1);
  }
  std::string row((size_t)cols, '0');
  for (long long y = rows - 1; y >= 0; --y) {
    for (long long x = 0; x < cols; ++x) row[(size_t)x] = MapGet(st, st.maps.W, (int)x, (int)y) ? '1' : '0';
    std::printf("%s\n", row.c_str());
  }
  return 0;
}
