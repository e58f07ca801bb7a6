// The install offer and the uninstall flow, with the questions answered here.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "helpers.h"
#include "install.h"
#include "messages.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

// These are the Win32 IDYES and IDNO results. User turns an answer into true only when it equals
// kYes, so any other value reads as "no".
constexpr int kYes = 6, kNo = 7;
// Questions are checked as prefixes of the shown text, since the box text may continue after the
// question. The notices are compared whole. kCopyWarning is a prefix that the system's reason
// follows.
const std::string kInstallQuestion = "هل تريد تثبيت «فارسل» على هذا الجهاز؟";
const std::string kUpdateQuestion = "«فارسل» مثبّت على هذا الجهاز.";
const std::string kInstalledNotice = "تم تثبيت «فارسل».\n\nستجده على سطح المكتب وفي قائمة ابدأ.";
const std::string kCopyWarning = "تعذّر نسخ البرنامج. إن كان «فارسل» مفتوحًا فأغلقه ثم أعد المحاولة.\n\n";
const std::string kRemovedNotice = "أُزيل «فارسل» من هذا الجهاز.";

// Plays the user: answers the questions in order and keeps what was shown.
struct User {
  // Answers are used front to back, one for each question asked.
  explicit User(std::vector<int> a) : answers(std::move(a)) {}
  std::vector<int> answers;
  // Each question or notice text, paired with the MessageBox flags of its kind, in the order it
  // was shown.
  std::vector<std::pair<std::string, unsigned>> boxes;
  std::vector<std::string> warnings;
  std::vector<std::string> started;
  // The returned callbacks capture this, so the User must outlive every use of the InstallIo built
  // here.
  InstallIo io(const std::string& self) {
    // Questions and notices are kept with the MessageBox flags they stand for.
    return {self,
            [this](const std::string& text) {
              // 0x24 is MB_YESNO | MB_ICONQUESTION. The question is recorded before the answer is
              // taken, so unanswered questions still show up in boxes.
              boxes.emplace_back(text, 0x24u);
              // Running out of answers counts as "no". An unexpected extra question therefore
              // declines instead of reading past the end.
              if (answers.empty()) return false;
              int a = answers.front();
              answers.erase(answers.begin());
              return a == kYes;
            },
            [this](const std::string& text) { boxes.emplace_back(text, 0x40u); },
            [this](const std::string& text) { warnings.push_back(text); },
            [this](const std::string& exe) {
              // Starting is recorded and reported as succeeding; nothing is launched.
              started.push_back(exe);
              return true;
            }};
  }
};

// TempData gives each test a fresh LOCALAPPDATA. self lies under that folder's Downloads, outside
// the install folder, and holds "this build", so a copy shows up by its content.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    self = data.root + "/Downloads/FarselApp.exe";
    writeFile(self, "this build");
  }
  TempData data;
  std::string self;
};

// args[0] is the program's own path, so only a later argument equal to "--uninstall" counts. Case,
// a single dash, a trailing space and "=value" all fail the exact match.
TEST(InstallArgs, OnlyTheExactSwitchUninstalls) {
  struct Case {
    std::vector<std::string> args;
    bool uninstall;
  };
  const Case cases[] = {
      {{"FarselApp.exe", "--uninstall"}, true},
      {{"FarselApp.exe", "x", "y", "--uninstall"}, true},
      {{"FarselApp.exe"}, false},
      {{"--uninstall"}, false},  // the program's own path
      {{"FarselApp.exe", "--Uninstall"}, false},
      {{"FarselApp.exe", "-uninstall"}, false},
      {{"FarselApp.exe", "--uninstall "}, false},
      {{"FarselApp.exe", "--uninstall=1"}, false},
  };
  // The last argument is printed so that a failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(uninstallRequested(c.args), c.uninstall) << c.args.back();
}

