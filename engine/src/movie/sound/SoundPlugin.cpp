// The sound decoder plug-in's entry point and the reader both decoders share.
#include <cstdio>

#include "movie/sound/SoundDecoders.h"

namespace qle::movie::sound {

// A size of zero or less reads nothing and returns 0, which callers take as the end. The position
// moves only by the bytes actually delivered, so an error (-1) leaves it unchanged.
int64_t Cursor::read(void* data, int64_t size) {
    if (size <= 0) return 0;
    const int64_t got = m_source.read(data, size);
    if (got > 0) m_at += got;
    return got;
}

// The target is found from whence the way lseek does it. For example, SEEK_END with offset -10 on
// a 100-byte file gives 90. Any other whence fails.
int64_t Cursor::seek(int64_t offset, int whence) {
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target = m_at + offset;
    else if (whence == SEEK_END)
        target = m_source.size() + offset;
    else if (whence != SEEK_SET)
        return -1;
    // The end itself (target == size) is allowed, but no point past it. On refusal m_at stays as
    // it was.
    if (target < 0 || target > m_source.size()) return -1;
    const int64_t at = m_source.seek(target);
    if (at < 0) return -1;
    m_at = at;
    return at;
}

} // namespace qle::movie::sound

// Exported with C linkage so the engine can look it up by name. Returns a decoder allocated with
// new. SoundCodec::other, or any value outside the enum, gives nullptr.
extern "C" __attribute__((visibility("default"))) qle::movie::AudioDecoder*
quillaneCreateSoundDecoder(int codec) {
    switch (static_cast<qle::movie::SoundCodec>(codec)) {
    case qle::movie::SoundCodec::mp3:
        return qle::movie::sound::makeMp3Decoder();
    case qle::movie::SoundCodec::opus:
        return qle::movie::sound::makeOpusDecoder();
    case qle::movie::SoundCodec::other:
        break;
    }
    return nullptr;
}
