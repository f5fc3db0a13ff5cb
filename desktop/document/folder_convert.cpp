/*
 * Mirrors a folder tree into another folder, converting each file that holds a document or text
 * and recording an outcome for every regular file it finds. convert_folder settles both paths,
 * lists and sorts the inputs, then runs convert_one for them on a pipeline whose results land in
 * the report in input order. convert_one picks the route by content, not by file extension:
 * packaged documents go to write_converted_document, plain text through convert_text and an atomic
 * write. Problems with a single file travel back as a FolderFile, while an error return from
 * convert_folder means that no file was converted.
 */
#include "desktop/document/folder_convert.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <variant>

#include "core/converter.hpp"
#include "core/ordered_pipeline.hpp"
#include "core/text.hpp"
#include "desktop/document/file_io.hpp"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

// The char8_t string makes the library read the bytes as UTF-8; a plain std::string would be read
// in the platform's narrow encoding, which on Windows is often a code page.
fs::path fs_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8_of(const fs::path& p) {
  const std::u8string s = p.generic_u8string();
  return std::string(s.begin(), s.end());
}

// The text converted, or why it is left alone.
std::expected<std::string, FolderFile> convert_text(std::string_view bytes, const FolderOptions& o) {
  // Text holds no control characters but line ends, tabs and form feeds; images, archives
  // and the like soon do.
  const bool binary = std::any_of(bytes.begin(), bytes.end(), [](char ch) {
    // Where char is signed, a UTF-8 byte such as 0xE0 is negative and would pass for a control
    // character, so the comparison is made unsigned.
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
  });
  if (binary)
    return std::unexpected(FolderFile{{}, FileOutcome::LeftAlone, "not a document or a text file"});
  const bool legacy_in = o.document.source != FontEncoding::Unicode;
  std::string text;
  // Bytes are decoded one per glyph only when the source is legacy. With a Unicode source, the
  // bytes option affects the output alone, and the input must still be valid UTF-8.
  if (legacy_in && o.bytes) {
    text = legacy_text_from_bytes(bytes);
  } else if (first_invalid_utf8(bytes)) {
    return std::unexpected(FolderFile{{}, FileOutcome::LeftAlone,
                                      legacy_in ? "not UTF-8 text (8-bit legacy text is read with --bytes)"
                                                : "not UTF-8 text"});
  } else {
    text = bytes;
  }
  ConversionResult r = convert_batch_parallel(text, o.document.source, o.document.target, 1);
  // Unicode output stays UTF-8 even with the bytes option, since single bytes can stand only for a
  // legacy font's glyph codes.
  if (!o.bytes || o.document.target == FontEncoding::Unicode) return std::move(r.output);
  auto raw = legacy_text_to_bytes(r.output);
  if (!raw)
    return std::unexpected(FolderFile{{}, FileOutcome::Failed,
                                      "character " + std::to_string(raw.error() + 1) +
                                          " of the output is no glyph code of the font; convert without --bytes"});
  return std::move(*raw);
}

// Every failure becomes an outcome for this file, so the caller can go on with the others. The
// folder is made before the content is looked at, so a file left alone still has its folder in the
// output tree.
FolderFile convert_one(const fs::path& in, const fs::path& out, const std::string& rel, const FolderOptions& o) {
  auto bytes = read_whole_file(utf8_of(in));
  if (!bytes) return {rel, FileOutcome::Failed, "cannot read it: " + bytes.error()};
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  // The error code is tested, not the return value, because create_directories also returns false
  // when the folder is already there, as it is for the second file of a folder.
  if (ec) return {rel, FileOutcome::Failed, "cannot make its folder: " + ec.message()};
  const std::string out_path = utf8_of(out);
  if (sniff_input(*bytes) != InputKind::Text) {
    if (!may_be_document(*bytes)) return {rel, FileOutcome::LeftAlone, "not a document of a kind that converts"};
    auto written = write_converted_document(*bytes, out_path, o.document);
    if (!written) return {rel, FileOutcome::Failed, written.error().message};
    return {rel, FileOutcome::Converted, {}};
  }
  auto text = convert_text(*bytes, o);
  if (!text) return {rel, text.error().outcome, text.error().why};
  if (auto w = write_file_atomic(out_path, *text); !w) return {rel, FileOutcome::Failed, "cannot write it: " + w.error()};
  return {rel, FileOutcome::Converted, {}};
}

}  // namespace

bool is_folder(const std::string& path) {
  // With the error code overload, a path that is missing or cannot be examined gives false instead
  // of an exception.
  std::error_code ec;
  return fs::is_directory(fs_path(path), ec);
}

