// A scratch folder for the benchmarks that run natively and as win64
// console programs under Wine alike.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

// A fresh folder under the system's temporary folder made the current one,
// removed again when the benchmark ends (Linux and Windows alike, so that
// the same benchmark runs as a win64 console program under Wine).
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* stem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    auto tick = (unsigned long long)std::chrono::steady_clock::now().time_since_epoch().count();
    for (int i = 0; i < 100 && !ok_; ++i) {
      fs::path p = base / (std::string(stem) + "_" + std::to_string(tick + (unsigned long long)i));
      if (fs::create_directory(p, ec) && !ec) {
        fs::current_path(p, ec);
        if (!ec) {
          dir_ = p;
          ok_ = true;
        }
      }
    }
  }
  ~ScratchFolder() {
    if (!ok_) return;
    std::error_code ec;
    std::filesystem::current_path(dir_.parent_path(), ec);
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  bool ok() const { return ok_; }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace bench
