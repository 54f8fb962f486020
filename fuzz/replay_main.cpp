// A stand-in for libFuzzer where it is not installed: runs a target on every input file
// given (files, or folders of files), then, with -seconds=N, keeps mutating those inputs at
// random for N seconds. It reports the number of executions; a failing input aborts the
// process after its bytes are saved to crash-<n> in the working directory.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size);

namespace {

using Input = std::vector<std::uint8_t>;
Input* current = nullptr;

void SaveCurrent() {
  if (!current) return;
  const std::string name =
      "crash-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(current->data()), std::streamsize(current->size()));
  std::fprintf(stderr, "failing input saved as %s\n", name.c_str());
}

void Run(Input& input) {
  current = &input;
  // A copy of exactly the input's length, so that reading past it is caught.
  std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(input.size() ? input.size() : 1));
  if (!input.empty()) std::memcpy(copy, input.data(), input.size());
  LLVMFuzzerTestOneInput(copy, input.size());
  std::free(copy);
  current = nullptr;
}

Input ReadInput(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Input(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Mutate(Input& input, const std::vector<Input>& corpus, std::mt19937_64& random) {
  const int changes = 1 + int(random() % 4);
  for (int i = 0; i < changes; ++i) {
    const size_t at = input.empty() ? 0 : random() % input.size();
    switch (random() % 7) {
      case 0:
        if (!input.empty()) input[at] ^= std::uint8_t(1u << (random() % 8));
        break;
      case 1:
        if (!input.empty()) input[at] = std::uint8_t(random());
        break;
      case 2:
        input.insert(input.begin() + std::ptrdiff_t(at), std::uint8_t(random()));
        break;
      case 3: {  // an interesting byte: separators, signs, digits, slash, Ctrl-Z
        static const char kBytes[] = " \t\r\n/.,+-eE0123456789\x1a";
        input.insert(input.begin() + std::ptrdiff_t(at),
                     std::uint8_t(kBytes[random() % (sizeof kBytes - 1)]));
        break;
      }
      case 4:
        if (!input.empty())
          input.erase(input.begin() + std::ptrdiff_t(at),
                      input.begin() + std::ptrdiff_t(std::min(input.size(), at + 1 + random() % 8)));
        break;
      case 5: {  // repeat a stretch, to make long lines
        const size_t length = std::min<size_t>(input.size() - at, 1 + random() % 64);
        Input stretch(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + length));
        for (int k = int(random() % 4); k >= 0; --k)
          input.insert(input.begin() + std::ptrdiff_t(at), stretch.begin(), stretch.end());
        break;
      }
      default: {  // splice in a piece of another input
        const Input& other = corpus[random() % corpus.size()];
        if (other.empty()) break;
        const size_t from = random() % other.size();
        const size_t length = std::min<size_t>(other.size() - from, 1 + random() % 32);
        input.insert(input.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
                     other.begin() + std::ptrdiff_t(from + length));
      }
    }
  }
  if (input.size() > 4096) input.resize(4096);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  std::vector<Input> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-seconds=", 0) == 0) {
      seconds = std::atof(arg.c_str() + 9);
      continue;
    }
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
        if (entry.is_regular_file()) corpus.push_back(ReadInput(entry.path()));
    } else {
      corpus.push_back(ReadInput(arg));
    }
  }
  if (corpus.empty()) corpus.emplace_back();
  std::atexit(SaveCurrent);
  std::signal(SIGABRT, [](int) {
    SaveCurrent();
    std::_Exit(1);
  });

  long executions = 0;
  for (Input& input : corpus) Run(input), ++executions;
  std::mt19937_64 random(std::random_device{}());
  const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (seconds > 0 && std::chrono::steady_clock::now() < stop) {
    for (int batch = 0; batch < 256; ++batch) {
      Input input = corpus[random() % corpus.size()];
      Mutate(input, corpus, random);
      Run(input), ++executions;
      if (random() % 64 == 0 && corpus.size() < 10000) corpus.push_back(input);
    }
  }
  current = nullptr;
  std::printf("executions: %ld\n", executions);
  return 0;
}
