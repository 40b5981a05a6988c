// Path tidying, drive letters, command lines, line reading and the run log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "host.h"
#include "host_record.h"
#include "satlib.h"
#include "satutil.h"

namespace fs = std::filesystem;

TEST(Path, PathFixTidiesNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"c:abc\\def.tlc", "C:\\Abc\\Def.tlc"},
      {"C:\\QUIL7\\HELP", "C:\\Quil7\\Help"},
      {".\\flat_FILES\\", ".\\Flat_files\\"},
      {"TOP_FLAT.tlc", "Top_flat.tlc"},
      {"", ""},
      {"x:", "X:\\"},
  };
  for (const Case& c : cases) EXPECT_STREQ(PathFix(c.in), c.out) << c.in;
  EXPECT_STREQ(PathFix(nullptr), "");
  std::string longPath = "c:" + std::string(257, 'a');  // 259 characters, 260 with the backslash
  EXPECT_STREQ(PathFix(longPath.c_str()), "");
  EXPECT_EQ(PathTooLong(), 1);
  EXPECT_EQ(strlen(PathFix(longPath.substr(0, 258).c_str())), 259u);
  EXPECT_EQ(PathTooLong(), 0);
}

TEST(Path, UnixFormSlashAndFull) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"C:\\tools\\prog", "/tools/prog"}, {"C:\\prog", "prog"}, {"prog", ""}, {"", ""}};
  for (const Case& c : cases) EXPECT_STREQ(PathToUnix(c.in), c.out) << c.in;
  char p[8] = "abc";
  EXPECT_EQ(PathSlash(p, sizeof p), 1);
  EXPECT_STREQ(p, "abc\\");
  EXPECT_EQ(PathSlash(p, sizeof p), 1);
  EXPECT_STREQ(p, "abc\\");
  char full[6] = "abcde";
  EXPECT_EQ(PathSlash(full, sizeof full), 0);
  EXPECT_EQ(PathDiffer("", ".\\"), 0);
  EXPECT_EQ(PathDiffer("", ".\\Flat_files\\"), 1);
  EXPECT_EQ(PathDiffer(".\\A\\..\\", ""), 0);
  // One file however written; no name is no file.
  EXPECT_EQ(PathSameFile("Sub\\..\\List.NOD", "./list.nod"), 1);
  EXPECT_EQ(PathSameFile("list.nod", "list.nod.log"), 0);
  EXPECT_EQ(PathSameFile("", ""), 0);
}

TEST(Path, DriveOfTheProgramsOwnPath) {
  struct Case {
    const char* cmdline;
    int result;
    const char* drive;
  } cases[] = {
      {"C:\\QUIL7\\QUILFLAT7.EXE", 1, "C:"},
      {"\"d:\\q\\QUILFLAT7.EXE\" arg", 1, "D:"},
      {"QUILFLAT7.EXE", 0, ""},
      {"1:\\x", 0, ""},
      {":start", 0, ""},  // a colon first on the line
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    char drive[3] = "Q:";
    EXPECT_EQ(ProgDriveFrom(c.cmdline, drive), c.result) << c.cmdline;
    EXPECT_STREQ(drive, c.drive) << c.cmdline;
  }
}

TEST(Path, RunCommandLinesAreBoundedAndQuoted) {
  char out[64];
  EXPECT_EQ(RunCommandLine(out, sizeof out, "Notepad.exe", "a.txt"), 1);
  EXPECT_STREQ(out, "Notepad.exe a.txt");
  EXPECT_EQ(RunCommandLine(out, sizeof out, "C:\\Program Files\\Ed.exe", ""), 1);
  EXPECT_STREQ(out, "\"C:\\Program Files\\Ed.exe\" ");
  EXPECT_EQ(RunCommandLine(out, sizeof out, "\"C:\\A B\\e.exe\"", "x"), 1);
  EXPECT_STREQ(out, "\"C:\\A B\\e.exe\" x");
  EXPECT_EQ(RunCommandLine(out, sizeof out, "", "a.txt"), 0);  // no program: nothing to run
  EXPECT_EQ(RunCommandLine(out, sizeof out, "prog", std::string(70, 'x').c_str()), 0);
  EXPECT_STREQ(out, "");
}

