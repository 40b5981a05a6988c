#include "clone.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include "outgate.h"
#include "safewrite.h"
#include "satlib.h"
#include "satutil.h"

namespace {

const char kCaption[] = "Clone ?";

bool FileThere(const std::string& path) {
  FILE* f = SatOpen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

// A folder with a cell reference list is a drawing folder (its setup file
// may be missing): its list is never replaced.
bool IsDrawingFolder(const std::string& folder) {
  return FileThere(folder + "\\QUIL7.CRF") || FileThere(folder + "\\CELLS7.DBD") ||
         FileThere(folder + "\\CELLS6.DBD");
}

// Writes text as the whole of path (through a scratch file): 1 done.
int WriteWhole(const std::string& path, const std::string& text) {
  // Through the output gate: never the running drawing's own files.
  SafeWrite sw;
  if (!GateOpen(&sw, path.c_str(), "wb", GATE_FILE)) return 0;
  int bad = fwrite(text.data(), 1, text.size(), sw.f.get()) != text.size();
  return SafeWriteCommit(&sw, bad);
}

// The text of a file, 0 when it can't be read.
int ReadWhole(const char* path, std::string* text) {
  FILE* f = SatOpen(path, "rb");
  if (!f) return 0;
  char buf[65536];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, got);
  int ok = !ferror(f);
  fclose(f);
  return ok;
}

// The copy of a setup file; the main one says that no editor runs on the
// clone (the running drawing's own file keeps its flag).
int CopySetup(const std::string& name, const std::string& folder) {
  std::string text;
  if (!ReadWhole(name.c_str(), &text)) return 0;
  if (SatStricmp(name.c_str(), "QUIL7.USF") == 0) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      std::string line = text.substr(at, end - at);
      if (line.compare(0, 12, "quilrunning=") == 0)
        out += line.find('\r') != std::string::npos ? "quilrunning=0\r\n" : "quilrunning=0\n";
      else
        out += line;
      at = end;
    }
    text.swap(out);
  }
  return WriteWhole(folder + "\\" + name, text);
}

// The setup files of the current folder ("*.usf"), in name order.
std::vector<std::string> SetupFiles() {
  std::vector<std::string> names;
  DIR* d = opendir(".");
  if (!d) return names;
  while (struct dirent* e = readdir(d)) {
    std::string f = e->d_name;
    if (f.size() > 4 && SatStricmp(f.c_str() + f.size() - 4, ".usf") == 0) names.push_back(f);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// 1 when folder holds the running drawing's own files, whatever its name.
bool SameDrawing(const char* folder) {
  if (!folder[0]) return false;
  GateProtectAlways("QUIL7.USF");
  GateProtectAlways("QUIL7.CRF");
  std::string dir = folder;
  return GateIsProtected((dir + "\\QUIL7.USF").c_str()) || GateIsProtected((dir + "\\QUIL7.CRF").c_str());
}

}  // namespace

void CloneFolderOf(char* out, int size, const char* typed) {
  out[0] = 0;
  char fixed[SAT_PATH_SIZE];
  if (!PathFixTo(fixed, sizeof fixed, typed ? typed : "")) return;
  size_t n = strlen(fixed);
  while (n > 1 && (fixed[n - 1] == '\\' || fixed[n - 1] == '/') && fixed[n - 2] != ':') fixed[--n] = 0;
  if (n + 1 > static_cast<size_t>(size)) return;
  snprintf(out, static_cast<size_t>(size), "%s", fixed);
}

int SysClone(const CloneParams& p) {
  if (p.wineMode) {
    HostError("Clone is disabled under Linux\n\nCopy files directly to a new drawing");
    return 0;
  }
  char folder[SAT_PATH_SIZE];
  CloneFolderOf(folder, sizeof folder, p.folder);
  // Cloning onto the drawing itself would overwrite its own setup ("" is
  // the current folder). Its files are compared by identity, which sees
  // through links and every other spelling of the folder.
  if (!PathDiffer(folder, "") || SameDrawing(folder)) {
    HostMsgBox("DO NOT Clone to the Current Drawing Folder", kCaption, HOST_CAP_OWN, HOST_OK);
    return 0;
  }
  int allSetups = p.allSetups;
  int made = folder[0] ? SatMkdir(folder) : SAT_MKDIR_INVALID;
  if (made == SAT_MKDIR_THERE) {
    int a = HostMsgBox(
        "Folder Exists\n\nDo You Want to Copy ONLY the Main Setup File ?\n\nThe Current Setup in the Clone Folder will "
        "be Replaced",
        kCaption, HOST_CAP_OWN, HOST_YESNOCANCEL);
    if (a == HOST_IDCANCEL) return 0;
    allSetups = a != HOST_IDYES;
  } else if (made != SAT_MKDIR_MADE) {
    HostWarning("Unable to Create Clone Folder ... Unknown Reason");
    return 0;
  }
  std::string dir = folder;
  bool drawing = IsDrawingFolder(dir);
  std::vector<std::string> files;
  if (allSetups)
    files = SetupFiles();
  else
    files.push_back("QUIL7.USF");
  int ok = 1;
  for (const std::string& f : files)
    if (!CopySetup(f, dir)) {
      char msg[400];
      snprintf(msg, sizeof msg, "Unable to Copy %s to %s", f.c_str(), folder);
      HostError(msg);
      ok = 0;
    }
  if (drawing) {
    HostMsgBox("Folder already is a Drawing Folder", kCaption, HOST_CAP_OWN, HOST_OK);
  } else if (!WriteWhole(dir + "\\QUIL7.CRF", "0\n")) {
    char msg[400];
    snprintf(msg, sizeof msg, "Unable to Write %s\\QUIL7.CRF", folder);
    HostError(msg);
    ok = 0;
  }
  if (p.iconTitle && p.iconTitle[0] && p.shortcut) p.shortcut(p.iconTitle, folder);
  return ok;  // a setup or list not written was said; the run is not done
}