TEST_F(Install, NoQuestionForTheInstalledCopyOrWithoutLocalAppData) {
  // Every path in same names installedExe, differing only by letter case, "." segments, doubled
  // separators or a ".." step. isInstalledCopy must match each one, and offerInstall must ask
  // nothing for them.
  const std::string exe = installedExe();
  std::string upper;
  for (char ch : exe) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The first separator the platform accepts; Windows accepts more than one, which the dialog test
  // also relies on.
  const std::string sep(1, plat::pathSeparators()[0]);
  const std::string dir = installDir();
  const std::vector<std::string> same = {
      exe,
      upper,
      dir + sep + "." + sep + sep + "FarselApp.exe",
      dir + sep + "sub" + sep + ".." + sep + "FarselApp.exe",
  };
  for (const auto& path : same) {
    User user{{kYes}};
    EXPECT_TRUE(isInstalledCopy(path)) << path;
    EXPECT_FALSE(offerInstall(user.io(path))) << path;
    EXPECT_TRUE(user.boxes.empty()) << path;
  }
  // The downloaded copy, a name that only extends the installed one, and a sibling file are all
  // different copies.
  for (const auto& other : {self, exe + ".new", dir + sep + "FarselApp2.exe"}) EXPECT_FALSE(isInstalledCopy(other)) << other;

  // With LOCALAPPDATA empty there is no offer and no question, and nothing is created under the
  // temporary root's Programs folder.
  plat::setEnv("LOCALAPPDATA", "");
  User user{{kYes}};
  EXPECT_FALSE(offerInstall(user.io(self)));
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_FALSE(fs::exists(plat::pathOf(data.root + "/Programs")));
}

// "No" to either question, the install's (no installed copy) or the
// update's (one installed), changes nothing and starts nothing.
TEST_F(Install, NoToEitherQuestionChangesNothing) {
  struct Case {
    bool installed;
    // A reference to the namespace-scope strings, which outlive the loop.
    const std::string& question;
  };
  // The install case runs first with no installed copy; the update case then writes one, so the
  // order of the two cases matters.
  for (const Case& c : {Case{false, kInstallQuestion}, Case{true, kUpdateQuestion}}) {
    SCOPED_TRACE(c.installed ? "the update's question" : "the install's question");
    if (c.installed) writeFile(installedExe(), "installed build");
    User user{{kNo}};
    EXPECT_FALSE(offerInstall(user.io(self)));
    ASSERT_EQ(user.boxes.size(), 1u);
    // rfind at position 0 returns 0 only when the box text starts with the question.
    EXPECT_EQ(user.boxes[0].first.rfind(c.question, 0), 0u);
    EXPECT_EQ(user.boxes[0].second, 0x24u);
    EXPECT_TRUE(user.started.empty());
    EXPECT_TRUE(user.warnings.empty());
    if (c.installed) {
      // The update question carries the host version in parentheses, as
      // msg::updateQuestion("2.6.0") shows below.
      EXPECT_NE(user.boxes[0].first.find(std::string("(") + kHostVersion + ")"), std::string::npos);
      EXPECT_EQ(readFile(installedExe()), "installed build");
    } else {
      EXPECT_FALSE(fs::exists(plat::pathOf(installDir())));
    }
  }
}

// copyFile reports success as an empty text().
TEST_F(Install, CopyReplacesTheTargetAndAStaleNewFile) {
  writeFile(installedExe(), "installed build");
  // A large leftover ".new" must be replaced rather than kept or added to, and must be gone after
  // the copy.
  writeFile(installedExe() + ".new", std::string(100000, 'x'));  // left by a copy cut short
  EXPECT_EQ(copyFile(self, installedExe()).text(), "");
  EXPECT_EQ(readFile(installedExe()), "this build");
  EXPECT_FALSE(fs::exists(plat::pathOf(installedExe() + ".new")));

  // When the source is missing, the error text is non-empty, the target keeps its previous
  // content, and no ".new" is left behind.
  EXPECT_NE(copyFile(data.root + "/missing.exe", installedExe()).text(), "");
  EXPECT_EQ(readFile(installedExe()), "this build");
  EXPECT_FALSE(fs::exists(plat::pathOf(installedExe() + ".new")));
}

TEST_F(Install, YesToTheUpdateCopiesAndStartsTheInstalledCopy) {
  writeFile(installedExe(), "installed build");
  User user{{kYes}};
  EXPECT_TRUE(offerInstall(user.io(self)));
  EXPECT_EQ(readFile(installedExe()), "this build");
  EXPECT_EQ(user.started, std::vector<std::string>{installedExe()});
  // Removes the shortcuts and the uninstall key that a "yes" may create outside the temporary
  // folder.
  plat::removeShortcuts("فارسل");
  plat::removeUserKey("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FarselApp");
}

