// quillmark-cli convert on a 20 MB Word document, whole process as a user runs it:
// Akruti 99 prose in paragraphs of several runs (bold words, a style that sets the
// font), a few incompressible images. Reports the wall time and the peak memory against
// the document's size (through GNU time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/process.hpp"
#include "bench/prose.hpp"
#include "desktop/document/zip_archive.hpp"

namespace {

namespace fs = std::filesystem;
using quillmark::FontEncoding;

// Builds two zipped Word inputs in temporary folders, one large document and one tree of small
// ones, and times a separate quillmark-cli process on each. Each input is a function-local static,
// so it is made once, before the timing loop, and its folder is removed at normal exit. Both
// benchmarks hand their argument list to time_runs, which reports the measured seconds as manual
// time, and stop early if it returns false.
struct Doc {
  fs::path dir = fs::temp_directory_path() / ("qm-docx-bench-" + std::to_string(::getpid()));
  fs::path input = dir / "big.docx";
  std::size_t size = 0;
  Doc() {
    fs::create_directories(dir);
    // About 8 MB of compressed text (16 MB of prose) and 12 MB of images.
    const std::string prose = quillmark::bench::legacy_prose(std::size_t{16} << 20, FontEncoding::Akruti99);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    std::size_t at = 0;
    int n = 0;
    // A last line without a newline ends at prose.size(), so at becomes one past the size and the
    // loop stops.
    while (at < prose.size()) {
      std::size_t end = prose.find('\n', at);
      if (end == std::string::npos) end = prose.size();
      const std::string line = prose.substr(at, end - at);
      at = end + 1;
      // Three runs, cut inside words as spell checking leaves them; the middle one bold.
      std::size_t a = line.size() / 3, b = 2 * line.size() / 3;
      while (a > 0 && (static_cast<unsigned char>(line[a]) & 0xC0) == 0x80) --a;
      while (b > a && (static_cast<unsigned char>(line[b]) & 0xC0) == 0x80) --b;
      // Appends to xml through the reference capture, escaping & and < because a raw one in the
      // text would make the XML malformed.
      auto run = [&](std::string_view text, bool bold) {
        xml += "<w:r><w:rPr><w:rFonts w:ascii=\"AkrutiOriSarala-99\" w:hAnsi=\"AkrutiOriSarala-99\"/>";
        xml += bold ? "<w:b/>" : "";
        xml += "</w:rPr><w:t xml:space=\"preserve\">";
        for (char c : text) {
          if (c == '&') xml += "&amp;";
          else if (c == '<') xml += "&lt;";
          else xml += c;
        }
        xml += "</w:t></w:r>";
      };
      xml += (++n % 7 == 0) ? "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>" : "<w:p>";
      // The three views cover the line without gap or overlap: 10 ASCII bytes give a = 3 and b =
      // 6, so runs of 3, 3 and 4 bytes. An empty line gives three empty runs.
      run(std::string_view(line).substr(0, a), false);
      run(std::string_view(line).substr(a, b - a), true);
      run(std::string_view(line).substr(b), false);
      xml += "</w:p>";
    }
    xml += "</w:body></w:document>";

    // The order matters: word/document.xml must stay at index 1, where its deflated content is
    // supplied below. Its string is left empty here for that reason.
    std::vector<std::pair<std::string, std::string>> files = {{"[Content_Types].xml", "<Types/>"},
                                                                {"word/document.xml", ""}};
    // The fixed seed gives the same image bytes on every run, so the document's size does not vary
    // with chance.
    std::mt19937 rng(7);
    for (int i = 1; i <= 4; ++i) {
      std::string image(std::size_t{3} << 20, '\0');
      for (char& c : image) c = static_cast<char>(rng());
      files.emplace_back("word/media/image" + std::to_string(i) + ".png", std::move(image));
    }
    quillmark::ZipArchive a;
    // One slot for each entry, by index. The slots left empty belong to entries that carry their
    // bytes uncompressed, which is why their two sizes are equal.
    std::vector<std::optional<quillmark::DeflatedEntry>> deflate(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      quillmark::ZipEntry e;
      e.name = files[i].first;
      e.version_needed = e.version_made = 20;
      e.crc32 = quillmark::crc32_of(files[i].second);
      e.compressed_size = e.uncompressed_size = static_cast<std::uint32_t>(files[i].second.size());
      e.data = files[i].second;
      a.entries.push_back(e);
    }
    deflate[1] = quillmark::deflate_entry(std::span(&xml, 1));
    const std::string bytes = quillmark::write_zip(a, deflate).value();
    size = bytes.size();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any child process opens it.
    std::ofstream(input, std::ios::binary) << bytes;
  }
  ~Doc() {
    // Setting the variable to any value, even an empty one, keeps the generated files.
    if (std::getenv("QM_BENCH_KEEP")) return;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Each iteration one run of the program, timed; false (the benchmark skipped) on a failure.
bool time_runs(benchmark::State& state, const std::vector<std::string>& args) {
  // Leaving the loop early is allowed only after SkipWithError; the library otherwise expects it
  // to run to its end.
  for (auto _ : state) {
    double seconds = 0;
    if (!quillmark::bench::run(args, "/dev/null", seconds)) {
      state.SkipWithError("quillmark-cli failed");
      return false;
    }
    state.SetIterationTime(seconds);
  }
  return true;
}

void BM_DocxConvert(benchmark::State& state) {
  static const Doc doc;
  const fs::path out = doc.dir / "out.docx";
  const std::vector<std::string> args = {QM_CLI_PATH, "convert", "--from", "akruti99", "--to", "unicode",
                                         doc.input.string(), "-o", out.string()};
  if (!time_runs(state, args)) return;
  // Memory is measured in one extra run after the loop, so the cost of GNU time stays out of the
  // reported times.
  const long peak = quillmark::bench::peak_resident_bytes(args, "/dev/null", doc.dir / "peak");
  state.counters["docx_MB"] = static_cast<double>(doc.size) / 1e6;
  state.counters["peak_rss_x_input"] = static_cast<double>(peak) / static_cast<double>(doc.size);
}

BENCHMARK(BM_DocxConvert)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A folder of 1,000 small documents (a page of prose each, in runs of two fonts, bold
// words), converted at once: quillmark-cli convert DIR -o OUTDIR.
struct Folder {
  // The prefix differs from the one in Doc because both folders can exist at once in the same
  // process.
  fs::path dir = fs::temp_directory_path() / ("qm-docx-folder-bench-" + std::to_string(::getpid()));
  fs::path input = dir / "in";
  Folder() {
    const std::string prose = quillmark::bench::legacy_prose(std::size_t{3} << 10, FontEncoding::Akruti99);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    std::size_t at = 0;
    int n = 0;
    for (; at < prose.size(); ++n) {
      // A run takes at least 40 bytes and then extends to the next space, so no multi-byte
      // character is split. With a space at 43, the first run is bytes 0 to 42 and the next starts
      // with that space, searching from 83. Past the end, find returns npos and the run takes what
      // is left.
      std::size_t end = prose.find(' ', at + 40);
      if (end == std::string::npos) end = prose.size();
      xml += n % 5 == 0 ? "<w:p>" : "";
      xml += "<w:r><w:rPr><w:rFonts w:ascii=\"AkrutiOriSarala-99\"/>";
      xml += n % 3 == 0 ? "<w:b/>" : "";
      xml += "</w:rPr><w:t xml:space=\"preserve\">";
      for (char c : prose.substr(at, end - at)) {
        if (c == '&') xml += "&amp;";
        else if (c == '<') xml += "&lt;";
        else if (c != '\n') xml += c;
      }
      xml += "</w:t></w:r>";
      xml += n % 5 == 4 ? "</w:p>" : "";
      at = end;
    }
    // n is now the number of runs. After 12 runs the paragraph opened at n = 10 is still open and
    // is closed here; after 10 the loop has already closed it.
    xml += n % 5 != 0 ? "</w:p>" : "";
    xml += "</w:body></w:document>";
    quillmark::ZipArchive a;
    quillmark::ZipEntry e;
    e.name = "word/document.xml";
    e.version_needed = e.version_made = 20;
    a.entries.push_back(e);
    std::vector<std::optional<quillmark::DeflatedEntry>> deflate{quillmark::deflate_entry(std::span(&xml, 1))};
    const std::string bytes = quillmark::write_zip(a, deflate).value();
    for (int i = 0; i < 1000; ++i) {
      // A hundred documents go in each of part0 to part9, all with the same bytes: number 734
      // becomes part7/doc734.docx.
      const fs::path sub = input / ("part" + std::to_string(i / 100));
      fs::create_directories(sub);
      std::ofstream(sub / ("doc" + std::to_string(i) + ".docx"), std::ios::binary) << bytes;
    }
  }
  ~Folder() {
    if (std::getenv("QM_BENCH_KEEP")) return;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_DocxFolder(benchmark::State& state) {
  static const Folder folder;
  // A sibling of the input folder, so converted files never land among the documents to be read.
  const fs::path out = folder.dir / "out";
  const std::vector<std::string> args = {QM_CLI_PATH, "convert", "--from", "akruti99", "--to", "unicode",
                                         folder.input.string(), "-o", out.string()};
  if (!time_runs(state, args)) return;
  state.counters["documents"] = 1000;
}

// One iteration is the whole folder, so a reported 500 ms would mean 0.5 ms a document, process
// start included.
BENCHMARK(BM_DocxFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
