// Reads an HP-GL stream as a plotter would and lists the strokes its pen
// draws: every move with the pen down (PA, PD with points, the edges of ER
// rectangles and of polygons edged by EP). Fills (RA, FP) draw inside
// outlines that are listed on their own and are left out.
#ifndef QUIL_TESTS_HPGL_STROKES_H
#define QUIL_TESTS_HPGL_STROKES_H

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

struct HpglStroke {
  double x0, y0, x1, y1;
};

inline std::vector<HpglStroke> HpglPenDownStrokes(const std::string& s) {
  std::vector<HpglStroke> out, poly;
  double x = 0, y = 0;
  bool down = false, inPoly = false;
  size_t i = 0;
  auto numbers = [&](size_t from, size_t to) {
    std::vector<double> v;
    std::string t = s.substr(from, to - from);
    for (char& c : t)
      if (c == ',') c = ' ';
    const char* p = t.c_str();
    char* end = nullptr;
    for (double d = std::strtod(p, &end); end != p; d = std::strtod(p, &end)) {
      v.push_back(d);
      p = end;
    }
    return v;
  };
  auto move = [&](double nx, double ny) {
    if (down && (nx != x || ny != y)) (inPoly ? poly : out).push_back({x, y, nx, ny});
    x = nx;
    y = ny;
  };
  while (i + 1 < s.size()) {
    if (!std::isalpha((unsigned char)s[i])) {
      ++i;
      continue;
    }
    std::string cmd = s.substr(i, 2);
    size_t end = s.find(';', i);
    if (end == std::string::npos) end = s.size();
    std::vector<double> v = numbers(i + 2, end);
    if (cmd == "PU" || cmd == "PD") {
      down = cmd == "PD";
      for (size_t k = 0; k + 1 < v.size(); k += 2) move(v[k], v[k + 1]);
    } else if (cmd == "PA") {
      for (size_t k = 0; k + 1 < v.size(); k += 2) move(v[k], v[k + 1]);
    } else if (cmd == "ER" && v.size() >= 2) {
      double a = x + v[0], b = y + v[1];
      out.push_back({x, y, a, y});
      out.push_back({a, y, a, b});
      out.push_back({a, b, x, b});
      out.push_back({x, b, x, y});
    } else if (cmd == "PM") {
      if (!v.empty() && v[0] == 0) {
        inPoly = true;
        poly.clear();
      } else {
        inPoly = false;
      }
    } else if (cmd == "EP") {
      out.insert(out.end(), poly.begin(), poly.end());
    }
    i = end + 1;
  }
  return out;
}

#endif
