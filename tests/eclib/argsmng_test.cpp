/*
 * ArgsMng::parse walks the words after the program name and matches each against the option table
 * in order. The first record whose name equals the word gets it, or else the first record with a
 * null name, and records after that null-name record are never reached. A handler receives the
 * manager and the record's integer, reads its word with current_arg and can take the next word
 * with next_arg; a record without a handler accepts its word silently. "-version" prints the
 * version and ends the process, and print_options lists the help text on standard error;
 * RecordingArgs logs what handlers see so tests compare the log.
 */
#include "eclib/argsmng.h"
#include "tests/as_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using testing::ExitedWithCode;

namespace {

// A manager that records what its handlers saw.
struct RecordingArgs : ArgsMng {
  std::vector<std::string> log;
  using ArgsMng::ArgsMng;
};

void flag(ArgsMng* m, int arg) {
  // Logs the word with the record's integer, so the log shows which record matched.
  static_cast<RecordingArgs*>(m)->log.push_back(std::string("flag ") + m->current_arg() + " " + std::to_string(arg));
}

void with_value(ArgsMng* m, int) {
  // next_arg takes the word after the current one and returns null when there is none; parsing
  // then resumes after the taken word.
  const char* v = m->next_arg();
  static_cast<RecordingArgs*>(m)->log.push_back(std::string("value ") + (v ? v : "(null)"));
}

void file(ArgsMng* m, int) { static_cast<RecordingArgs*>(m)->log.push_back(std::string("file ") + m->current_arg()); }

// The second field picks the records that print_options(false) shows, while print_options(true)
// shows them all; both stop at the null-name record, so "-after" is never listed.
const ArgsMngOption table[] = {
    {ArgsMngOption::HELP_LINE, true, nullptr, nullptr, 0, "options:"},
    {ArgsMngOption::OPTION, true, "-v", flag, 1, "verbose mode"},
    {ArgsMngOption::OPTION, false, "-pipe", flag, 2, "progress for a pipe"},
    {ArgsMngOption::HELP_LINE, false, nullptr, nullptr, 0, "hidden section:"},
    {ArgsMngOption::OPTION, true, "-page", with_value, 0, "<n> page size"},
    {ArgsMngOption::OPTION, false, "-quiet", nullptr, 0, "accepted and ignored"},
    {ArgsMngOption::OPTION, false, nullptr, file, 0, nullptr},
    {ArgsMngOption::OPTION, true, "-after", flag, 9, "never reached"},
};

std::vector<std::string> run(std::vector<const char*> words) {
  RecordingArgs a("1.0");
  // Word 0 is the program name and is never dispatched.
  a.parse(static_cast<int>(words.size()), words.data(), table);
  return a.log;
}

}  // namespace

TEST(ArgsMng, DispatchesInTableOrder) {
  // "-quiet" has no handler and logs nothing, "-unknown" falls to the null-name record, and
  // "-after" sits behind that record, so it is taken as a file.
  EXPECT_EQ(run({"selvic", "-v", "prog.ec", "-pipe", "-quiet", "-unknown", "-page", "40", "-after"}),
            (std::vector<std::string>{"flag -v 1", "file prog.ec", "flag -pipe 2", "file -unknown", "value 40",
                                      "file -after"}));
  // help records are skipped: their null name is not the terminator
  EXPECT_EQ(run({"selvic", "options:"}), (std::vector<std::string>{"file options:"}));
  EXPECT_EQ(run({"selvic"}), std::vector<std::string>{});
}

TEST(ArgsMng, NextArgOnTheLastWordReturnsNull) {
  RecordingArgs a;
  const char* words[] = {"selvic", "x.ec", "-page"};
  a.parse(3, words, table);
  EXPECT_EQ(a.log, (std::vector<std::string>{"file x.ec", "value (null)"}));
  // pos ends equal to the word count.
  EXPECT_EQ(a.pos, 3);  // the loop advanced past -page once, not twice
}

TEST(ArgsMng, ProgramNameAndVersion) {
  const char* words[] = {"/usr/bin/selvic", "a.ec"};
  RecordingArgs plain;
  plain.parse(2, words, table);
  EXPECT_STREQ(plain.program_name(), "/usr/bin/selvic");
  // Without a given name, program_name is word 0; without a version, version is "?.?".
  EXPECT_STREQ(plain.version(), "?.?");
  RecordingArgs named("selvic", "2.1");
  named.parse(2, words, table);
  EXPECT_STREQ(named.program_name(), "selvic");
  EXPECT_STREQ(named.version(), "2.1");
  // the parsing constructor runs the handlers before a derived class exists
  static std::string seen;
  // Handlers are plain function pointers, so the lambda cannot capture and writes to a static
  // instead.
  static const ArgsMngOption direct[] = {
      {ArgsMngOption::OPTION, false, nullptr, [](ArgsMng* m, int) { seen += m->current_arg(); }, 0, nullptr}};
  ArgsMng immediate(2, words, direct);
  EXPECT_EQ(seen, "a.ec");
  EXPECT_STREQ(immediate.program_name(), "/usr/bin/selvic");
}

// Writes to standard error, the only stream the death test's matcher sees, so the matched text
// records the order of handling.
void shout(ArgsMng* m, int) { std::fprintf(stderr, "[%s]", m->current_arg()); }

const ArgsMngOption loud[] = {{ArgsMngOption::OPTION, true, "-v", shout, 0, "verbose"},
                              {ArgsMngOption::OPTION, false, nullptr, shout, 0, nullptr}};

// "-version" prints the text as a format on standard output, without a line
// feed, and ends the run: earlier words were handled, later ones are not.
TEST(ArgsMngDeathTest, VersionStopsTheRun) {
  static const char* const line[] = {"selvic", "-v", "a.ec", "-version", "-v", "b.ec"};
  static const char* const alone[] = {"selvic", "-version"};
  // The version string goes through printf formatting, so "%%" comes out as "%". Exit code 0
  // instead of 5 shows parse ended the process at "-version", and the anchored pattern shows the
  // later "-v" and "b.ec" were never handled.
  EXPECT_EXIT(AS_PROGRAM({
                dup2(2, 1);  // the matcher sees standard error only
                ArgsMng a("selvic", "version 2.1 (100%%)");
                a.parse(6, line, loud);
                std::exit(5);
              }),
              ExitedWithCode(0), "^\\[-v\\]\\[a\\.ec\\]version 2\\.1 \\(100%\\)$");
  EXPECT_EXIT(AS_PROGRAM({
                dup2(2, 1);
                ArgsMng a;
                a.parse(2, alone, loud);
                std::exit(5);
              }),
              ExitedWithCode(0), "^\\?\\.\\?$");
}

TEST(ArgsMng, PrintOptions) {
  RecordingArgs a;
  const char* words[] = {"selvic"};
  a.parse(1, words, table);
  testing::internal::CaptureStderr();
  a.print_options(false);
  // Help lines print flush left and options as four spaces, the name, a blank and the help text.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "options:\n    -v verbose mode\n    -page <n> page size\n");
  testing::internal::CaptureStderr();
  a.print_options(true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "options:\n    -v verbose mode\n    -pipe progress for a pipe\nhidden section:\n"
            "    -page <n> page size\n    -quiet accepted and ignored\n");
}
