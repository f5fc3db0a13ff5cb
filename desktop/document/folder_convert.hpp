#pragma once
// A folder converted at once: every document and text file under it into the same tree
// under another folder, on all cores. One file that fails never stops the rest.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "desktop/document/docx_convert.hpp"

namespace quillmark {

struct FolderOptions {
  DocumentOptions document;
  bool bytes = false;    // legacy text files are 8-bit, one byte a glyph (code page 1252)
  unsigned threads = 0;  // 0: one for each core
};

enum class FileOutcome { Converted, LeftAlone, Failed };

struct FolderFile {
  std::string path;  // relative to the input folder, '/' separated
  FileOutcome outcome = FileOutcome::LeftAlone;
  std::string why;   // for a file left alone or failed
};

struct FolderReport {
  std::size_t converted = 0, left_alone = 0, failed = 0;
  std::vector<FolderFile> files;  // sorted by path
};

// Refuses an output folder that is the input folder, or an input that is no folder.
// progress (when given) hears (files done, files in all) once per file, from any thread
// but one call at a time.
std::expected<FolderReport, std::string> convert_folder(
    const std::string& in_dir, const std::string& out_dir, const FolderOptions& options,
    const std::function<void(std::size_t, std::size_t)>& progress = {});

bool is_folder(const std::string& path);

// {"converted", "left_alone", "failed", "files": [{"path", "outcome", "why"}]}
std::string folder_report_json(const FolderReport& report);
// "Converted 3 files, left 1 alone, 1 failed." and a line for each file not converted.
std::string folder_report_summary(const FolderReport& report);

}  // namespace quillmark
