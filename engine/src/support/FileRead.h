#pragma once
// Reading the files a game ships or the engine keeps (scripts, configuration, global data): only regular
// files of bounded size. A link to a device, a directory in a file's place or a runaway file must be
// refused with a reason, never read until memory or patience runs out.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace qle {

// The largest XML document the engine reads (configuration, command file, global data, save slots).
constexpr uint64_t kMaxXmlFileSize = 64ull * 1024 * 1024;
// Deeper element nesting than this is refused: no file of the engine nests more than a few levels, and deep
// nesting makes every later write of the document grow with the square of the depth.
constexpr int kMaxXmlDepth = 64;

// True for a regular file (links followed). Media libraries that open files themselves are handed only
// these: given a directory, the audio library's format probe reads it for ever.
bool isRegularFile(const std::string& path);

// Reads the whole of a regular file of at most maxBytes. False with a reason ("not a regular file", "larger
// than N bytes", the system's error) otherwise; a missing file says "not found".
bool readRegularFile(const std::string& path, std::string& bytes, uint64_t maxBytes, std::string& reason);

// Parses an XML file read by readRegularFile (at most kMaxXmlFileSize, at most kMaxXmlDepth levels). On
// refusal the document is empty and the result's status is status_file_not_found (missing file) or
// status_io_error (anything else), with the reason in reason.
pugi::xml_parse_result loadXmlFile(pugi::xml_document& doc, const std::string& path, std::string& reason);

// The deepest element nesting of a document (the root element is level 1).
int xmlDepth(const pugi::xml_node& root);

} // namespace qle
