// A GDSII stream built record by record, for the tests of the readers.
#ifndef QUIL_TESTS_GDSBUILD_H
#define QUIL_TESTS_GDSBUILD_H

#include <cstdint>
#include <string>
#include <vector>

#include "gdsrec.h"

// Appends records to b one after another. The element methods return *this so that a test can
// chain Lib().Begin(...)...EndLib(), and b can be cut or extended afterward.
struct Gds {
  std::string b;
  // The two-byte big-endian length counts the four header bytes, so I2({600}) makes a record of
  // length 6. Odd strings must be padded with Str first.
  void Rec(int rt, int dt, const std::string& data) {
    size_t n = data.size() + 4;
    b += (char)(n >> 8);
    b += (char)(n & 0xFF);
    b += (char)rt;
    b += (char)dt;
    b += data;
  }
  // The length is written exactly as given, so a test can build a record whose length disagrees
  // with its data.
  void Raw(int rl, int rt, int dt, const std::string& data) {
    b += (char)(rl >> 8);
    b += (char)(rl & 0xFF);
    b += (char)rt;
    b += (char)dt;
    b += data;
  }
  // Each value is written as two big-endian bytes, and only its low 16 bits are kept.
  static std::string I2(std::vector<int> v) {
    std::string s;
    for (int x : v) {
      s += (char)((x >> 8) & 0xFF);
      s += (char)(x & 0xFF);
    }
    return s;
  }
  // Each value is written as four big-endian bytes of its two's-complement form, so -2 gives FF FF
  // FF FE.
  static std::string I4(std::vector<int32_t> v) {
    std::string s;
    for (int32_t x : v) {
      uint32_t u = (uint32_t)x;
      for (int k = 3; k >= 0; --k) s += (char)((u >> (8 * k)) & 0xFF);
    }
    return s;
  }
  static std::string R8(std::vector<double> v) {
    std::string s;
    for (double x : v) {
      unsigned char o[8];
      GdsReal8(x, 0, o);
      s.append((const char*)o, 8);
    }
    return s;
  }
  // Odd lengths get a trailing NUL, so "TOP" becomes four bytes.
  static std::string Str(const std::string& t) {
    std::string s = t;
    if (s.size() & 1) s += '\0';
    return s;
  }
  // The units record carries the user and metre values. The defaults give 1000 database units per
  // micron.
  Gds& Lib(double user = 0.001, double metres = 1e-9) {
    Rec(0x00, 2, I2({600}));
    Rec(0x01, 2, I2({126, 1, 2, 3, 4, 5, 126, 1, 2, 3, 4, 5}));
    Rec(0x02, 6, Str("LIB"));
    Rec(0x03, 5, R8({user, metres}));
    return *this;
  }
  Gds& Begin(const std::string& name) {
    Rec(0x05, 2, I2({126, 1, 2, 3, 4, 5, 126, 1, 2, 3, 4, 5}));
    Rec(0x06, 6, Str(name));
    return *this;
  }
  Gds& End() {
    Rec(0x07, 0, "");
    return *this;
  }
  Gds& EndLib() {
    Rec(0x04, 0, "");
    return *this;
  }
  Gds& Boundary(int layer, int dt, std::vector<int32_t> xy) {
    Rec(0x08, 0, "");
    Rec(0x0D, 2, I2({layer}));
    Rec(0x0E, 2, I2({dt}));
    Rec(0x10, 3, I4(xy));
    Rec(0x11, 0, "");
    return *this;
  }
  // The two extension records are written only for end type 4.
  Gds& Path(int layer, int width, int type, std::vector<int32_t> xy, int bext = 0, int eext = 0) {
    Rec(0x09, 0, "");
    Rec(0x0D, 2, I2({layer}));
    Rec(0x0E, 2, I2({0}));
    Rec(0x21, 2, I2({type}));
    Rec(0x0F, 3, I4({width}));
    if (type == 4) {
      Rec(0x30, 3, I4({bext}));
      Rec(0x31, 3, I4({eext}));
    }
    Rec(0x10, 3, I4(xy));
    Rec(0x11, 0, "");
    return *this;
  }
  // The magnification and angle records are written only when they are not 1 and 0, so a plain
  // reference carries neither.
  Gds& Sref(const std::string& name, int32_t x, int32_t y, int strans = 0, double angle = 0, double mag = 1) {
    Rec(0x0A, 0, "");
    Rec(0x12, 6, Str(name));
    Rec(0x1A, 1, I2({strans}));
    if (mag != 1) Rec(0x1B, 5, R8({mag}));
    if (angle != 0) Rec(0x1C, 5, R8({angle}));
    Rec(0x10, 3, I4({x, y}));
    Rec(0x11, 0, "");
    return *this;
  }
  // The XY record holds three points: the origin, then the points cols steps along and rows steps
  // up.
  Gds& Aref(const std::string& name, int cols, int rows, std::vector<int32_t> xy) {
    Rec(0x0B, 0, "");
    Rec(0x12, 6, Str(name));
    Rec(0x13, 2, I2({cols, rows}));
    Rec(0x10, 3, I4(xy));
    Rec(0x11, 0, "");
    return *this;
  }
  Gds& Text(int layer, int presentation, double mag, int32_t x, int32_t y, const std::string& s) {
    Rec(0x0C, 0, "");
    Rec(0x0D, 2, I2({layer}));
    Rec(0x16, 2, I2({0}));
    Rec(0x17, 1, I2({presentation}));
    if (mag != 1) Rec(0x1B, 5, R8({mag}));
    Rec(0x10, 3, I4({x, y}));
    Rec(0x19, 6, Str(s));
    Rec(0x11, 0, "");
    return *this;
  }
};

#endif
