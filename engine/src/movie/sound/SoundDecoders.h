#pragma once
// The sound decoder plug-in (libQuillaneSoundDecoder.so): MP3 over libmpg123 and Opus over libopusfile,
// about 0.8 MB of libraries against FFmpeg's 60-odd MB, behind the engine's AudioDecoder interface.
#include <cstdint>

#include "movie/MovieDecoder.h"

namespace qle::movie::sound {

// A ByteSource with the position and the whence of POSIX lseek, which both libraries' readers want.
class Cursor {
public:
    explicit Cursor(ByteSource& source) : m_source(source) {}
    // Bytes read, 0 at the end, -1 on an error.
    int64_t read(void* data, int64_t size);
    // The new position, or -1 (nothing moves) when it falls outside the file.
    int64_t seek(int64_t offset, int whence);
    int64_t tell() const { return m_at; }

private:
    ByteSource& m_source;
    int64_t m_at = 0;
};

AudioDecoder* makeMp3Decoder();
AudioDecoder* makeOpusDecoder();

} // namespace qle::movie::sound