// Names are matched without regard to case, part by part; an absolute
// path's parts are looked up from the root even when the current folder
// holds an entry of the same name.
TEST(Path, HostPathsMatchCaseFromTheirOwnFolder) {
  char tmpl[] = "/tmp/quilhostXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path base = tmpl;
  fs::create_directories(base / "Work" / "TMP");
  fs::create_directories(base / "Sub");
  std::ofstream(base / "Sub" / "Cell.tlc") << "x";
  fs::path old = fs::current_path();
  fs::current_path(base / "Work");
  std::string stem = base.filename().string();
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {base.string() + "/Sub/Cell.tlc", base.string() + "/Sub/Cell.tlc"},
      {"/TMP/" + stem + "/sub/CELL.TLC", base.string() + "/Sub/Cell.tlc"},
      {"Z:\\tmp\\" + stem + "\\SUB\\cell.tlc", base.string() + "/Sub/Cell.tlc"},
      {base.string() + "/Sub/New.tlc", base.string() + "/Sub/New.tlc"},  // not there yet: as given
      {"tmp/x", "TMP/x"},  // a relative path starts in the current folder
  };
  for (const Case& c : cases) {
    char out[300];
    ASSERT_EQ(SatHostPathTo(out, sizeof out, c.in.c_str()), 1) << c.in;
    EXPECT_EQ(std::string(out), c.out) << c.in;
  }
  fs::current_path(old);
  fs::remove_all(base);
}

TEST(Lines, GetLineAndClip) {
  char tmpl[] = "/tmp/quillineXXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "w+");
  fputs(" \t  <B>  \r\n", f);
  fputs((std::string(300, 'y') + "\nnext\n").c_str(), f);
  fputs("last", f);
  rewind(f);
  char buf[256];
  ASSERT_TRUE(fGetLine(buf, sizeof buf, f));
  EXPECT_STREQ(strclip(buf, 0), "<B>");
  ASSERT_TRUE(fGetLine(buf, sizeof buf, f));
  EXPECT_EQ(strlen(buf), 255u);  // an overlong line is cut and its rest skipped
  ASSERT_TRUE(fGetLine(buf, sizeof buf, f));
  EXPECT_STREQ(strclip(buf, 0), "next");
  ASSERT_TRUE(fGetLine(buf, sizeof buf, f));
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(fGetLine(buf, sizeof buf, f), nullptr);
  EXPECT_EQ(closefile(f), 0);
  EXPECT_EQ(closefile(nullptr), 1);
  unlink(tmpl);
  char t[] = "abc\x80\x01 ";
  EXPECT_STREQ(strclip(t, 0), "abc");
  char u[] = "abcdef";
  EXPECT_STREQ(strclip(u, 3), "abc");
  EXPECT_EQ(strclip(nullptr, 3), nullptr);
}

namespace {

int ListLines = 0;
void St(int, const char*, int) {}
void Clr() { ListLines = 0; }
void Add(const char*) { ++ListLines; }
int Exists() { return 1; }
const SatDisplayOps kList = {St, Clr, Add, Exists};

}  // namespace

TEST(Log, ListIsCappedButTheLogKeepsEveryLine) {
  fs::path old = fs::current_path();
  char tmpl[] = "/tmp/quillogXXXXXX";
  fs::path dir = mkdtemp(tmpl);
  fs::current_path(dir);
  SatProgramSet(nullptr);
  HostRecordInstall();
  SatDisplaySet(&kList);
  ASSERT_EQ(LogOpen("Run.log"), 1);
  LogHeader("QuilFlat Conversion Log", "12/10/26", "13:00:00");
  for (int i = 0; i < 20100; ++i) LogList("line", 3);
  LogList("only log", 2);
  LogNote("Completed");
  EXPECT_EQ(LogClose(), 1);
  SatDisplaySet(nullptr);
  EXPECT_EQ(ListLines, 20001);
  std::ifstream f("Run.log");
  std::stringstream s;
  s << f.rdbuf();
  std::string log = s.str();
  EXPECT_EQ(log.rfind("*** QuilFlat Conversion Log  7.0.91  12/10/26  13:00:00\n\nNote: Read Text with Fixed Pitch Font\n\n", 0), 0u);
  size_t n = 0;
  for (size_t p = log.find("line\n"); p != std::string::npos; p = log.find("line\n", p + 1)) ++n;
  EXPECT_EQ(n, 20100u);
  EXPECT_NE(log.find("only log\n\nCompleted\n\n"), std::string::npos);
  EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{"Completed"});
  fs::current_path(old);
  fs::remove_all(dir);
}

