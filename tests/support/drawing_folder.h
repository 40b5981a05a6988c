// A drawing folder for the programs' runs: the sample drawing with the files
// every program may meet (a layer map, a rule file, another program's
// settings file, a cell with a long name, the converters' inputs and a link
// to the folder itself), made in a temporary folder that is the current
// one while it lives.
#ifndef QUIL_TESTS_SUPPORT_DRAWING_FOLDER_H
#define QUIL_TESTS_SUPPORT_DRAWING_FOLDER_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "file_text.h"

namespace drawing {

namespace fs = std::filesystem;

inline std::string Source() {
  const char* s = getenv("QUIL_SOURCE");
  return s ? s : QUIL_SOURCE_DIR;
}

inline void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline const char kRules[] =
    "title= Spacing\ndistance= 1\nresolution= 0.1\noperators= {\n map,1\n push,1\n expr\n testr\n dspr,r,1\n hcpy\n}\n";
inline const char kCif[] = "(LAYER 1 CIF= CMF);(LAYER 2 CIF= CPG);\nDS 1 1 1;\n9 TOP;\nLCMF;\nB 20 20 10 10;\nDF;\nE\n";

inline std::string Dxf() {
  auto g = [](int code, const std::string& v) { return std::to_string(code) + "\n" + v + "\n"; };
  return g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, "AC1009") + g(9, "$TEXTSIZE") + g(40, "2.5") +
         g(0, "ENDSEC") + g(0, "SECTION") + g(2, "TABLES") + g(0, "TABLE") + g(2, "LAYER") + g(70, "1") +
         g(0, "LAYER") + g(2, "M1") + g(70, "0") + g(62, "7") + g(6, "CONTINUOUS") + g(0, "ENDTAB") +
         g(0, "ENDSEC") + g(0, "SECTION") + g(2, "ENTITIES") + g(0, "LINE") + g(8, "M1") + g(10, "0") +
         g(20, "0") + g(30, "0") + g(11, "1") + g(21, "1") + g(31, "0") + g(0, "ENDSEC") + g(0, "EOF");
}

struct DrawingFolder {
  fs::path dir, old;
  explicit DrawingFolder(const std::string& base = "/tmp") {
    old = fs::current_path();
    std::string tmpl = base + "/quilgateXXXXXX";
    dir = mkdtemp(&tmpl[0]);
    for (const auto& e : fs::directory_iterator(fs::path(Source()) / "samples/demo"))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    Put(dir / "TOP.ldm", "10,0,1\n");
    Put(dir / "rules.drc", kRules);
    Put(dir / "GdsOut.usf", "wr2=GdsOut.log\n");
    Put(dir / "Inverter_chain.tlc", FileText(dir / "INV.tlc"));
    Put(dir / "layers.cif", "(LAYER 1 CIF= CMF);\n(LAYER 2 CIF= CPG);\n");
    Put(dir / "IN.cif", kCif);
    Put(dir / "IN.dxf", Dxf());
    Put(dir / "data.b64", "aGVsbG8gd29ybGQK\n");
    // A character drawing, and a cell longer than a font file.
    Put(dir / "CHARA.TLC", "<?xml version=\"1.0\"?>\n<TLC>\n<H>\nCHARA\n7.0.91\n7.0.91\n1\num\n01/01/26\n00:00:00\n"
                           "1 0 0 15 15\n0 2 5 0\n</H>\n<P>\n1 0 3\n0 0 4 8 8 0 \n</P>\n<P>\n1 0 2\n2 2 3 3 \n</P>\n"
                           "</TLC>\n");
    std::string big = FileText(dir / "TOP.tlc");
    while (big.size() <= 12288) big += "<B>\n1 0 0 10 10\n</B>\n";
    Put(dir / "BIG.tlc", big);
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink(dir, dir / "alias");
    fs::current_path(dir);
  }
  ~DrawingFolder() {
    fs::current_path(old);
    std::error_code ec;  // a read-only file system goes with its mount
    fs::remove_all(dir, ec);
  }
  // Every file in the folder (the link not followed) with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> all;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_symlink()) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) all[fs::relative(it->path(), dir).string()] = FileText(it->path());
    }
    return all;
  }
};

}  // namespace drawing

#endif