std::expected<FolderReport, std::string> convert_folder(const std::string& in_dir, const std::string& out_dir,
                                                        const FolderOptions& o,
                                                        const std::function<void(std::size_t, std::size_t)>& progress) {
  std::error_code ec;
  // Both paths are made absolute with links and dot parts resolved, so that the comparisons below
  // see one spelling. The weak form accepts an output folder that does not exist yet.
  const fs::path in = fs::weakly_canonical(fs_path(in_dir), ec);
  if (ec || !fs::is_directory(in)) return std::unexpected("'" + in_dir + "' is no folder");
  const fs::path out = fs::weakly_canonical(fs_path(out_dir), ec);
  if (ec) return std::unexpected("'" + out_dir + "' cannot be used: " + ec.message());
  if (out == in) return std::unexpected(std::string("the output folder is the input folder; write the copies elsewhere"));
  if (fs::exists(out) && !fs::is_directory(out)) return std::unexpected("'" + out_dir + "' is a file, not a folder");

  // Every input first, so that what is written (even into a folder inside the input) is
  // never taken as one, and no output replaces an input.
  std::vector<fs::path> inputs;
  for (auto it = fs::recursive_directory_iterator(in, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // An output folder inside the input is not entered, so copies from an earlier run are not
    // converted again.
    if (it->is_directory() && fs::equivalent(it->path(), out, ec)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) inputs.push_back(it->path());
  }
  if (ec) return std::unexpected("cannot read the folder '" + in_dir + "': " + ec.message());
  // The order of this list is the order of the report, whatever order the files finish in.
  std::sort(inputs.begin(), inputs.end());
  const std::set<fs::path> input_set(inputs.begin(), inputs.end());

  FolderReport report;
  report.files.reserve(inputs.size());
  std::size_t done = 0;
  std::mutex progress_lock;
  const auto convert = [&](std::size_t i) {
    const fs::path rel = inputs[i].lexically_relative(in);
    const fs::path target = out / rel;
    // This can happen when the output folder holds the input folder. With input /a/b and output
    // /a, the file /a/b/b/x has the target /a/b/x, which may itself be an input.
    FolderFile file = input_set.contains(target)
                          ? FolderFile{utf8_of(rel), FileOutcome::Failed, "its copy would replace an input"}
                          : convert_one(inputs[i], target, utf8_of(rel), o);
    // Conversion is over before the lock is taken, so threads wait here only for the count and the
    // callback. Counting inside the lock makes progress hear 1, 2, 3 in that order.
    std::lock_guard lock(progress_lock);
    ++done;
    if (progress) progress(done, inputs.size());
    return file;
  };
  const unsigned cores = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  // Every file may be converted ahead of the one taken: files differ widely in size.
  const bool parallel = run_ordered_pipeline<std::monostate, FolderFile>(
      inputs.size(), cores, [&](std::monostate&, std::size_t i, FolderFile& file) { file = convert(i); },
      [&](std::size_t, FolderFile& file) { report.files.push_back(std::move(file)); }, inputs.size());
  // Without the pipeline the same lambda runs on the calling thread. This relies on a false result
  // meaning that nothing was added to the report.
  if (!parallel)
    for (std::size_t i = 0; i < inputs.size(); ++i) report.files.push_back(convert(i));
  for (const FolderFile& f : report.files) {
    if (f.outcome == FileOutcome::Converted) ++report.converted;
    if (f.outcome == FileOutcome::LeftAlone) ++report.left_alone;
    if (f.outcome == FileOutcome::Failed) ++report.failed;
  }
  return report;
}

std::string folder_report_json(const FolderReport& r) {
  nlohmann::ordered_json j;
  j["converted"] = r.converted;
  j["left_alone"] = r.left_alone;
  j["failed"] = r.failed;
  // Made an array explicitly, so that a report without files gives an empty list and not null.
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const FolderFile& f : r.files) {
    nlohmann::ordered_json e;
    e["path"] = f.path;
    e["outcome"] = f.outcome == FileOutcome::Converted ? "converted"
                   : f.outcome == FileOutcome::LeftAlone ? "left_alone"
                                                         : "failed";
    e["why"] = f.why;
    files.push_back(std::move(e));
  }
  j["files"] = files;
  // A file name need not be valid UTF-8 on every platform; the replace handler substitutes such
  // bytes, where the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string folder_report_summary(const FolderReport& r) {
  std::string s = "Converted " + std::to_string(r.converted) + (r.converted == 1 ? " file" : " files") + ", left " +
                  std::to_string(r.left_alone) + " alone, " + std::to_string(r.failed) + " failed.\n";
  for (const FolderFile& f : r.files) {
    if (f.outcome == FileOutcome::Converted) continue;
    s += (f.outcome == FileOutcome::Failed ? "  failed: " : "  left alone: ") + f.path + ": " + f.why + "\n";
  }
  return s;
}

}  // namespace quillmark
