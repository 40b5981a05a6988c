// Clone: the new folder, the setup copies, the empty cell list, and what an
// existing folder, the current folder and Wine mode do.
#include "cmdfixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "clone.h"

namespace {

// Every case starts from a running drawing folder that holds a main setup with quilrunning=1, a
// cell list naming TOP, a circuit setup and TOP's cell file, so each check can see which of these
// reach the clone.
struct Cloning : CmdFixture {
  // The list is a function-local static because Shortcut is passed as a plain function pointer
  // with no fixture instance. SetUp clears it, so entries from one test never reach another.
  static std::vector<std::string>& Shortcuts() {
    static std::vector<std::string> s;
    return s;
  }
  // Each callback is stored as "title|folder", for example "My Chip|Clone", so a whole run of
  // calls compares as one vector.
  static void Shortcut(const char* title, const char* folder) {
    Shortcuts().push_back(std::string(title) + "|" + folder);
  }
  void SetUp() override {
    CmdFixture::SetUp();
    Shortcuts().clear();
    WriteFile("QUIL7.USF", "scale=1000\nquilrunning=1\nphysunit=um\n");
    WriteFile("QUIL7.CRF", "1\nTOP\n1 0 0 1 1 0 0 0 0\n");
    WriteFile("QuilCkt.usf", "ckt=1\n");
    WriteFile("TOP.tlc", "<TLC>\n</TLC>\n");
  }
  // Gathers the recorder's message texts in order, to be compared with a case's said list.
  std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (const HostMessage& m : rec->messages) t.push_back(m.text);
    return t;
  }
};

// The clone's main setup matches the source except that quilrunning is 0.
const char kCloned[] = "scale=1000\nquilrunning=0\nphysunit=um\n";

TEST_F(Cloning, NewAndExistingFolders) {
  struct Case {
    const char* what;
    const char* existing;  // the folder's list before, null: no folder
    int allSetups;
    std::vector<int> answers;  // to "Folder Exists"
    int result;
    bool mainCopied, cktCopied;
    const char* listAfter;  // null: none
    std::vector<std::string> said;
  } cases[] = {
      {"new, main setup", nullptr, 0, {}, 1, true, false, "0\n", {}},
      {"new, all setups", nullptr, 1, {}, 1, true, true, "0\n", {}},
      {"a drawing, Yes: only the main setup", "3\nA\n", 1, {HOST_IDYES}, 1, true, false, "3\nA\n",
       {"Folder Exists\n\nDo You Want to Copy ONLY the Main Setup File ?\n\nThe Current Setup in the Clone Folder "
        "will be Replaced",
        "Folder already is a Drawing Folder"}},
      {"a folder without a list, No: all setups", "", 0, {HOST_IDNO}, 1, true, true, "0\n",
       {"Folder Exists\n\nDo You Want to Copy ONLY the Main Setup File ?\n\nThe Current Setup in the Clone Folder "
        "will be Replaced"}},
      {"a drawing, Cancel keeps it", "3\nA\n", 1, {HOST_IDCANCEL}, 0, false, false, "3\nA\n",
       {"Folder Exists\n\nDo You Want to Copy ONLY the Main Setup File ?\n\nThe Current Setup in the Clone Folder "
        "will be Replaced"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)!system("rm -rf Clone");
    rec->messages.clear();
    if (c.existing) {
      ASSERT_EQ(mkdir("Clone", 0755), 0);
      WriteFile("Clone/QUIL7.USF", "old=1\n");
      // An empty existing string makes a folder with only a setup file and no cell list.
      if (c.existing[0]) WriteFile("Clone/QUIL7.CRF", c.existing);
    }
    // Answers are queued in order for the prompts SysClone raises.
    for (int a : c.answers) rec->answers.push_back(a);
    // The target is given in lower case with a trailing backslash, and every check reads it back
    // as "Clone", the name CloneFolderOf gives at the end.
    CloneParams p = {"clone\\", c.allSetups, "My Chip", 0, Shortcut};
    // The list is cleared after setup, so only callbacks from this SysClone call count.
    Shortcuts().clear();
    EXPECT_EQ(SysClone(p), c.result);
    EXPECT_EQ(Texts(), c.said);
    EXPECT_EQ(ReadFile("Clone/QUIL7.USF"), c.mainCopied ? kCloned : "old=1\n");
    EXPECT_EQ(Exists("Clone/QuilCkt.usf"), c.cktCopied);
    EXPECT_EQ(Exists("Clone/QUIL7.CRF"), c.listAfter != nullptr);
    if (c.listAfter) {
      EXPECT_EQ(ReadFile("Clone/QUIL7.CRF"), c.listAfter);
    }
    EXPECT_FALSE(Exists("Clone/TOP.tlc"));  // cells are never copied
    // Exactly one shortcut, titled with the drawing name, is made when the result is 1, and none
    // when the clone is cancelled.
    EXPECT_EQ(Shortcuts(), c.result == 1 ? std::vector<std::string>{"My Chip|Clone"} : std::vector<std::string>{});
    // The running drawing keeps its own flag.
    EXPECT_EQ(ReadFile("QUIL7.USF"), "scale=1000\nquilrunning=1\nphysunit=um\n");
  }
  // CloneFolderOf turns "clone\\" into the folder name "Clone".
  char folder[300];
  CloneFolderOf(folder, sizeof folder, "clone\\");
  EXPECT_STREQ(folder, "Clone");
  EXPECT_EQ(Shortcuts()[0], "My Chip|Clone");
}

// Every refused target makes SysClone return 0 after exactly one message, creates no Clone folder
// and leaves the current cell list and setup unchanged.
TEST_F(Cloning, Refusals) {
  std::string here = std::string(dir) + "/";
  struct Case {
    const char* folder;
    int wine;
    const char* said;
  } cases[] = {
      {"", 0, "DO NOT Clone to the Current Drawing Folder"},
      {".\\", 0, "DO NOT Clone to the Current Drawing Folder"},
      {here.c_str(), 0, "DO NOT Clone to the Current Drawing Folder"},
      {"missing\\clone", 0, "Unable to Create Clone Folder ... Unknown Reason"},
      // Fault 7: the running drawing through a symbolic link to its folder.
      {"Alias", 0, "DO NOT Clone to the Current Drawing Folder"},
      {"alias\\", 0, "DO NOT Clone to the Current Drawing Folder"},
      {"sub\\..\\Alias.", 0, "DO NOT Clone to the Current Drawing Folder"},
      {"clone", 1, "Clone is disabled under Linux\n\nCopy files directly to a new drawing"},
  };
  // Alias is a symbolic link to the drawing folder, and sub gives "sub\\..\\Alias." a real path to
  // resolve. Together they check that the refusal sees through links, "..", a trailing dot and a
  // change of case.
  ASSERT_EQ(symlink(dir, "Alias"), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    rec->messages.clear();
    // c.wine turns on Wine mode, and only then is the message about Linux expected.
    CloneParams p = {c.folder, 1, "", c.wine, Shortcut};
    EXPECT_EQ(SysClone(p), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.said});
    EXPECT_FALSE(Exists("Clone"));
    EXPECT_EQ(ReadFile("QUIL7.CRF"), "1\nTOP\n1 0 0 1 1 0 0 0 0\n");
    EXPECT_EQ(ReadFile("QUIL7.USF"), "scale=1000\nquilrunning=1\nphysunit=um\n");
  }
  // No refused clone ever reaches the shortcut callback.
  EXPECT_TRUE(Shortcuts().empty());
}

}  // namespace