TEST_F(Install, UninstallRemovesBothFoldersAfterADelay) {
  // The shortcuts and the key are already gone; a copy outside the install
  // folder is the one asked to uninstall.
  writeFile(installedExe(), "installed build");
  writeFile(plat::dataDir() + "/browser/Default/Preferences", "{}");
  writeFile(plat::dataDir() + "/app/current.txt", "v-1");
  // The sign-in entry is made beforehand, so the test can check that uninstall removes it.
  ASSERT_TRUE(plat::startAtSignIn(true, installedExe()).ok());
  ASSERT_TRUE(readSignInEntry());
  User user{{kYes}};
  uninstall(user.io(self));
  EXPECT_EQ(readSignInEntry(), std::nullopt);
  // Two boxes are expected: the uninstall question, then the removal notice.
  ASSERT_EQ(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[0].second, 0x24u);
  EXPECT_EQ(user.boxes[1], std::make_pair(kRemovedNotice, 0x40u));
  // The removal waits about three seconds, so that an uninstalling copy in
  // the install folder has ended before its folder goes.
  EXPECT_TRUE(fs::exists(plat::pathOf(installedExe())));
  // Polls up to 300 × 100 ms, about 30 s, for both folders to disappear.
  for (int i = 0; i < 300 && (fs::exists(plat::pathOf(installDir())) || fs::exists(plat::pathOf(plat::dataDir()))); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(plat::pathOf(installDir())));
  EXPECT_FALSE(fs::exists(plat::pathOf(plat::dataDir())));
  // The copy that asked for the uninstall lives outside both folders and must survive.
  EXPECT_TRUE(fs::exists(plat::pathOf(self)));
}

// Run by the test below as the installed copy itself, as Windows Settings
// does: the final notice stays open for five seconds, as for a user reading
// it, while the executable (and with it its folder) is still in use.
TEST(InstalledCopy, DISABLED_UninstallsItself) {
  User user{{kYes}};
  InstallIo io = user.io(plat::selfPath());
  // The notice waits five seconds instead of recording, so the executable stays in use while the
  // removal is pending.
  io.notice = [](const std::string&) { std::this_thread::sleep_for(std::chrono::seconds(5)); };
  uninstall(io);
}

TEST_F(Install, UninstallRunByTheInstalledCopyRemovesItsOwnFolder) {
  // Characters that a command line would read as its own ("&", "'", "%",
  // "^") belong to the folders' names here.
  plat::setEnv("LOCALAPPDATA", data.root + "/Local & 'odd' 100% ^");
  std::error_code ec;
  fs::create_directories(plat::pathOf(installDir()));
  // Copies this test program into the install folder so that it can run the disabled test below as
  // the installed copy.
  ASSERT_TRUE(fs::copy_file(plat::pathOf(plat::selfPath()), plat::pathOf(installedExe()), ec)) << ec.message();
  writeFile(plat::dataDir() + "/browser/Default/Preferences", "{}");
  {
    plat::Child copy;
    // Selects only the disabled test. The also-run flag is needed because gtest otherwise skips
    // DISABLED_ tests.
    ASSERT_TRUE(copy.start(installedExe(), {"--gtest_filter=InstalledCopy.DISABLED_UninstallsItself",
                                            "--gtest_also_run_disabled_tests", "--gtest_brief=1"}));
    EXPECT_EQ(copy.wait(), 0);
  }
  // Polls up to 750 × 100 ms, about 75 s, longer than above because the child first holds its
  // notice for five seconds.
  for (int i = 0; i < 750 && (fs::exists(plat::pathOf(installDir())) || fs::exists(plat::pathOf(plat::dataDir()))); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(plat::pathOf(installDir())));
  EXPECT_FALSE(fs::exists(plat::pathOf(plat::dataDir())));
}

// Run by the tests below as a copy of this program running from the install
// folder: it watches for the quit request as the host does, tells its starter
// it is ready, and ends with 0 when asked to quit (3 when never asked).
TEST(RunningCopy, DISABLED_QuitsWhenAsked) {
  // The quit callback ends at once with _Exit, skipping gtest's teardown. The 60 s sleep followed
  // by exit code 3 marks that no quit request came.
  plat::watchQuit([] { std::_Exit(0); });
  // The ready file is the handshake that startRunningCopy polls for. It sits in the LOCALAPPDATA
  // this child reads from its environment.
  writeFile(plat::env("LOCALAPPDATA") + "/copy-ready", "");
  std::this_thread::sleep_for(std::chrono::seconds(60));
  std::_Exit(3);
}