TEST(Log, AbortPollAndErrorsSetTheAbortFlag) {
  SatProgramSet(nullptr);
  HostRecord& r = HostRecordInstall();
  r.abortAfterPolls = 1;
  AbortPoll(10);
  EXPECT_EQ(SatFrame.abortFlag, 0);
  EXPECT_EQ(r.pauses, std::vector<int>{10});
  AbortPoll(10);
  EXPECT_EQ(SatFrame.abortFlag, 1);
  EXPECT_EQ(r.pauses.size(), 1u);  // no pause once aborted
  SatFrame.abortFlag = 0;
  WarningShow("w");
  EXPECT_EQ(SatFrame.abortFlag, 0);
  ErrorShow("e");
  EXPECT_EQ(SatFrame.abortFlag, 1);
  EXPECT_EQ(r.messages.back().captionKind, HOST_CAP_ERROR);
  MessageBoxPause("m", HOST_CAP_PROGRAM, HOST_OK);
  EXPECT_EQ(r.pauses.back(), 20);
}

// The closing messages print this size: every byte counts, line ends
// included, across the sizes a read buffer would split; a missing file or a
// folder has none.
TEST(Files, SizeOfFilesFoldersAndMissingOnes) {
  char tmpl[] = "/tmp/quilsizeXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path base = tmpl;
  for (long long n : {0LL, 1LL, 65535LL, 65536LL, 65537LL, 1000003LL}) {
    fs::path p = base / ("f" + std::to_string(n) + ".tlc");
    {
      std::ofstream out(p, std::ios::binary);
      for (long long k = 0; k < n; ++k) out.put(k % 7 == 5 ? '\r' : (k % 7 == 6 ? '\n' : 'x'));
    }
    EXPECT_EQ(SatFileSize(p.string().c_str()), n) << p;
  }
  fs::create_directories(base / "Sub");
  EXPECT_EQ(SatFileSize((base / "Sub").string().c_str()), -1);
  EXPECT_EQ(SatFileSize((base / "none.tlc").string().c_str()), -1);
  EXPECT_EQ(SatFileSize(""), -1);
  fs::remove_all(base);
}

