#pragma once
// Whole-file reads and atomic writes by UTF-8 path, for the document converters of the
// command line and the settings window.
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace quillmark {

// All of the named file, or the reason it could not be read.
std::expected<std::string, std::string> read_whole_file(const std::string& path);

// Writes data to the named file through a temporary file beside it that is renamed over
// it, so the file is either what it was or all of data.
std::expected<void, std::string> write_file_atomic(const std::string& path, std::string_view data);
// The same for data given in pieces: write gives them to its sink and returns whether it
// gave them all. The file beside it is made at the first piece, so a write that fails
// before any leaves nothing behind; the file stays as it was unless write succeeds.
std::expected<void, std::string> write_file_atomic(
    const std::string& path, const std::function<bool(const std::function<bool(std::string_view)>&)>& write);

// Whether both paths name one existing file.
bool same_file(const std::string& a, const std::string& b);

// The last component of a path, '/' or '\' separated.
std::string file_name_of(const std::string& path);

}  // namespace quillmark
