#pragma once
// The few platform services the command-line tool needs: UTF-8 arguments, binary
// standard streams and whole-file reads.
#include <cstdio>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::cli {

// Puts the standard streams into binary mode so UTF-8 bytes pass unchanged.
void init_stdio();

// Has the allocator give freed memory back soon: the workers of a large conversion free
// big buffers in turn, which would otherwise stay with the process.
void init_allocator();

// The program's arguments as UTF-8, without the program name.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// All of an open stream, or the reason it could not be read.
std::expected<std::string, std::string> read_stream(std::FILE* f);

// All of standard input, or the reason it could not be read.
std::expected<std::string, std::string> read_stdin();

// All of the named file (a UTF-8 path), or the reason it could not be read.
std::expected<std::string, std::string> read_file(const std::string& path);

// Writes all of text; false when the stream refused it.
bool write_stdout(std::string_view text);
bool write_stderr(std::string_view text);

// Whether standard error is a terminal (a console on Windows), where progress may be shown.
bool stderr_is_terminal();

}  // namespace quillmark::cli
