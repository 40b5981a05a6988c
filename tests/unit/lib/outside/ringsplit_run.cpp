// The polygon splitter for the outside checks: each input line "MAX N X Y X
// Y ..." (a ring, its closing point not repeated) is split for MAX points a
// part; its parts follow, one line each "N X Y X Y ...", then a line "end".
//   ringsplit_run FILE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ringsplit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ringsplit_run FILE\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    int max, n;
    if (!(ls >> max >> n)) continue;
    std::vector<int32_t> x((size_t)n), y((size_t)n);
    for (int i = 0; i < n; ++i) ls >> x[(size_t)i] >> y[(size_t)i];
    std::vector<std::vector<RingXY>> parts;
    RingSplitPoints(x.data(), y.data(), n, max, &parts);
    for (const auto& part : parts) {
      std::printf("%zu", part.size());
      for (const RingXY& p : part) std::printf(" %lld %lld", (long long)p.x, (long long)p.y);
      std::printf("\n");
    }
    std::printf("end\n");
  }
  return 0;
}