// What a person types into a numeric field: plain decimal notation, and
// nothing the C library would also read as a number.
TEST(TypedNumber, DecimalDigitsOnly) {
  struct Case {
    const char* text;
    int ok;
    double v;
  } cases[] = {
      {"16", 1, 16},        {" -2.5\t", 1, -2.5}, {".5", 1, 0.5},   {"5.", 1, 5},    {"0007", 1, 7},
      {"0x10", 0, 0},       {"0X1p4", 0, 0},      {"1e3", 0, 0},    {"1E-3", 0, 0},  {"+5", 0, 0},
      {"inf", 0, 0},        {"nan", 0, 0},        {"", 0, 0},       {" ", 0, 0},     {"-", 0, 0},
      {".", 0, 0},          {"1.2.3", 0, 0},      {"--1", 0, 0},    {"1 2", 0, 0},   {"1,5", 0, 0},
      {"12abc", 0, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(TypedNumber(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
  EXPECT_EQ(TypedNumber(nullptr, nullptr), 0);
  double v;
  EXPECT_EQ(TypedNumber(std::string(500, '9').c_str(), &v), 0);  // beyond what a field holds
}

// Measured values as the RES and CAP dialogs show them back (up to 9
// significant digits: "1e-05", "2e+06") read again; still no hex, plus or
// exponent without a number.
TEST(TypedValue, DecimalWithAnExponent) {
  struct Case {
    const char* text;
    int ok;
    double v;
  } cases[] = {
      {"2e6", 1, 2e6},     {"1e-05", 1, 1e-05}, {" 2.5E+07 ", 1, 2.5e7}, {"-3.25e-3", 1, -3.25e-3}, {"16", 1, 16},
      {"0x10", 0, 0},      {"+5", 0, 0},        {"+1e3", 0, 0},          {"e5", 0, 0},             {"1e", 0, 0},
      {"1e+", 0, 0},       {"1 e5", 0, 0},      {"1e5x", 0, 0},          {"1e1234", 0, 0},         {"1e3e3", 0, 0},
      {"inf", 0, 0},       {"1e308", 1, 1e308}, {"1e999", 0, 0},         {"", 0, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(TypedValue(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
  EXPECT_EQ(TypedValue(nullptr, nullptr), 0);
}

// A reader's numbers: the value and the end strtod gives, bit for bit, on
// the plain decimals worked out without it and on everything left to it.
TEST(RealRead, SameAsStrtod) {
  const char* cases[] = {
      "0",      "-0",    "+0",       "0.",       ".5",        "-.5",    "5.",       "1.2",       "-1.2",
      "0.005",  "0.1",   "0.3",      "1000",     "1000.000",  "12.345", "007.25",   "-000.0001", "9.999999999999999",
      "123456789012345",  "1234567890123456",     "0.1234567890123456789",         "1e3",       "1.5e-3",
      "0x1A",   "inf",   "-nan",     " 1.5",     "1.5 ",      "1.5abc", "",         "-",         ".",
      "+",      "1..2",  "--1",      "0.0000000000000000000001",  "0.00000000000000000000001",
      "4503599627370497", "999999999999999.5",    "2.675",    "1.7976931348623157e308",  "12345.67890123",
  };
  for (const char* t : cases) {
    char *want = nullptr, *got = nullptr;
    double a = strtod(t, &want), b = RealRead(t, &got);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << t << ": " << a << " against " << b;
    EXPECT_EQ(got, want) << t;
  }
  // Coordinates as drawings write them, of every length of fraction.
  char t[64];
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    long long whole = (long long)(seed >> 8) % 2000000 - 1000000;
    seed = seed * 1103515245u + 12345u;
    int places = (int)(seed >> 28) % 10;
    seed = seed * 1103515245u + 12345u;
    snprintf(t, sizeof t, "%lld.%0*u", whole, places ? places : 1, (seed >> 4) % 1000000000u);
    char* want = nullptr;
    double a = strtod(t, &want), b = RealRead(t, nullptr);
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << t;
  }
  EXPECT_EQ(RealRead("2.5", nullptr), 2.5);
}

// A note's numbers: what "%.9g" writes, digit for digit, for the places a
// converter notes (database units over its scale) and any other double,
// and cut where snprintf cuts.
// The one reader of a settings value: decimal notation as the programs
// write it ("%g" gives an exponent to a large or small value), or a status
// that says why not. Before, atof read "0x10" as 16, "1e3" in a whole-number
// setting as 1, and "nan", "inf", "1e309" as 0.
TEST(SettingNumber, DecimalAsWrittenOrWhyNot) {
  struct Case {
    const char* text;
    int real;      // SettingNumber's status
    double value;  // when SETNUM_OK
    int whole;     // SettingWhole's status
  } cases[] = {
      {"1.5", SETNUM_OK, 1.5, SETNUM_FRACTION},
      {" -2e3 ", SETNUM_OK, -2000, SETNUM_OK},
      {"1e+20", SETNUM_OK, 1e20, SETNUM_RANGE},
      {"9.8e-4", SETNUM_OK, 9.8e-4, SETNUM_FRACTION},
      {"100.", SETNUM_OK, 100, SETNUM_OK},
      {".5", SETNUM_OK, 0.5, SETNUM_FRACTION},
      {"-0", SETNUM_OK, 0, SETNUM_OK},
      {"0.000", SETNUM_OK, 0, SETNUM_OK},
      {"2147483647", SETNUM_OK, 2147483647.0, SETNUM_OK},
      {"-2147483648", SETNUM_OK, -2147483648.0, SETNUM_OK},
      {"2147483648", SETNUM_OK, 2147483648.0, SETNUM_RANGE},
      {"99999999999999999999", SETNUM_OK, 1e20, SETNUM_RANGE},
      {"", SETNUM_EMPTY, 0, SETNUM_EMPTY},
      {"  \t", SETNUM_EMPTY, 0, SETNUM_EMPTY},
      {"1e309", SETNUM_RANGE, 0, SETNUM_RANGE},
      {"-1e309", SETNUM_RANGE, 0, SETNUM_RANGE},
      {"1e-320", SETNUM_RANGE, 0, SETNUM_RANGE},
      {"1e-999", SETNUM_RANGE, 0, SETNUM_RANGE},
      {"inf", SETNUM_BAD, 0, SETNUM_BAD},
      {"-Infinity", SETNUM_BAD, 0, SETNUM_BAD},
      {"nan", SETNUM_BAD, 0, SETNUM_BAD},
      {"NAN(1)", SETNUM_BAD, 0, SETNUM_BAD},
      {"0x10", SETNUM_BAD, 0, SETNUM_BAD},
      {"+5", SETNUM_BAD, 0, SETNUM_BAD},
      {"1,5", SETNUM_BAD, 0, SETNUM_BAD},
      {"1e", SETNUM_BAD, 0, SETNUM_BAD},
      {"1e1234", SETNUM_BAD, 0, SETNUM_BAD},
      {"1.2.3", SETNUM_BAD, 0, SETNUM_BAD},
      {"- 1", SETNUM_BAD, 0, SETNUM_BAD},
      {"5um", SETNUM_UNIT, 0, SETNUM_UNIT},
      {"5x1", SETNUM_BAD, 0, SETNUM_BAD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = -7;
    EXPECT_EQ(SettingNumber(c.text, &v), c.real);
    if (c.real == SETNUM_OK) {
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_EQ(v, -7);  // untouched
    }
    long w = -7;
    EXPECT_EQ(SettingWhole(c.text, &w), c.whole);
    if (c.whole == SETNUM_OK) {
      EXPECT_EQ(w, (long)c.value);
    }
  }
  EXPECT_EQ(SettingNumber(nullptr, nullptr), SETNUM_EMPTY);
  // A setting that keeps its unit: that unit only, right after the number.
  double v = 0;
  EXPECT_EQ(SettingNumber("0.25um", &v, "um"), SETNUM_OK);
  EXPECT_EQ(v, 0.25);
  EXPECT_EQ(SettingNumber("0.25 UM ", &v, "um"), SETNUM_BAD);
  EXPECT_EQ(SettingNumber("0.25UM ", &v, "um"), SETNUM_OK);
  EXPECT_EQ(SettingNumber("0.25mil", &v, "um"), SETNUM_UNIT);
  EXPECT_STREQ(SettingWhy(SETNUM_UNIT), "Not in the Drawing's Unit");
  EXPECT_EQ(SettingNumber("nanum", &v, "um"), SETNUM_BAD);
  EXPECT_EQ(SettingNumber(std::string(400, '9').c_str(), &v), SETNUM_RANGE);
}

// A typed field read for a dialog: the value, or why it is refused, the
// field named by its label. Before, Polar Angle, New Cell Rank, Import's
// Missing Cell Layer and ReRank's New Rank read "1e3", "0x10", "+5", "1,5"
// as 0, 1, 5, 1 without a word.
TEST(TypedFieldRead, ValueOrWhyNamingTheField) {
  struct Case {
    const char* label;
    const char* text;
    int kind;
    long lo, hi;
    double want;      // when read
    const char* why;  // "" when read
  } cases[] = {
      {"Angle=", "22.5", FIELD_NUMBER, 0, 0, 22.5, ""},
      {"Angle=", " -45 ", FIELD_NUMBER, 0, 0, -45, ""},
      {"Angle=", "1e3", FIELD_NUMBER, 0, 0, 0, "Angle is Not a Number: \"1e3\""},
      {"Angle=", "1,5", FIELD_NUMBER, 0, 0, 0, "Angle is Not a Number: \"1,5\""},
      {"Angle=", "0x10", FIELD_NUMBER, 0, 0, 0, "Angle is Not a Number: \"0x10\""},
      {"Angle=", "", FIELD_NUMBER, 0, 0, 0, "Angle is Empty"},
      {"Rank:", "5", FIELD_WHOLE, 1, 24, 5, ""},
      {"Rank:", "+5", FIELD_WHOLE, 1, 24, 0, "Rank is Not a Number: \"+5\""},
      {"Rank:", "abc", FIELD_WHOLE, 1, 24, 0, "Rank is Not a Number: \"abc\""},
      {"Rank:", "2.9", FIELD_WHOLE, 1, 24, 0, "Rank must be a Whole Number from 1 to 24: \"2.9\""},
      {"Rank:", "25", FIELD_WHOLE, 1, 24, 0, "Rank must be a Whole Number from 1 to 24: \"25\""},
      {"Rank:", "0", FIELD_WHOLE, 1, 24, 0, "Rank must be a Whole Number from 1 to 24: \"0\""},
      {"Missing Cell Layer", "7.9", FIELD_WHOLE, 1, 256, 0,
       "Missing Cell Layer must be a Whole Number from 1 to 256: \"7.9\""},
      {"", "x", FIELD_NUMBER, 0, 0, 0, "Field is Not a Number: \"x\""},
      // A measured value may stand with the exponent the dialog shows.
      {"Scale", "1e-05", FIELD_VALUE, 0, 0, 1e-5, ""},
      {"Scale", "2.5E3", FIELD_VALUE, 0, 0, 2500, ""},
      {"Scale", "1e309", FIELD_VALUE, 0, 0, 0, "Scale is Not a Number: \"1e309\""},
      {"Scale", "inf", FIELD_VALUE, 0, 0, 0, "Scale is Not a Number: \"inf\""},
      {"Scale", "0x10", FIELD_VALUE, 0, 0, 0, "Scale is Not a Number: \"0x10\""},
      {"Scale", "", FIELD_VALUE, 0, 0, 0, "Scale is Empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.text);
    double v = -7;
    char why[128] = "unchanged";
    int ok = TypedFieldRead(c.label, c.text, c.kind, c.lo, c.hi, &v, why, sizeof why);
    EXPECT_EQ(ok, c.why[0] == 0);
    if (ok) {
      EXPECT_EQ(v, c.want);
    } else {
      EXPECT_STREQ(why, c.why);
      EXPECT_EQ(v, -7);
    }
  }
  // A long field is named by its start, within the message's room.
  char why[40];
  double v;
  EXPECT_EQ(TypedFieldRead("Angle", std::string(300, 'x').c_str(), FIELD_NUMBER, 0, 0, &v, why, sizeof why), 0);
  EXPECT_EQ(std::strlen(why), sizeof why - 1);
}

TEST(RealWrite, SameAsPrintf) {
  const double cases[] = {0.0,   -0.0,   0.4,     -1.5,       2.0,       0.0001,   0.00001,  123456789.0, 1234567890.0,
                          1e9,   -1e-5,  1e-300,  1.7976931348623157e308,  5e-324,   0.1 + 0.2, 2.675,    1.0 / 3,
                          1e15,  -1e16,  999999999.5, 0.000123456789,     123.4567895, 1e21,     -123456.789};
  char a[64], b[64];
  for (double v : cases) {
    int n = snprintf(b, sizeof b, "%.9g", v);
    EXPECT_EQ(RealWrite(a, sizeof a, v), n) << b;
    EXPECT_STREQ(a, b);
  }
  const double scales[] = {1, 10, 1000, 10000, 1024, 3, 0.001, 25.4};
  unsigned seed = 4242;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    int32_t x = (int32_t)(seed ^ (seed << 7));
    double v = x / scales[i % 8];
    snprintf(b, sizeof b, "%.9g", v);
    RealWrite(a, sizeof a, v);
    ASSERT_STREQ(a, b) << x << " / " << scales[i % 8];
  }
  // Cut as snprintf cuts: the length it would have, the text to size - 1.
  for (size_t size : {0, 1, 3, 6}) {
    char c[8] = "#######", d[8] = "#######";
    EXPECT_EQ(RealWrite(c, size, -1.25), snprintf(d, size, "%.9g", -1.25)) << size;
    EXPECT_EQ(std::memcmp(c, d, sizeof c), 0) << size;
  }
}

TEST(StrJoin, CutAndCountedAsSnprintf) {
  struct Case {
    size_t size;
    const char* want;
  } cases[] = {{64, "Duplicate Vertex at X=1 in TOP"}, {12, "Duplicate V"}, {1, ""}, {0, "#"}};
  for (const Case& c : cases) {
    char out[64] = "#";
    EXPECT_EQ(StrJoin(out, c.size, {"Duplicate Vertex", " at ", "X=1", nullptr, " in ", "TOP"}), 30u) << c.size;
    EXPECT_STREQ(out, c.want) << c.size;
  }
}

// Cells of a grid left of and below the origin as right of and above it,
// out to the ends of the range, where a negated or rounded-up dividend
// would no longer fit.
TEST(FloorDiv, EveryQuotientRoundsDown) {
  const int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t n, q, floor;
  } cases[] = {
      {7, 2, 3},         {-7, 2, -4},       {-8, 2, -4},          {0, 5, 0},         {-1, 64, -1},
      {-64, 64, -1},     {-65, 64, -2},     {7, -2, -4},          {-7, -2, 3},       {lo, 1, lo},
      {lo, 2, lo / 2},   {lo + 1, 2, lo / 2}, {lo + 1, hi, -1},   {lo, hi, -2},      {hi, hi, 1},
      {lo, 3, lo / 3 - 1}, {hi, 2, hi / 2},  {lo + 1, -1, hi},    {-1, hi, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FloorDiv(c.n, c.q), c.floor) << c.n << " / " << c.q;
}

// Within an ulp of the library's (correctly rounded but for rare cases)
// values: around the quadrant turns, where pi/2's parts cancel most of the
// angle, across the angles arcs use, and beyond them.
TEST(RealSinCos, NearTheLibrary) {
  auto ulps = [](double got, double want) {
    if (got == want) return 0.0;
    return std::fabs(got - want) / std::fabs(std::nextafter(want, 2 * want + 1) - want);
  };
  std::vector<double> angles = {0.0, -0.0, 1e-300, 1e-9, 0.5, 0.7853981633974483, 0.7853981633974484, 1.0,
                                1.5707963267948966, 3.141592653589793, -3.141592653589793, 4.71238898038469,
                                6.283185307179586, 12.566370614359172, 355.0, 999999.0, -999999.0};
  for (int k = 1; k < 630000; k += 37)  // the multiples of pi/2 and their neighbours
    for (int d = -1; d <= 1; ++d) angles.push_back(std::nextafter(k * 1.5707963267948966, d * 1e300));
  unsigned seed = 777;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    angles.push_back(((seed >> 4) / 268435456.0 - 0.5) * 30);  // [-15, 15]
  }
  for (double a : angles) {
    double s = 0, c = 0;
    RealSinCos(a, &s, &c);
    ASSERT_LE(ulps(s, std::sin(a)), 1.0) << a;
    ASSERT_LE(ulps(c, std::cos(a)), 1.0) << a;
  }
  double s = 0, c = 0;
  RealSinCos(1e12, &s, &c);  // taken modulo 2 pi first: a point on the circle all the same
  EXPECT_NEAR(s * s + c * c, 1.0, 1e-15);
  RealSinCos(std::numeric_limits<double>::infinity(), &s, &c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
  RealSinCos(std::nan(""), &s, &c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}
