/*
 * Reads game and engine files only when they are regular files below a size limit, and parses XML
 * from those bytes with pugixml. loadXmlFile chains the steps: readRegularFile opens, checks and
 * reads the file, load_buffer parses the bytes, and xmlDepth measures the tree so that an
 * over-deep document is emptied. Each refusal leaves a reason string, and only "not found" maps to
 * a status of its own.
 */
#include "support/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qle {

namespace {

pugi::xml_parse_result failed(pugi::xml_parse_status status) {
    pugi::xml_parse_result result;
    result.status = status;
    return result;
}

// Closes the descriptor on every return path of readRegularFile; the negative fd left by a failed
// open is not closed.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readRegularFile(const std::string& path, std::string& bytes, uint64_t maxBytes, std::string& reason) {
    bytes.clear();
    // Non-blocking: opening a named pipe must not wait for a writer.
    const Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        reason = errno == ENOENT ? "not found" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The check runs on the open descriptor, so the file tested is the one that is then read, not
    // whatever the path names later.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // One spare byte shows a file that grew past its limit while it was read.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    // Reads until the buffer of st_size + 1 bytes is full or read returns 0. With maxBytes 100 and
    // a 100-byte file, a 101st byte appended meanwhile makes got 101, and the check below refuses
    // the file.
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, &bytes[got], bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > maxBytes) {
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
        bytes.clear();
        return false;
    }
    bytes.resize(got);
    return true;
}

// Walks depth-first with first_child, next_sibling and parent, counting only element levels. For a
// document holding <a><b/></a>, a is met at depth 0 and b at depth 1, so deepest becomes 2.
// Climbing back to root ends the walk.
int xmlDepth(const pugi::xml_node& root) {
    // Walks the tree without recursion: a hostile document may nest far deeper than the stack allows.
    int depth = 0, deepest = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element && depth + 1 > deepest) deepest = depth + 1;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == root) return deepest;
        }
        if (node) node = node.next_sibling();
    }
    return deepest;
}

pugi::xml_parse_result loadXmlFile(pugi::xml_document& doc, const std::string& path, std::string& reason) {
    doc.reset();
    std::string bytes;
    // The "not found" text set by readRegularFile is what selects status_file_not_found below.
    if (!readRegularFile(path, bytes, kMaxXmlFileSize, reason))
        return failed(reason == "not found" ? pugi::status_file_not_found : pugi::status_io_error);
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size());
    if (!result) {
        reason = result.description();
        return result;
    }
    if (xmlDepth(doc) > kMaxXmlDepth) {
        doc.reset();
        reason = "nested deeper than " + std::to_string(kMaxXmlDepth) + " elements";
        return failed(pugi::status_io_error);
    }
    return result;
}

} // namespace qle