// Uses ASSERT inside a void helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test
// when it fails.
void startRunningCopy(plat::Child& copy) {
  std::error_code ec;
  fs::create_directories(plat::pathOf(installDir()));
  // overwrite_existing lets a second running-copy test replace the copy an earlier one left
  // behind.
  fs::copy_file(plat::pathOf(plat::selfPath()), plat::pathOf(installedExe()), fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(copy.start(installedExe(), {"--gtest_filter=RunningCopy.DISABLED_QuitsWhenAsked",
                                          "--gtest_also_run_disabled_tests", "--gtest_brief=1"}));
  const std::string ready = plat::env("LOCALAPPDATA") + "/copy-ready";
  // Waits up to 30 s for the child to start watching for the quit request before the test goes on.
  for (int i = 0; i < 300 && !fs::exists(plat::pathOf(ready)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fs::exists(plat::pathOf(ready)));
}

TEST_F(Install, UpdateAsksTheRunningCopyToQuitThenReplacesIt) {
  plat::Child copy;
  ASSERT_NO_FATAL_FAILURE(startRunningCopy(copy));
  User user{{kYes}};
  EXPECT_TRUE(offerInstall(user.io(self)));
  EXPECT_EQ(copy.wait(), 0);  // it quit when asked
  // Other warnings, such as the shortcuts', may appear. A warning starting with the copy text
  // would mean the running copy blocked the replacement.
  for (const auto& w : user.warnings) EXPECT_NE(w.rfind(kCopyWarning, 0), 0u) << w;  // the shortcuts' may come
  EXPECT_EQ(readFile(installedExe()), "this build");
  EXPECT_EQ(user.started, std::vector<std::string>{installedExe()});
  plat::removeShortcuts("فارسل");
  plat::removeUserKey("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FarselApp");
}

TEST_F(Install, UninstallAsksTheRunningCopyToQuitThenRemovesBothFolders) {
  plat::Child copy;
  ASSERT_NO_FATAL_FAILURE(startRunningCopy(copy));
  writeFile(plat::dataDir() + "/browser/Default/Preferences", "{}");
  User user{{kYes}};
  uninstall(user.io(self));
  // An exit code of 0 shows the copy quit on request rather than timing out with 3.
  EXPECT_EQ(copy.wait(), 0);
  for (int i = 0; i < 750 && (fs::exists(plat::pathOf(installDir())) || fs::exists(plat::pathOf(plat::dataDir()))); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(plat::pathOf(installDir())));
  EXPECT_FALSE(fs::exists(plat::pathOf(plat::dataDir())));
}

// Every text as the dialog call receives it: each line between two U+200F
// marks and otherwise unchanged, with right-to-left reading and right
// alignment in the Windows flags.
TEST(Dialogs, EveryTextIsLaidOutRightToLeft) {
  using plat::Dialog;
  const std::string rlm = "\u200F";
  struct Case {
    Dialog kind;
    std::string text;
    unsigned flags;  // the kind's own MessageBox flags
  };
  const Case cases[] = {
      {Dialog::ask, std::string(msg::kInstallQuestion), 0x24},
      {Dialog::ask, msg::updateQuestion(kHostVersion), 0x24},
      {Dialog::warn, std::string(msg::kFolderFailed) + "Access is denied", 0x30},
      {Dialog::warn, msg::copyFailed("Access is denied"), 0x30},
      {Dialog::warn, msg::copyFailed(""), 0x30},
      {Dialog::warn, std::string(msg::kShortcutsFailed) + "C:\\Users\\a\\AppData\\Local\\Programs\\FarselApp", 0x30},
      {Dialog::notice, std::string(msg::kInstalled), 0x40},
      {Dialog::ask, std::string(msg::kUninstallQuestion), 0x24},
      {Dialog::notice, std::string(msg::kRemoved), 0x40},
      {Dialog::warn, std::string(msg::kPortsBusy) + "listen tcp 127.0.0.1:47820: address in use", 0x30},
  };
  // Splits only on '\n' and keeps empty lines, so "a\n\nb" gives three entries with an empty
  // middle one.
  auto lines = [](const std::string& t) {
    std::vector<std::string> out(1);
    for (char c : t)
      if (c == '\n')
        out.emplace_back();
      else
        out.back().push_back(c);
    return out;
  };
  // Windows is recognised by its accepting more than one path separator; only there is the style
  // checked.
  const bool windows = plat::pathSeparators().size() > 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const plat::DialogCall call = plat::dialogCall(c.kind, c.text);
    const auto shown = lines(call.text), given = lines(c.text);
    ASSERT_EQ(shown.size(), given.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(shown[i], given[i].empty() ? "" : rlm + given[i] + rlm) << "line " << i;
    // MB_RTLREADING | MB_RIGHT | MB_SETFOREGROUND | MB_TASKMODAL
    if (windows) EXPECT_EQ(call.style, c.flags | 0x192000u);
  }
  // The texts themselves are those shown before.
  EXPECT_EQ(msg::copyFailed("x"), "تعذّر نسخ البرنامج. إن كان «فارسل» مفتوحًا فأغلقه ثم أعد المحاولة.\n\nx");
  EXPECT_EQ(msg::updateQuestion("2.6.0"),
            "«فارسل» مثبّت على هذا الجهاز.\n\nهل تريد تحديثه بهذه النسخة (2.6.0)؟ إعداداتك تبقى كما هي.\n\nاختر «لا» "
            "لتشغيله مرة واحدة دون تحديث.");
}

// The per-user uninstall registration that the install writes and the uninstall removes.
const std::string kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FarselApp";

// Shortcuts and registration exist only on Windows; elsewhere these skip.
TEST_F(Install, YesInstallsShortcutsRegistrationAndStartsTheCopy) {
  const auto links = plat::shortcutPaths("فارسل");
  // Skips here, before FARSEL_SITE is set or anything is installed.
  if (links.empty()) GTEST_SKIP() << "no shortcuts on this system";
  // URLInfoAbout is expected to be this site plus "/free.php".
  plat::setEnv("FARSEL_SITE", "https://publisher.example");
  User user{{kYes}};
  EXPECT_TRUE(offerInstall(user.io(self)));
  EXPECT_TRUE(user.warnings.empty()) << user.warnings[0];
  ASSERT_EQ(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[0].first.rfind(kInstallQuestion, 0), 0u);
  EXPECT_EQ(user.boxes[1], std::make_pair(kInstalledNotice, 0x40u));
  EXPECT_EQ(readFile(installedExe()), "this build");
  EXPECT_EQ(user.started, std::vector<std::string>{installedExe()});

  // Two shortcuts are expected, checked after the install, with the same five properties each.
  ASSERT_EQ(links.size(), 2u);
  for (const auto& link : links) {
    SCOPED_TRACE(link);
    ShortcutRead r = readShortcut(link);
    ASSERT_TRUE(r.ok);
    // The target is compared without regard to case; the other fields must match exactly.
    EXPECT_TRUE(plat::equalFold(r.target, installedExe())) << r.target << " / " << installedExe();
    EXPECT_EQ(r.workDir, installDir());
    EXPECT_EQ(r.iconPath, installedExe());
    EXPECT_EQ(r.iconIndex, 0);
    EXPECT_EQ(r.description, "Farsel");
  }
  const std::pair<const char*, std::string> texts[] = {
      {"DisplayName", "فارسل - Farsel"},
      {"DisplayIcon", installedExe() + ",0"},
      {"DisplayVersion", kHostVersion},
      {"Publisher", "Velmora"},
      {"URLInfoAbout", "https://publisher.example/free.php"},
      {"InstallLocation", installDir()},
      {"UninstallString", "\"" + installedExe() + "\" --uninstall"},
  };
  for (const auto& [name, want] : texts) EXPECT_EQ(readUserText(kKey, name), want) << name;
  // These registry values are read as 32-bit numbers, unlike the texts above.
  const std::pair<const char*, std::uint32_t> numbers[] = {{"NoModify", 1}, {"NoRepair", 1}, {"EstimatedSize", 12500}};
  for (const auto& [name, want] : numbers) EXPECT_EQ(readUserNumber(kKey, name), want) << name;

  // Uninstalling takes them away again, with the folders.
  User leaving{{kYes}};
  uninstall(leaving.io(self));
  for (const auto& link : links) EXPECT_FALSE(fs::exists(plat::pathOf(link))) << link;
  EXPECT_EQ(readUserText(kKey, "DisplayName"), std::nullopt);
  // Only the install folder is polled here, for up to about 30 s.
  for (int i = 0; i < 300 && fs::exists(plat::pathOf(installDir())); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(plat::pathOf(installDir())));
}

TEST_F(Install, ARunningInstalledCopyIsLeftWhole) {
  writeFile(installedExe(), "installed build");
  auto held = holdExclusive(installedExe());
  // holdExclusive returns null where a file cannot be held against replacement, so the test cannot
  // make the copy fail there.
  if (!held) GTEST_SKIP() << "files cannot be held against replacement here";
  User user{{kYes}};
  EXPECT_FALSE(offerInstall(user.io(self)));
  ASSERT_EQ(user.warnings.size(), 1u);
  EXPECT_EQ(user.warnings[0].rfind(kCopyWarning, 0), 0u) << user.warnings[0];
  // The warning must be longer than its prefix, because the system's reason is appended after it.
  EXPECT_GT(user.warnings[0].size(), kCopyWarning.size());  // the system's reason follows
  EXPECT_TRUE(user.started.empty());
  // The exclusive hold is released first, since it would also block reading the file back.
  held.reset();
  EXPECT_EQ(readFile(installedExe()), "installed build");
}

}  // namespace
