// A small mutation fuzzer for the targets, for builds without libFuzzer:
//   fuzz_driver [-runs N] [-seed S] [-dict FILE] [-max_len L] [-ext .EXT] SEED_FILE_OR_DIR ...
// Seeds are the files given and, under each directory given, the files whose
// names end in .EXT (default .ec), subdirectories included.
// Each seed file (prefixed with one random option byte) runs once, then N
// mutants of them do: bytes flipped, deleted or duplicated, keywords and
// operators of the dictionary inserted, seeds spliced. A target that aborts
// leaves the input that did it on standard error; an input file left behind
// at the end is a failure too.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string current;  // the input being run

void dump_input(int sig) {
  const char head[] = "\n--- input that stopped the target (after the option byte) ---\n";
  ssize_t ignored = write(2, head, sizeof head - 1);
  if (current.size() > 1) ignored = write(2, current.data() + 1, current.size() - 1);
  (void)ignored;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void add_seeds(const std::string& path, const std::string& ext, bool top, std::vector<std::string>& seeds) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    if (top || (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0))
      seeds.push_back(read_file(path));
    return;
  }
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* d = readdir(dir)) {
    std::string n = d->d_name;
    if (n != "." && n != "..") names.push_back(path + "/" + n);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) add_seeds(n, ext, false, seeds);
}

// The quoted entries of a libFuzzer dictionary.
std::vector<std::string> read_dict(const std::string& name) {
  std::vector<std::string> words;
  std::ifstream in(name);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find('"');
    size_t b = line.rfind('"');
    if (a == std::string::npos || b <= a) continue;
    std::string w;
    for (size_t i = a + 1; i < b; i++) {
      if (line[i] == '\\' && i + 1 < b) i++;
      w += line[i];
    }
    words.push_back(w);
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  // A file of that name from an earlier process of the same number is not
  // this run's to answer for.
  unlink(fuzz_file_name().c_str());
  long runs = 1000;
  unsigned seed = 1;
  size_t max_len = 4096;
  std::vector<std::string> seeds, dict, paths;
  std::string ext = ".ec";
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "-runs" && i + 1 < argc)
      runs = std::atol(argv[++i]);
    else if (a == "-seed" && i + 1 < argc)
      seed = unsigned(std::atol(argv[++i]));
    else if (a == "-max_len" && i + 1 < argc)
      max_len = size_t(std::atol(argv[++i]));
    else if (a == "-dict" && i + 1 < argc)
      dict = read_dict(argv[++i]);
    else if (a == "-ext" && i + 1 < argc)
      ext = argv[++i];
    else
      paths.push_back(a);
  }
  for (const std::string& p : paths) add_seeds(p, ext, true, seeds);
  if (seeds.empty()) seeds.push_back("node n (a : bool) returns (ok : bool); let ok = a; tel\n");
  if (dict.empty()) dict = {" ", "(", ")", ";"};
  std::signal(SIGABRT, dump_input);
  std::signal(SIGSEGV, dump_input);
  // The readers print their syntax errors on standard output.
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 1);

  std::mt19937 rng(seed);
  auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
  auto run = [&](std::string input) {
    if (input.size() > max_len) input.resize(max_len);
    current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(current.data()), current.size());
  };
  for (const std::string& s : seeds) run(std::string(1, char(rng())) + s);
  for (long r = 0; r < runs; r++) {
    std::string m = seeds[pick(seeds.size())];
    int edits = 1 + int(pick(4));
    for (int k = 0; k < edits; k++) {
      size_t at = pick(m.size() + 1);
      switch (pick(6)) {
        case 0:  // flip a byte
          if (!m.empty()) m[pick(m.size())] ^= char(1 << pick(8));
          break;
        case 1:  // delete a range
          if (!m.empty()) m.erase(pick(m.size()), 1 + pick(16));
          break;
        case 2:  // duplicate a range
          if (!m.empty()) {
            size_t from = pick(m.size());
            m.insert(at, m.substr(from, 1 + pick(64)));
          }
          break;
        case 3:  // splice another seed in
        {
          const std::string& o = seeds[pick(seeds.size())];
          size_t from = pick(o.size());
          m.insert(at, o.substr(from, 1 + pick(128)));
          break;
        }
        default:  // a keyword or an operator
          m.insert(at, dict[pick(dict.size())]);
          break;
      }
    }
    run(std::string(1, char(rng())) + m);
  }
  std::fprintf(stderr, "%zu seeds and %ld mutants run\n", seeds.size(), runs);
  if (access(fuzz_file_name().c_str(), F_OK) == 0) {
    std::fprintf(stderr, "the input file %s was left behind\n", fuzz_file_name().c_str());
    return 1;
  }
  return 0;
}
